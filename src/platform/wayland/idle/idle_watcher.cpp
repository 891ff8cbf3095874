// idle_watcher.cpp — the idle watcher's one poll loop: the end signals' signalfd, the
// compositor's connection, GNOME's session bus where that is where idle comes from, and the
// saver child's pidfd. Events are fed to the rules (idle_rules.h) in the order they came.
#include "platform/wayland/idle/idle_watcher.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/common/posix/end_signals.h"
#include "platform/wayland/idle/idle_rules.h"
#include "platform/wayland/idle/idle_sources.h"

namespace platform::wayland::idle {

namespace {

void say(const std::string& line) {
    std::fprintf(stderr, "glimmerset: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string endOf(int code) {
    if (code == 2) return "the Wayland saver could not start";
    if (code > 128) return "the Wayland saver was ended by signal " + std::to_string(code - 128);
    return "the Wayland saver ended with code " + std::to_string(code);
}

std::string lostCompositor(wl_display* display) {
    const int e = wl_display_get_error(display);
    return std::string("lost the connection to the Wayland compositor") + (e != 0 ? std::string(": ") + std::strerror(e) : "");
}

struct Watcher {
    WaylandIdle wayland;
    GnomeIdle gnome;
    bool onGnome = false;
    IdleEvents events;
    IdleRules rules;
    SaverChild child;
    std::vector<std::string> saverArguments;
};

void startSaver(Watcher& w) {
    std::string error;
    onSaverStarted(w.rules);
    if (!startSaverChild(w.child, w.saverArguments, error)) {
        if (onSaverEnded(w.rules, 127)) say(error + "; trying again after the next activity and idle");
    }
}

void handleEvents(Watcher& w) {
    // Taken out first: a call on the bus below may queue more, handled on the next turn.
    IdleEvents events;
    events.swap(w.events);
    for (const IdleEvent event : events) {
        IdleAction action = IdleAction::None;
        switch (event) {
            case IdleEvent::Idle:
                // Asked at each idle rather than trusting the idle monitor to have heeded them.
                if (w.onGnome) w.rules.inhibited = gnomeIdleInhibited(w.gnome);
                action = onSessionIdle(w.rules);
                break;
            case IdleEvent::Resumed: onSessionResumed(w.rules); break;
            case IdleEvent::InhibitorsChanged: action = onInhibitedChanged(w.rules, gnomeIdleInhibited(w.gnome)); break;
        }
        if (action == IdleAction::StartSaver) startSaver(w);
    }
}

// Returns the exit code once the watcher is to end.
int watch(Watcher& w) {
    std::string error;
    for (;;) {
        // The bus's messages are handled until none is left: a call made while handling
        // the events (asking the session manager) may leave signals queued in sd-bus,
        // where the poll would not see them.
        for (;;) {
            if (w.onGnome && !processGnomeIdle(w.gnome, error)) {
                say(error);
                return 1;
            }
            if (w.events.empty()) break;
            handleEvents(w);
        }
        if (!prepareWaylandIdle(w.wayland)) {
            say(lostCompositor(w.wayland.display));
            return 1;
        }
        pollfd fds[4] = {{common::endSignalFd(), POLLIN, 0},
                         {wl_display_get_fd(w.wayland.display), POLLIN, 0},
                         {w.child.pidFd, POLLIN, 0},
                         {-1, 0, 0}};
        int timeout = w.events.empty() ? -1 : 0;  // events the prepare dispatched wait for no poll
        if (w.onGnome) {
            fds[3] = {gnomeIdleFd(w.gnome), gnomeIdlePollEvents(w.gnome), 0};
            const int busTimeout = gnomeIdlePollTimeoutMs(w.gnome);
            if (timeout < 0 || (busTimeout >= 0 && busTimeout < timeout)) timeout = busTimeout;
        }
        if (poll(fds, 4, timeout) < 0) {
            cancelWaylandRead(w.wayland);
            if (errno == EINTR) continue;
            say(std::string("poll failed: ") + std::strerror(errno));
            return 1;
        }
        const bool compositorAlive = dispatchWaylandIdle(w.wayland, fds[1].revents);
        if ((fds[0].revents & POLLIN) != 0 && common::takeEndSignals()) return 0;
        if (!compositorAlive) {
            say(lostCompositor(w.wayland.display));
            return 1;
        }
        if ((fds[2].revents & POLLIN) != 0 && saverChildRunning(w.child)) {
            const int code = reapSaverChild(w.child);
            if (onSaverEnded(w.rules, code)) say(endOf(code) + "; trying again after the next activity and idle");
        }
    }
}

}  // namespace

int runIdleWatcher(int idleSeconds, const std::vector<std::string>& saverArguments) {
    Watcher w;
    w.saverArguments = saverArguments;
    std::string error;
    const std::uint32_t ms = static_cast<std::uint32_t>(idleSeconds) * 1000u;
    if (!connectWaylandIdle(w.wayland, w.events, error)) {
        say(error);
        closeWaylandIdle(w.wayland);
        return 2;
    }
    if (!watchWaylandIdle(w.wayland, ms)) {
        if (!openGnomeIdle(w.gnome, ms, w.events, error)) {
            say(error);
            closeGnomeIdle(w.gnome);
            closeWaylandIdle(w.wayland);
            return 2;
        }
        w.onGnome = true;
    }
    const int code = watch(w);
    stopSaverChild(w.child);  // the saver never outlives its watcher
    closeGnomeIdle(w.gnome);
    closeWaylandIdle(w.wayland);
    return code;
}

}  // namespace platform::wayland::idle
