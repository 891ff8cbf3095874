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
//
// Every call is asynchronous: its answer is one more message in the loop's poll, so a
// monitor or a session manager that never answers holds up nothing (an end signal is
// taken at once). A watch the monitor does not take (not on the bus yet at login, or
// refusing) is tried again later, 1, 2, 4 ... seconds on, and at once when the monitor's
// name gets an owner; the first failure of a run of them is said, and so is the end of it.
#include "idle/idle_sources.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstring>

#include "platform/common/posix/session_bus.h"

namespace platform::wayland::idle {

namespace {

constexpr const char* monitorService = "org.gnome.Mutter.IdleMonitor";
constexpr const char* monitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* monitorInterface = "org.gnome.Mutter.IdleMonitor";
constexpr const char* sessionService = "org.gnome.SessionManager";
constexpr const char* sessionPath = "/org/gnome/SessionManager";
constexpr std::uint32_t inhibitIdle = 8;              // the session manager's "idle" flag
constexpr std::uint64_t watchTimeoutUs = 5000000;     // a watch not answered by then is tried again
constexpr std::uint64_t inhibitorsTimeoutUs = 2000000; // no answer: nothing holds the saver off

std::string errorOf(sd_bus_message* reply) {
    const sd_bus_error* e = sd_bus_message_get_error(reply);
    if (e != nullptr && e->message != nullptr) return e->message;
    if (e != nullptr && e->name != nullptr) return e->name;
    return "no answer";
}

void say(GnomeIdle& g, std::string line) { g.lines.push_back(std::move(line)); }

// A call to `service` whose answer goes to `handler`; false (and `r`) when it cannot be sent.
int callAsync(GnomeIdle& g, const char* service, const char* path, const char* interface, const char* member,
              sd_bus_message_handler_t handler, std::uint64_t timeoutUs, const char* types, std::uint64_t value) {
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(g.bus, &m, service, path, interface, member);
    if (r >= 0 && types[0] == 't') r = sd_bus_message_append(m, "t", value);
    if (r >= 0 && types[0] == 'u') r = sd_bus_message_append(m, "u", static_cast<std::uint32_t>(value));
    if (r >= 0) r = sd_bus_call_async(g.bus, nullptr, m, handler, &g, timeoutUs);
    sd_bus_message_unref(m);
    return r;
}

void scheduleRetry(GnomeIdle& g, WatchRetry& retry, std::int64_t& retryAt, const std::string& what,
                   const std::string& why) {
    const RetryStep step = onWatchFailed(retry);
    retryAt = monotonicMs() + step.delayMs;
    if (step.report) say(g, what + " (" + why + "); trying again until it does");
}

int onIdleWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*);
int onActiveWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*);

void addIdleWatch(GnomeIdle& g) {
    g.idleRetryAtMs = -1;
    const int r = callAsync(g, monitorService, monitorPath, monitorInterface, "AddIdleWatch", onIdleWatchAdded,
                            watchTimeoutUs, "t", g.ms);
    if (r < 0) scheduleRetry(g, g.idleRetry, g.idleRetryAtMs, "cannot ask GNOME's idle monitor for idle", std::strerror(-r));
    else g.idleCallPending = true;
}

void addActiveWatch(GnomeIdle& g) {
    g.activeRetryAtMs = -1;
    const int r = callAsync(g, monitorService, monitorPath, monitorInterface, "AddUserActiveWatch", onActiveWatchAdded,
                            watchTimeoutUs, "", 0);
    if (r < 0) scheduleRetry(g, g.activeRetry, g.activeRetryAtMs, "cannot ask GNOME's idle monitor for activity",
                             std::strerror(-r));
    else g.activeCallPending = true;
}

int onIdleWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    g.idleCallPending = false;
    std::uint32_t id = 0;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &id) > 0 && id != 0) {
        g.idleWatch = id;
        if (onWatchWorked(g.idleRetry)) say(g, "GNOME's idle monitor answers: watching for idle");
    } else {
        scheduleRetry(g, g.idleRetry, g.idleRetryAtMs, "waiting for GNOME's idle monitor (org.gnome.Mutter.IdleMonitor)",
                      errorOf(reply));
    }
    return 0;
}

int onActiveWatchAdded(sd_bus_message* reply, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    g.activeCallPending = false;
    std::uint32_t id = 0;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &id) > 0 && id != 0) {
        g.activeWatch = id;
        if (onWatchWorked(g.activeRetry)) say(g, "GNOME's idle monitor took the watch for activity");
    } else {
        // Without it the watcher would never learn that the user is back, and no saver
        // would start again.
        scheduleRetry(g, g.activeRetry, g.activeRetryAtMs, "GNOME's idle monitor refused to watch for activity",
                      errorOf(reply));
    }
    return 0;
}

int onInhibitorsAnswered(sd_bus_message* reply, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    int inhibited = 0;
    // No session manager (or one that cannot say): nothing holds the saver off.
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "b", &inhibited) <= 0) inhibited = 0;
    g.events->push_back(inhibited != 0 ? IdleEvent::Inhibited : IdleEvent::NotInhibited);
    return 0;
}

int onWatchFired(sd_bus_message* m, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    std::uint32_t id = 0;
    if (sd_bus_message_read(m, "u", &id) < 0) return 0;
    if (id == g.idleWatch && g.idleWatch != 0) {
        g.events->push_back(IdleEvent::Idle);
        // One watch for the user's return at a time: a second idle while one is on its way
        // (or set) needs none.
        if (g.activeWatch == 0 && !g.activeCallPending && g.activeRetryAtMs < 0) addActiveWatch(g);
    } else if (id == g.activeWatch && g.activeWatch != 0) {
        g.activeWatch = 0;  // a user-active watch is used up once fired
        g.events->push_back(IdleEvent::Resumed);
    }
    return 0;
}

// The monitor's name got a new owner (Mutter came up after the watcher): its watches are
// new too, and a watch that is waiting to be tried again is tried now.
int onMonitorOwnerChanged(sd_bus_message* m, void* data, sd_bus_error*) {
    GnomeIdle& g = *static_cast<GnomeIdle*>(data);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || std::strcmp(name, monitorService) != 0 ||
        *after == '\0')
        return 0;
    const bool wantedActive = g.activeWatch != 0 || g.activeRetryAtMs >= 0;
    g.idleWatch = 0;
    g.activeWatch = 0;
    if (!g.idleCallPending) addIdleWatch(g);
    if (wantedActive && !g.activeCallPending) addActiveWatch(g);
    return 0;
}

int onInhibitorsChanged(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<GnomeIdle*>(data)->events->push_back(IdleEvent::InhibitorsChanged);
    return 0;
}

}  // namespace

bool openGnomeIdle(GnomeIdle& g, std::uint64_t ms, IdleEvents& events, std::string& error) {
    g.events = &events;
    g.ms = ms;
    int r = sd_bus_open_user(&g.bus);
    if (r < 0) {
        error = std::string("no session bus for GNOME's idle monitor: ") + std::strerror(-r);
        return false;
    }
    // The matches are in place before the watch exists, so that no firing can be missed:
    // the bus takes a connection's messages in order. Signals are matched by path and
    // interface: Mutter sends them from its unique name.
    r = sd_bus_match_signal_async(g.bus, &g.watchFired, nullptr, monitorPath, monitorInterface, "WatchFired",
                                  onWatchFired, nullptr, &g);
    if (r >= 0)
        r = sd_bus_add_match_async(g.bus, &g.monitorOwner,
                                   "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                   "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                   "arg0='org.gnome.Mutter.IdleMonitor'",
                                   onMonitorOwnerChanged, nullptr, &g);
    if (r >= 0)
        r = sd_bus_match_signal_async(g.bus, &g.inhibitorAdded, nullptr, sessionPath, sessionService, "InhibitorAdded",
                                      onInhibitorsChanged, nullptr, &g);
    if (r >= 0)
        r = sd_bus_match_signal_async(g.bus, &g.inhibitorRemoved, nullptr, sessionPath, sessionService,
                                      "InhibitorRemoved", onInhibitorsChanged, nullptr, &g);
    if (r < 0) {
        error = std::string("cannot watch the session bus: ") + std::strerror(-r);
        return false;
    }
    addIdleWatch(g);
    return true;
}

void askGnomeInhibitors(GnomeIdle& g) {
    if (callAsync(g, sessionService, sessionPath, sessionService, "IsInhibited", onInhibitorsAnswered,
                  inhibitorsTimeoutUs, "u", inhibitIdle) < 0)
        g.events->push_back(IdleEvent::NotInhibited);
}

int gnomeIdleFd(GnomeIdle& g) { return sd_bus_get_fd(g.bus); }
short gnomeIdlePollEvents(GnomeIdle& g) {
    const int e = sd_bus_get_events(g.bus);
    return static_cast<short>(e < 0 ? 0 : e);
}

int gnomeIdlePollTimeoutMs(GnomeIdle& g) {
    std::int64_t wait = -1;
    const auto sooner = [&wait](std::int64_t ms) { wait = wait < 0 ? ms : std::min(wait, ms); };
    if (const int bus = common::busWaitMs(g.bus); bus >= 0) sooner(bus);
    const std::int64_t now = monotonicMs();
    for (const std::int64_t at : {g.idleRetryAtMs, g.activeRetryAtMs})
        if (at >= 0) sooner(std::max<std::int64_t>(0, at - now));
    return wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 60000));
}

bool processGnomeIdle(GnomeIdle& g, std::string& error) {
    const std::int64_t now = monotonicMs();
    if (g.idleRetryAtMs >= 0 && g.idleRetryAtMs <= now && !g.idleCallPending) addIdleWatch(g);
    if (g.activeRetryAtMs >= 0 && g.activeRetryAtMs <= now && !g.activeCallPending) addActiveWatch(g);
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
    sd_bus_slot_unref(g.monitorOwner);
    sd_bus_slot_unref(g.watchFired);
    sd_bus_flush_close_unref(g.bus);
    g = GnomeIdle{};
}

}  // namespace platform::wayland::idle
