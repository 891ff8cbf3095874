// idle_sources.h — the watcher's parts, each owning its file descriptors: where idle comes
// from (the compositor's protocol or GNOME's bus), whether the session is locked (logind,
// the desktop's screen saver) and the saver child with its heartbeat.
// Their events queue up in IdleEvents for the loop to feed to the rules in order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "idle/idle_rules.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;
struct sd_bus;
struct sd_bus_slot;

namespace platform::wayland::idle {

// Inhibited and NotInhibited are the session manager's answer to askGnomeInhibitors.
// SessionLocked and SessionUnlocked are logind's; DesktopLocked and DesktopUnlocked the
// desktop's screen saver service's.
enum class IdleEvent {
    Idle, Resumed, InhibitorsChanged, Inhibited, NotInhibited,
    SessionLocked, SessionUnlocked, DesktopLocked, DesktopUnlocked
};
using IdleEvents = std::vector<IdleEvent>;

std::int64_t monotonicMs();  // the watcher's clock (idle_saver.cpp)

// --- the compositor (idle_wayland.cpp) ---
struct WaylandIdle {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;          // the standard protocol, preferred
    org_kde_kwin_idle* kdeIdle = nullptr;              // KDE's, also sway's
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    bool gnomeShell = false;  // gtk_shell1 is offered: GNOME's mutter, whose idle monitor is on the bus
    IdleEvents* events = nullptr;
};
// Connects to the session's compositor (WAYLAND_DISPLAY) and learns its globals; false with
// a one-line reason. `display` is then still null when nothing answers at that name (the
// compositor may not be up yet), set when the compositor closed the connection at once.
bool connectWaylandIdle(WaylandIdle& w, IdleEvents& events, std::string& error);
// Asks for idle after `ms`; false when the compositor offers neither protocol (or no seat).
bool watchWaylandIdle(WaylandIdle& w, std::uint32_t ms);
const char* waylandIdleProtocol(const WaylandIdle& w);  // the name of the protocol in use
// Before the poll: events read but not dispatched are handled, requests are sent. False
// when the connection is lost.
bool prepareWaylandIdle(WaylandIdle& w);
// After the poll: reads and handles what came. False when the connection is lost.
bool dispatchWaylandIdle(WaylandIdle& w, short revents);
void cancelWaylandRead(WaylandIdle& w);  // the poll ended for another reason
void closeWaylandIdle(WaylandIdle& w);

// --- the session's outputs (idle_outputs.cpp) ---
// True when one of the compositor's outputs is named `wanted`; else false with a one-line
// reason that names those on offer.
bool findOutputNamed(wl_display* display, const std::string& wanted, std::string& error);

// --- GNOME's session bus (idle_gnome.cpp) ---
struct GnomeIdle {
    sd_bus* bus = nullptr;
    sd_bus_slot* watchFired = nullptr;
    sd_bus_slot* monitorOwner = nullptr;
    sd_bus_slot* inhibitorAdded = nullptr;
    sd_bus_slot* inhibitorRemoved = nullptr;
    std::uint64_t ms = 0;              // the idle time asked for
    std::uint32_t idleWatch = 0;       // the monitor's ids; 0: none (yet)
    std::uint32_t activeWatch = 0;
    bool idleCallPending = false;      // an Add...Watch on its way
    bool activeCallPending = false;
    WatchRetry idleRetry, activeRetry;
    std::int64_t idleRetryAtMs = -1;   // a failed watch is tried again then; -1: not waiting
    std::int64_t activeRetryAtMs = -1;
    std::vector<std::string> lines;    // what to say, for the watcher to write
    IdleEvents* events = nullptr;
};
// The bus, the signals' matches and the idle monitor's watch of `ms`, asked for (its answer,
// or its failure and the retries, come through the loop); false with a one-line reason
// when there is no session bus.
bool openGnomeIdle(GnomeIdle& g, std::uint64_t ms, IdleEvents& events, std::string& error);
// Asks whether the session manager's inhibitors hold off idle: Inhibited or NotInhibited
// follows (no session manager, or no answer in time: not).
void askGnomeInhibitors(GnomeIdle& g);
int gnomeIdleFd(GnomeIdle& g);
short gnomeIdlePollEvents(GnomeIdle& g);
int gnomeIdlePollTimeoutMs(GnomeIdle& g);  // the bus's and the retries'; -1: none
// Tries again what is due and handles what came; false with a reason when the bus is lost.
bool processGnomeIdle(GnomeIdle& g, std::string& error);
void closeGnomeIdle(GnomeIdle& g);

// --- the session's lock (idle_lock.cpp) ---
constexpr int desktopLockerCount = 2;  // GNOME's org.gnome.ScreenSaver, KDE's org.freedesktop.ScreenSaver
struct LockWatch;
struct LockWatchRef {
    LockWatch* watch = nullptr;
    int index = 0;             // which desktop locker
};
struct LockWatch {
    sd_bus* system = nullptr;  // logind's; null when there is none (or it was lost)
    sd_bus* session = nullptr; // the desktop's screen saver's
    sd_bus_slot* logindOwner = nullptr;
    sd_bus_slot* sessionChanged = nullptr;  // PropertiesChanged of the session's object
    sd_bus_slot* lockerOwner[desktopLockerCount] = {};
    sd_bus_slot* activeChanged[desktopLockerCount] = {};
    LockWatchRef refs[desktopLockerCount];
    enum Step { byId, byPid, byAuto, found };
    Step sessionStep = byId;   // how logind's session is being found
    std::string sessionId;     // XDG_SESSION_ID
    std::string sessionPath;   // logind's object for it, once found
    bool logindLocked = false;
    bool desktopActive[desktopLockerCount] = {};
    bool saidNoLogind = false; // logind's absence is said once
    IdleEvents* events = nullptr;
};
// Asks both buses, without waiting; never fails (what is missing counts as unlocked).
// The watch must stay where it is until closed: the answers point to it.
void openLockWatch(LockWatch& l, IdleEvents& events);
int lockWatchFd(const LockWatch& l, bool system);  // -1: no such bus
short lockWatchPollEvents(const LockWatch& l, bool system);
int lockWatchPollTimeoutMs(const LockWatch& l);    // -1: none
void processLockWatch(LockWatch& l);               // a bus lost is dropped (and unlocked)
void closeLockWatch(LockWatch& l);

// --- the saver child (idle_saver.cpp) ---
struct SaverChild {
    pid_t pid = -1;
    int pidFd = -1;               // readable when it has ended
    int beatFd = -1;              // readable when it has beaten (common/posix/heartbeat.h)
    std::int64_t lastBeatMs = 0;  // its last beat, or its start
    std::int64_t killAtMs = -1;   // asked to end: SIGKILL then, unless it has gone
};
bool startSaverChild(SaverChild& child, const std::vector<std::string>& arguments, std::string& error);
bool saverChildRunning(const SaverChild& child);
void takeSaverBeats(SaverChild& child);  // after beatFd was readable
// After its pidfd was readable: reaps it; its exit code, 128 + N for signal N.
int reapSaverChild(SaverChild& child);
// Without waiting: SIGTERM (and SIGCONT, so that a stopped one takes it) now, SIGKILL
// once saverKillWaitMs finds the grace over.
void endSaverChild(SaverChild& child);
// How long until an ending child is killed (-1: none is ending); sends SIGKILL when due.
int saverKillWaitMs(SaverChild& child);
// SIGTERM, a bounded wait, then SIGKILL; reaps it. Nothing when none runs. For the
// watcher's own end.
void stopSaverChild(SaverChild& child);

}  // namespace platform::wayland::idle
