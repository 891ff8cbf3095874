// idle_watcher.cpp — the idle watcher's one poll loop: the end signals' signalfd, the
// compositor's connection, GNOME's session bus where that is where idle comes from, the
// buses that say whether the session is locked, and the saver child's pidfd and heartbeat.
// Events are fed to the rules (idle_rules.h) in the order they came. Before the loop, the
// start: a session that is not ready yet is waited for (its compositor) or left to the
// user manager's restart (its name).
#include "idle/idle_watcher.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "idle/idle_rules.h"
#include "idle/idle_sources.h"
#include "platform/common/decision_log.h"
#include "platform/common/posix/end_signals.h"

namespace platform::wayland::idle {

namespace {

constexpr int exitEnded = 0, exitLost = 1, exitRefused = 2;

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
    LockWatch lock;
    IdleEvents events;
    IdleRules rules;
    SaverChild child;
    std::vector<std::string> saverArguments;
    std::string outputName;  // the one output the show runs on (empty: every output)
};

void startSaver(Watcher& w) {
    std::string error;
    onSaverStarted(w.rules);
    common::logDecision("starting the Wayland saver");
    if (!startSaverChild(w.child, w.saverArguments, error)) {
        if (onSaverEnded(w.rules, 127)) say(error + "; trying again after the next activity and idle");
    }
}

// On GNOME the session manager is asked, and the rules wait for its answer.
void askInhibitors(Watcher& w) {
    if (!w.onGnome) return;
    onInhibitorsAsked(w.rules);
    askGnomeInhibitors(w.gnome);
}

void handleEvents(Watcher& w) {
    // Taken out first: what is handled here may queue more, handled on the next turn.
    IdleEvents events;
    events.swap(w.events);
    for (const IdleEvent event : events) {
        IdleAction action = IdleAction::None;
        switch (event) {
            case IdleEvent::Idle:
                common::logDecision("the session is idle");
                // Asked at each idle rather than trusting the idle monitor to have heeded them.
                askInhibitors(w);
                action = onSessionIdle(w.rules);
                if (sessionLocked(w.rules)) common::logDecision("the session is locked: no saver behind its lock");
                break;
            case IdleEvent::Resumed:
                common::logDecision("the session is in use again");
                onSessionResumed(w.rules);
                break;
            case IdleEvent::InhibitorsChanged: askInhibitors(w); break;
            case IdleEvent::Inhibited:
                common::logDecision("an idle inhibitor holds the saver off");
                action = onInhibitedChanged(w.rules, true);
                break;
            case IdleEvent::NotInhibited: action = onInhibitedChanged(w.rules, false); break;
            case IdleEvent::SessionLocked: onLockChanged(w.rules, LockSource::Session, true); break;
            case IdleEvent::SessionUnlocked: onLockChanged(w.rules, LockSource::Session, false); break;
            case IdleEvent::DesktopLocked: onLockChanged(w.rules, LockSource::Desktop, true); break;
            case IdleEvent::DesktopUnlocked: onLockChanged(w.rules, LockSource::Desktop, false); break;
        }
        if (action == IdleAction::StartSaver) startSaver(w);
    }
}

// A saver that no longer beats while the user is back covers the screen for good: it is
// ended, TERM then KILL, and said once.
void checkSaverAlive(Watcher& w) {
    if (!saverChildRunning(w.child)) return;
    const std::int64_t silent = monotonicMs() - w.child.lastBeatMs;
    if (!saverHung(w.rules, silent)) return;
    if (onSaverHung(w.rules))
        say("the Wayland saver has not answered for " + std::to_string(silent / 1000) +
            " s while the session is in use; ending it (trying again after the next activity and idle)");
    endSaverChild(w.child);
}

int sooner(int a, int b) { return a < 0 ? b : b < 0 ? a : (a < b ? a : b); }

// Returns the exit code once the watcher is to end.
int watch(Watcher& w) {
    std::string error;
    for (;;) {
        // The bus's messages are handled until none is left: what the events cause may
        // leave messages queued in sd-bus, where the poll would not see them.
        for (;;) {
            if (w.onGnome) {
                const bool alive = processGnomeIdle(w.gnome, error);
                for (const std::string& line : w.gnome.lines) say(line);
                w.gnome.lines.clear();
                if (!alive) {
                    say(error);
                    return exitLost;
                }
            }
            processLockWatch(w.lock);
            if (w.events.empty()) break;
            handleEvents(w);
        }
        checkSaverAlive(w);
        if (!prepareWaylandIdle(w.wayland)) {
            say(lostCompositor(w.wayland.display));
            return exitLost;
        }
        pollfd fds[7] = {{common::endSignalFd(), POLLIN, 0},
                         {wl_display_get_fd(w.wayland.display), POLLIN, 0},
                         {w.child.pidFd, POLLIN, 0},
                         {w.child.beatFd, POLLIN, 0},
                         {-1, 0, 0},
                         {lockWatchFd(w.lock, true), lockWatchPollEvents(w.lock, true), 0},
                         {lockWatchFd(w.lock, false), lockWatchPollEvents(w.lock, false), 0}};
        int timeout = w.events.empty() ? -1 : 0;  // events the prepare dispatched wait for no poll
        timeout = sooner(timeout, lockWatchPollTimeoutMs(w.lock));
        if (w.onGnome) {
            fds[4] = {gnomeIdleFd(w.gnome), gnomeIdlePollEvents(w.gnome), 0};
            timeout = sooner(timeout, gnomeIdlePollTimeoutMs(w.gnome));
        }
        if (saverChildRunning(w.child)) {
            timeout = sooner(timeout, saverCheckWaitMs(w.rules, monotonicMs() - w.child.lastBeatMs));
            timeout = sooner(timeout, saverKillWaitMs(w.child));
        }
        if (poll(fds, 7, timeout) < 0) {
            cancelWaylandRead(w.wayland);
            if (errno == EINTR) continue;
            say(std::string("poll failed: ") + std::strerror(errno));
            return exitLost;
        }
        const bool compositorAlive = dispatchWaylandIdle(w.wayland, fds[1].revents);
        if ((fds[0].revents & POLLIN) != 0 && common::takeEndSignals()) return exitEnded;
        if (!compositorAlive) {
            say(lostCompositor(w.wayland.display));
            return exitLost;
        }
        if ((fds[3].revents & POLLIN) != 0) takeSaverBeats(w.child);
        if ((fds[2].revents & POLLIN) != 0 && saverChildRunning(w.child)) {
            const int code = reapSaverChild(w.child);
            if (onSaverEnded(w.rules, code)) say(endOf(code) + "; trying again after the next activity and idle");
        }
    }
}

// Waits (without end) for the end signals only; true when one came.
bool endSignalWithin(int ms) {
    pollfd p{common::endSignalFd(), POLLIN, 0};
    if (poll(&p, 1, ms) < 0 && errno != EINTR) return false;
    return (p.revents & POLLIN) != 0 && common::takeEndSignals();
}

// The compositor, once it answers at WAYLAND_DISPLAY's name: a watcher started before it
// (at login) waits, trying every second, and says so once. -1 when connected, else the
// exit code.
int connectWhenUp(Watcher& w) {
    bool said = false;
    for (;;) {
        std::string error;
        if (connectWaylandIdle(w.wayland, w.events, error)) {
            if (said) say("the Wayland compositor answers now");
            return -1;
        }
        if (w.wayland.display != nullptr) {
            say(error);
            return exitLost;
        }
        if (!said) say(error + "; waiting for the compositor");
        said = true;
        if (endSignalWithin(compositorRetryMs)) return exitEnded;
    }
}

int startAndWatch(Watcher& w, std::uint32_t ms) {
    const char* x11 = "; on X11, XScreenSaver runs Glimmerset as a hack (see glimmerset(6))";
    switch (classifySession(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("XDG_SESSION_TYPE"))) {
        case SessionKind::Wayland: break;
        case SessionKind::X11:
            say(std::string("--idle needs a Wayland session, and this one is X11's (DISPLAY, no WAYLAND_DISPLAY)") + x11);
            return exitRefused;
        case SessionKind::NotReady:
            // The environment is fixed at the start: only a new run gets the name, and the
            // user unit starts one (code 1) a few seconds later.
            say("--idle needs a Wayland session, and WAYLAND_DISPLAY is not set (yet: a session that is still "
                "starting gives it to the user unit's next start)");
            return exitLost;
    }
    if (const int code = connectWhenUp(w); code >= 0) return code;
    if (std::string error; !w.outputName.empty() && !findOutputNamed(w.wayland.display, w.outputName, error)) {
        say("--output: " + error);
        return exitRefused;
    }
    if (watchWaylandIdle(w.wayland, ms))
        common::logDecision(std::string("idle from the compositor's ") + waylandIdleProtocol(w.wayland) + ", after " +
                            std::to_string(ms / 1000) + " s");
    else {
        if (!w.wayland.gnomeShell) {
            say("the compositor offers no idle protocol (ext_idle_notifier_v1, org_kde_kwin_idle) and is not GNOME's, "
                "whose idle monitor the watcher could ask");
            return exitRefused;
        }
        std::string error;
        if (!openGnomeIdle(w.gnome, ms, w.events, error)) {
            say(error);
            return exitLost;
        }
        w.onGnome = true;
        common::logDecision("idle from GNOME's org.gnome.Mutter.IdleMonitor on the session bus, after " +
                            std::to_string(ms / 1000) + " s");
    }
    openLockWatch(w.lock, w.events);
    return watch(w);
}

}  // namespace

int runIdleWatcher(int idleSeconds, const std::string& outputName, const std::vector<std::string>& saverArguments) {
    Watcher w;
    w.saverArguments = saverArguments;
    w.outputName = outputName;
    const int code = startAndWatch(w, static_cast<std::uint32_t>(idleSeconds) * 1000u);
    stopSaverChild(w.child);  // the saver never outlives its watcher
    closeLockWatch(w.lock);
    closeGnomeIdle(w.gnome);
    closeWaylandIdle(w.wayland);
    return code;
}

}  // namespace platform::wayland::idle
