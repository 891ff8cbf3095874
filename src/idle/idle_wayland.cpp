// idle_wayland.cpp — idle from the compositor: ext_idle_notifier_v1 where it is offered
// (KWin), else KDE's org_kde_kwin_idle (KWin and sway). Both honour the desktop's idle
// inhibitors themselves: while a video holds one, no idle event comes. A compositor with
// neither that offers gtk_shell1 is GNOME's mutter, asked over the bus instead.
#include "idle/idle_sources.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace platform::wayland::idle {

namespace {

// The data pointer is the WaylandIdle that was given when the listener was added. Callbacks only
// queue the event, so no rule runs and no saver starts in the middle of libwayland's dispatch;
// handleEvents takes the queue later, in order.
void push(void* data, IdleEvent event) { static_cast<WaylandIdle*>(data)->events->push_back(event); }

void onNotificationIdled(void* data, ext_idle_notification_v1*) { push(data, IdleEvent::Idle); }
void onNotificationResumed(void* data, ext_idle_notification_v1*) { push(data, IdleEvent::Resumed); }
const ext_idle_notification_v1_listener notificationListener = {onNotificationIdled, onNotificationResumed};

void onKdeTimeoutIdle(void* data, org_kde_kwin_idle_timeout*) { push(data, IdleEvent::Idle); }
void onKdeTimeoutResumed(void* data, org_kde_kwin_idle_timeout*) { push(data, IdleEvent::Resumed); }
const org_kde_kwin_idle_timeout_listener kdeTimeoutListener = {onKdeTimeoutIdle, onKdeTimeoutResumed};

// Runs once for each global announced, during the dispatch in connectWaylandIdle's roundtrip. The
// null checks keep the first object of each kind, since a second bind would overwrite the pointer
// and leak the first proxy.
void onRegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    WaylandIdle& w = *static_cast<WaylandIdle*>(data);
    // The first seat: a session with several seats is rare, and idle is the user's, not a seat's.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && w.seat == nullptr) {
        w.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && w.notifier == nullptr) {
        w.notifier = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && w.kdeIdle == nullptr) {
        w.kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    } else if (std::strcmp(interface, "gtk_shell1") == 0) {
        w.gnomeShell = true;  // only looked at, never bound
    }
}
// Has to exist though it does nothing, because libwayland aborts when an event arrives for a null
// listener entry.
void onRegistryGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {onRegistryGlobal, onRegistryGlobalRemove};

}  // namespace

// Both w and events must stay at their addresses until closeWaylandIdle, as the listeners keep
// pointers to them. On a failed roundtrip the display stays set, which makes connectWhenUp give up
// instead of trying again.
bool connectWaylandIdle(WaylandIdle& w, IdleEvents& events, std::string& error) {
    w.events = &events;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    w.display = wl_display_connect(nullptr);
    if (w.display == nullptr) {
        error = std::string("cannot connect to the Wayland display '") + (name != nullptr ? name : "") +
                "': " + std::strerror(errno);
        return false;
    }
    w.registry = wl_display_get_registry(w.display);
    wl_registry_add_listener(w.registry, &registryListener, &w);
    // The compositor announces its globals before it answers the roundtrip's sync, so the seat and
    // the idle objects are already filled in when this returns.
    if (wl_display_roundtrip(w.display) < 0) {
        error = "the Wayland compositor closed the connection at once";
        return false;
    }
    return true;
}

// The request is only buffered here; the flush in prepareWaylandIdle sends it.
bool watchWaylandIdle(WaylandIdle& w, std::uint32_t ms) {
    if (w.seat == nullptr) return false;
    if (w.notifier != nullptr) {
        w.notification = ext_idle_notifier_v1_get_idle_notification(w.notifier, ms, w.seat);
        ext_idle_notification_v1_add_listener(w.notification, &notificationListener, &w);
        return true;
    }
    if (w.kdeIdle != nullptr) {
        w.kdeTimeout = org_kde_kwin_idle_get_idle_timeout(w.kdeIdle, w.seat, ms);
        org_kde_kwin_idle_timeout_add_listener(w.kdeTimeout, &kdeTimeoutListener, &w);
        return true;
    }
    return false;
}

// Judged by the watch that was made, not by what was offered: a notifier without a seat still
// gives "none".
const char* waylandIdleProtocol(const WaylandIdle& w) {
    return w.notification != nullptr ? "ext_idle_notifier_v1" : w.kdeTimeout != nullptr ? "org_kde_kwin_idle" : "none";
}

// wl_display_prepare_read refuses while events are queued, so they are dispatched until none is
// left. After true, the read must be finished exactly once, by dispatchWaylandIdle or
// cancelWaylandRead.
bool prepareWaylandIdle(WaylandIdle& w) {
    while (wl_display_prepare_read(w.display) != 0)
        if (wl_display_dispatch_pending(w.display) < 0) return false;
    // A full socket (EAGAIN) is left for the next turn; any other failure is a lost connection.
    if (wl_display_flush(w.display) < 0 && errno != EAGAIN) {
        // False tells the caller not to poll, so the announced read is withdrawn here.
        wl_display_cancel_read(w.display);
        return false;
    }
    return true;
}

bool dispatchWaylandIdle(WaylandIdle& w, short revents) {
    // POLLIN is looked at before the hangup: with POLLIN and POLLHUP together, the compositor's
    // last events are still read.
    if ((revents & POLLIN) != 0) {
        if (wl_display_read_events(w.display) < 0) return false;
    } else {
        // Also the normal path when another descriptor or the timeout ended the poll: revents is 0
        // and the connection counts as alive.
        wl_display_cancel_read(w.display);
        if ((revents & (POLLERR | POLLHUP)) != 0) return false;
    }
    // Reading only queues the events; the listeners run here.
    return wl_display_dispatch_pending(w.display) >= 0;
}

void cancelWaylandRead(WaylandIdle& w) { wl_display_cancel_read(w.display); }

// Proxies go before the disconnect, which frees the display they belong to. The reset makes a
// second call return at once.
void closeWaylandIdle(WaylandIdle& w) {
    if (w.display == nullptr) return;
    if (w.kdeTimeout != nullptr) org_kde_kwin_idle_timeout_release(w.kdeTimeout);
    if (w.notification != nullptr) ext_idle_notification_v1_destroy(w.notification);
    if (w.kdeIdle != nullptr) org_kde_kwin_idle_destroy(w.kdeIdle);
    if (w.notifier != nullptr) ext_idle_notifier_v1_destroy(w.notifier);
    if (w.seat != nullptr) wl_seat_destroy(w.seat);
    if (w.registry != nullptr) wl_registry_destroy(w.registry);
    wl_display_disconnect(w.display);
    w = WaylandIdle{};
}

}  // namespace platform::wayland::idle
