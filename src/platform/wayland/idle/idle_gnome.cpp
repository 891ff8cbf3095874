// idle_gnome.cpp — idle on GNOME, whose compositor offers neither Wayland idle protocol:
// the idle monitor of Mutter on the session bus, and the session manager's inhibitors.
//
// Mutter's idle watch fires each time the idle time crosses its interval; a user-active
// watch fires once, at the next activity, so one is added after every idle. A video player
// holds off idle through the session manager (org.gnome.SessionManager's inhibitors).
// Mutter 43 reads those itself and holds its idle watches while idle is inhibited, but the
// watcher does not rely on the compositor for it: it asks IsInhibited(idle) before each
// start, and again whenever an inhibitor comes or goes. Those signals, rather than asking
// at an interval, let the saver start the moment the last inhibitor goes in a session that
// is still idle, and cost nothing while nothing changes.
#include "platform/wayland/idle/idle_sources.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace platform::wayland::idle {

namespace {

constexpr const char* monitorService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* monitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* monitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr const char* sessionService = "org.gnome.SessionManager";
constexpr const char* sessionPath = "/org/gnome/SessionManager";
constexpr std::uint32_t inhibitIdle = 8;           // the session manager's "idle" flag
constexpr std::uint64_t callTimeoutUs = 5000000;   // a bus that does not answer is a lost one

std::string busError(const char* what, const sd_bus_error& e, int r) {
    return std::string(what) + ": " + (e.message != nullptr ? e.message : std::strerror(-r));
}

bool addUserActiveWatch(GnomeIdle& g) {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(g.bus, monitorService, monitorPath, monitorInterface, "AddUserActiveWatch", &e, &reply, "");
    if (r >= 0) r = sd_bus_message_read(reply, "u", &g.activeWatch);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&e);
    return r >= 0;
}

int onWatchFired(sd_bus_message* m, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    std::uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0) return 0;
    if (id == g.idleWatch && g.idleWatch != 0) {
        g.events->push_back(IdleEvent::Idle);
        addUserActiveWatch(g);  // without it the watcher would never learn the user is back
    } else if (id == g.activeWatch && g.activeWatch != 0) {
        g.activeWatch = 0;      // a user-active watch is used up once fired
        g.events->push_back(IdleEvent::Resumed);
    }
    return 0;
}

int onInhibitorsChanged(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<GnomeIdle*>(data)->events->push_back(IdleEvent::InhibitorsChanged);
    return 0;
}

}  // namespace

bool openGnomeIdle(GnomeIdle& g, std::uint64_t ms, IdleEvents& events, std::string& error) {
    g.events = &events;
    const char* none = "the compositor offers no idle protocol (ext_idle_notifier_v1, org_kde_kwin_idle)";
    int r = sd_bus_open_user(&g.bus);
    if (r < 0) {
        error = std::string(none) + " and there is no session bus for GNOME's idle monitor: " + std::strerror(-r);
        return false;
    }
    sd_bus_set_method_call_timeout(g.bus, callTimeoutUs);
    // The matches are in place before the watch exists, so that no firing can be missed.
    // Signals are matched by path and interface: Mutter sends them from its unique name.
    r = sd_bus_match_signal(g.bus, &g.watchFired, nullptr, monitorPath, monitorInterface, "WatchFired", onWatchFired, &g);
    if (r >= 0)
        r = sd_bus_match_signal(g.bus, &g.inhibitorAdded, nullptr, sessionPath, sessionService, "InhibitorAdded",
                                onInhibitorsChanged, &g);
    if (r >= 0)
        r = sd_bus_match_signal(g.bus, &g.inhibitorRemoved, nullptr, sessionPath, sessionService, "InhibitorRemoved",
                                onInhibitorsChanged, &g);
    if (r < 0) {
        error = std::string("cannot watch the session bus: ") + std::strerror(-r);
        return false;
    }
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    r = sd_bus_call_method(g.bus, monitorService, monitorPath, monitorInterface, "AddIdleWatch", &e, &reply, "t", ms);
    if (r >= 0) r = sd_bus_message_read(reply, "u", &g.idleWatch);
    sd_bus_message_unref(reply);
    if (r < 0) {
        error = std::string(none) + " and GNOME's idle monitor does not answer (" +
                busError(monitorService, e, r) + ")";
        sd_bus_error_free(&e);
        return false;
    }
    sd_bus_error_free(&e);
    return true;
}

bool gnomeIdleInhibited(GnomeIdle& g) {
    sd_bus_error e = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    const int r = sd_bus_call_method(g.bus, sessionService, sessionPath, sessionService, "IsInhibited", &e, &reply, "u",
                                     inhibitIdle);
    // No session manager (or one that cannot say): nothing holds the saver off.
    if (r < 0 || sd_bus_message_read(reply, "b", &inhibited) < 0) inhibited = 0;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&e);
    return inhibited != 0;
}

int gnomeIdleFd(GnomeIdle& g) { return sd_bus_get_fd(g.bus); }
short gnomeIdlePollEvents(GnomeIdle& g) {
    const int e = sd_bus_get_events(g.bus);
    return static_cast<short>(e < 0 ? 0 : e);
}

int gnomeIdlePollTimeoutMs(GnomeIdle& g) {
    std::uint64_t until = 0;
    if (sd_bus_get_timeout(g.bus, &until) < 0 || until == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    if (until <= nowUs) return 0;
    const std::uint64_t ms = (until - nowUs + 999) / 1000;
    return ms > 60000 ? 60000 : static_cast<int>(ms);
}

bool processGnomeIdle(GnomeIdle& g, std::string& error) {
    for (;;) {
        const int r = sd_bus_process(g.bus, nullptr);
        if (r < 0) {
            error = std::string("lost the session bus: ") + std::strerror(-r);
            return false;
        }
        if (r == 0) return true;
    }
}

void closeGnomeIdle(GnomeIdle& g) {
    if (g.bus == nullptr) return;
    sd_bus_slot_unref(g.inhibitorRemoved);
    sd_bus_slot_unref(g.inhibitorAdded);
    sd_bus_slot_unref(g.watchFired);
    sd_bus_flush_close_unref(g.bus);
    g = GnomeIdle{};
}

}  // namespace platform::wayland::idle
