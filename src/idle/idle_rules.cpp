// idle_rules.cpp — the idle watcher's decisions.
#include "idle/idle_rules.h"

#include <algorithm>
#include <cstring>

namespace platform::wayland::idle {

namespace {

// Turns each piece of news into flags in the caller's IdleRules and answers from those flags
// alone. Idle and the inhibitors' answer both end in the same check for a start. The caller must
// report a start through onSaverStarted and its end through onSaverEnded, or the flags no longer
// match the process. The retry count and the session's kind are worked out apart from these flags.
constexpr int firstRetryMs = 1000;

// Changes nothing itself: until onSaverStarted is called, asking again gives StartSaver again.
IdleAction startIfDue(const IdleRules& rules) {
    return rules.idle && rules.armed && !rules.inhibited && !rules.askingInhibitors && !rules.saverRunning &&
                   !sessionLocked(rules)
               ? IdleAction::StartSaver
               : IdleAction::None;
}

bool given(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

IdleAction onSessionIdle(IdleRules& rules) {
    rules.idle = true;
    return startIfDue(rules);
}

void onSessionResumed(IdleRules& rules) {
    rules.idle = false;
    rules.armed = true;
    if (rules.saverRunning) rules.userBackDuringSaver = true;
}

void onInhibitorsAsked(IdleRules& rules) { rules.askingInhibitors = true; }

IdleAction onInhibitedChanged(IdleRules& rules, bool inhibited) {
    rules.inhibited = inhibited;
    rules.askingInhibitors = false;
    return startIfDue(rules);  // an inhibitor gone while the session is still idle: the saver starts
}

void onLockChanged(IdleRules& rules, LockSource source, bool locked) {
    bool& flag = source == LockSource::Session ? rules.lockedBySession : rules.lockedByDesktop;
    // Read before flag is written, as flag refers into rules. With both sources locked, the first
    // unlock changes nothing for the user; only the second counts as the return.
    const bool wasLocked = sessionLocked(rules);
    flag = locked;
    if (wasLocked && !sessionLocked(rules)) onSessionResumed(rules);
}

bool sessionLocked(const IdleRules& rules) { return rules.lockedBySession || rules.lockedByDesktop; }

void onSaverStarted(IdleRules& rules) {
    rules.saverRunning = true;
    rules.userBackDuringSaver = false;
    rules.armed = false;
}

bool onSaverEnded(IdleRules& rules, int code) {
    rules.saverRunning = false;
    // reportedFailure keeps the hung mark here, so a second hang in a row stays unsaid until a run
    // ends with 0.
    if (rules.endingHungSaver) {
        rules.endingHungSaver = false;  // said when it was found hung; the signal's code adds nothing
        return false;
    }
    if (code == 0) {
        rules.reportedFailure = 0;
        return false;
    }
    // Only the last code is remembered: 1, 1, 2 gives true, false, true, and a 1 after that is
    // said again.
    if (code == rules.reportedFailure) return false;
    rules.reportedFailure = code;
    return true;
}

bool saverHung(const IdleRules& rules, std::int64_t silentMs) {
    return rules.saverRunning && rules.userBackDuringSaver && !rules.endingHungSaver && silentMs >= saverSilenceLimitMs;
}

int saverCheckWaitMs(const IdleRules& rules, std::int64_t silentMs) {
    if (!rules.saverRunning || !rules.userBackDuringSaver || rules.endingHungSaver) return -1;
    // Silent for 1200 ms leaves 3800; past the limit it is 0, never negative, which would mean no
    // wait is needed.
    return static_cast<int>(std::max<std::int64_t>(0, saverSilenceLimitMs - silentMs));
}

bool onSaverHung(IdleRules& rules) {
    rules.endingHungSaver = true;
    if (rules.reportedFailure == hungSaverFailure) return false;
    rules.reportedFailure = hungSaverFailure;
    return true;
}

RetryStep onWatchFailed(WatchRetry& retry) {
    const bool first = retry.failures == 0;
    // Bounded so that the shift fits an int: 1000 << 15 is 32768000.
    const int doublings = std::min(retry.failures, 15);
    retry.failures = std::min(retry.failures + 1, 1000);
    // Failures in a row wait 1000, 2000, 4000, 8000, 16000, then 30000 (32000 cut to the limit).
    return {std::min(firstRetryMs << doublings, watchRetryMaxMs), first};
}

bool onWatchWorked(WatchRetry& retry) {
    const bool hadFailed = retry.failures > 0;
    retry.failures = 0;
    return hadFailed;
}

// The order decides: a Wayland display wins over everything, and an x11 session type needs no
// DISPLAY.
SessionKind classifySession(const char* waylandDisplay, const char* x11Display, const char* sessionType) {
    if (given(waylandDisplay)) return SessionKind::Wayland;
    if (given(sessionType) && std::strcmp(sessionType, "x11") == 0) return SessionKind::X11;
    // DISPLAY alone is an X11 session's, unless the session says it is Wayland's (its
    // Xwayland's DISPLAY may reach the user manager before WAYLAND_DISPLAY does).
    if (given(x11Display) && !(given(sessionType) && std::strcmp(sessionType, "wayland") == 0)) return SessionKind::X11;
    return SessionKind::NotReady;
}

}  // namespace platform::wayland::idle
