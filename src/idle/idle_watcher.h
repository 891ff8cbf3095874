// idle_watcher.h — `glimmerset --idle SECONDS`: a small process that lives in a Wayland
// session and starts the Wayland saver as a child once the session has been idle that long.
//
// Files (src/idle/):
//   idle_watcher.cpp  the start and the one poll loop: end signals, compositor, session bus,
//                     the child and its heartbeat
//   idle_wayland.cpp  idle from the compositor: ext_idle_notifier_v1, else org_kde_kwin_idle
//   idle_gnome.cpp    idle from GNOME (neither protocol, gtk_shell1): org.gnome.Mutter.IdleMonitor,
//                     and the session manager's inhibitors, over sd-bus, every call asynchronous
//   idle_lock.cpp     whether the session is locked: logind's LockedHint (system bus), and
//                     GNOME's or KDE's screen saver service (session bus); no saver while it is
//   idle_outputs.cpp  the session's output names, for an --output checked at the start
//   idle_saver.cpp    the saver child: posix_spawn of /proc/self/exe, its beats, its end, its stop
//   idle_rules.*      the decisions and limits, pure (tested without any of the above)
//
// The saver runs as a child so that a fault in the show never takes the watcher with it;
// one that stops beating while the user is back (stopped, wedged) is ended. The Wayland
// idle protocols honour idle inhibitors themselves; GNOME's idle monitor does not, so there
// the session manager is asked before a start. Nor do they know of a lock: no saver starts
// while logind or the desktop's screen saver says the session is locked, and a bus or a
// service missing means unlocked, never an end.
//
// At login the watcher may come before its session is whole: a compositor that does not
// answer yet is waited for; GNOME's idle monitor not on the bus yet is too (its watch is
// tried again until it is taken). WAYLAND_DISPLAY not given yet cannot come later to a
// running process: that ends with code 1, and the user unit starts the watcher again.
//
// Exit codes: 0 after SIGTERM, SIGINT or SIGHUP (the child is ended first); 1 when the
// compositor or the session bus is lost, or WAYLAND_DISPLAY is not set yet in a session
// that is not X11's; 2 for what the user must change: an X11 session, a compositor with no
// way to learn about idle, an --output that names none of the session's outputs (asked at
// the start, as the saver asks). Each with one line on stderr.
#pragma once

#include <string>
#include <vector>

namespace platform::wayland::idle {

// Runs until an end signal or a lost connection; the end signals must already be blocked
// (installEndSignals) while the program has one thread. saverArguments follow
// /proc/self/exe in the child's command line (--wayland-saver and its options, among them
// --output `outputName` when one is named).
int runIdleWatcher(int idleSeconds, const std::string& outputName, const std::vector<std::string>& saverArguments);

}  // namespace platform::wayland::idle
