// idle_watcher.h — `glimmerset --idle SECONDS`: a small process that lives in a Wayland
// session and starts the Wayland saver as a child once the session has been idle that long.
//
// Files (src/platform/wayland/idle/):
//   idle_watcher.cpp  the one poll loop: end signals, compositor, session bus, the child
//   idle_wayland.cpp  idle from the compositor: ext_idle_notifier_v1, else org_kde_kwin_idle
//   idle_gnome.cpp    idle from GNOME (neither protocol): org.gnome.Mutter.IdleMonitor, and
//                     the session manager's inhibitors, over sd-bus
//   idle_saver.cpp    the saver child: posix_spawn of /proc/self/exe, its end, its stop
//   idle_rules.*      the decisions, pure (tested without any of the above)
//
// The saver runs as a child so that a fault in the show never takes the watcher with it.
// The Wayland idle protocols honour idle inhibitors themselves; GNOME's idle monitor does
// not, so there the session manager is asked before a start.
//
// Exit codes: 0 after SIGTERM, SIGINT or SIGHUP (the child is ended first); 1 when the
// compositor or the session bus is lost; 2 for a start it cannot make (not a Wayland
// session, no way to learn about idle), each with one line on stderr.
#pragma once

#include <string>
#include <vector>

namespace platform::wayland::idle {

// Runs until an end signal or a lost connection; the end signals must already be blocked
// (installEndSignals) while the program has one thread. saverArguments follow
// /proc/self/exe in the child's command line (--wayland-saver and its options).
int runIdleWatcher(int idleSeconds, const std::vector<std::string>& saverArguments);

}  // namespace platform::wayland::idle
