// idle_sources.h — the watcher's parts, each owning its file descriptor: where idle comes
// from (the compositor's protocol or GNOME's bus) and the saver child. Their events queue
// up in IdleEvents for the loop to feed to the rules in order.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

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

enum class IdleEvent { Idle, Resumed, InhibitorsChanged };
using IdleEvents = std::vector<IdleEvent>;

// --- the compositor (idle_wayland.cpp) ---
struct WaylandIdle {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* notifier = nullptr;          // the standard protocol, preferred
    org_kde_kwin_idle* kdeIdle = nullptr;              // KDE's, also sway's
    ext_idle_notification_v1* notification = nullptr;
    org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
    IdleEvents* events = nullptr;
};
// Connects to the session's compositor; false with a one-line reason when there is none.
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

// --- GNOME's session bus (idle_gnome.cpp) ---
struct GnomeIdle {
    sd_bus* bus = nullptr;
    sd_bus_slot* watchFired = nullptr;
    sd_bus_slot* inhibitorAdded = nullptr;
    sd_bus_slot* inhibitorRemoved = nullptr;
    std::uint32_t idleWatch = 0;
    std::uint32_t activeWatch = 0;
    IdleEvents* events = nullptr;
};
// The idle monitor's watch of `ms` and the inhibitors' signals; false with a one-line reason.
bool openGnomeIdle(GnomeIdle& g, std::uint64_t ms, IdleEvents& events, std::string& error);
// Whether the session manager's inhibitors hold off idle now (no session manager: no).
bool gnomeIdleInhibited(GnomeIdle& g);
int gnomeIdleFd(GnomeIdle& g);
short gnomeIdlePollEvents(GnomeIdle& g);
int gnomeIdlePollTimeoutMs(GnomeIdle& g);  // -1: none
// Handles what came; false with a reason when the bus is lost.
bool processGnomeIdle(GnomeIdle& g, std::string& error);
void closeGnomeIdle(GnomeIdle& g);

// --- the saver child (idle_saver.cpp) ---
struct SaverChild {
    pid_t pid = -1;
    int pidFd = -1;  // readable when it has ended
};
bool startSaverChild(SaverChild& child, const std::vector<std::string>& arguments, std::string& error);
bool saverChildRunning(const SaverChild& child);
// After its pidfd was readable: reaps it; its exit code, 128 + N for signal N.
int reapSaverChild(SaverChild& child);
// SIGTERM, a bounded wait, then SIGKILL; reaps it. Nothing when none runs.
void stopSaverChild(SaverChild& child);

}  // namespace platform::wayland::idle
