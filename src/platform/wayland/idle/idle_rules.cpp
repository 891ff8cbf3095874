// idle_rules.cpp — the idle watcher's decisions.
#include "platform/wayland/idle/idle_rules.h"

namespace platform::wayland::idle {

namespace {

IdleAction startIfDue(const IdleRules& rules) {
    return rules.idle && rules.armed && !rules.inhibited && !rules.saverRunning ? IdleAction::StartSaver
                                                                                : IdleAction::None;
}

}  // namespace

IdleAction onSessionIdle(IdleRules& rules) {
    rules.idle = true;
    return startIfDue(rules);
}

void onSessionResumed(IdleRules& rules) {
    rules.idle = false;
    rules.armed = true;
}

IdleAction onInhibitedChanged(IdleRules& rules, bool inhibited) {
    rules.inhibited = inhibited;
    return startIfDue(rules);  // an inhibitor gone while the session is still idle: the saver starts
}

void onSaverStarted(IdleRules& rules) {
    rules.saverRunning = true;
    rules.armed = false;
}

bool onSaverEnded(IdleRules& rules, int code) {
    rules.saverRunning = false;
    if (code == 0) {
        rules.reportedFailure = 0;
        return false;
    }
    if (code == rules.reportedFailure) return false;
    rules.reportedFailure = code;
    return true;
}

}  // namespace platform::wayland::idle
