// The idle watcher's decisions: one saver per idle, activity before the next, inhibitors
// holding it off, and a failing saver reported once and never restarted in a loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/wayland/idle/idle_rules.h"

namespace {

using namespace platform::wayland::idle;

// Plays a script of events and writes what the rules answered: S a start, R a report, . nothing.
// i idle, a activity, h inhibited, u not inhibited, 0/2/9 the saver ended with that code
// (9 stands for 128 + SIGKILL).
std::string play(const std::string& script) {
    IdleRules rules;
    std::string out;
    for (const char e : script) {
        IdleAction action = IdleAction::None;
        bool report = false;
        switch (e) {
            case 'i': action = onSessionIdle(rules); break;
            case 'a': onSessionResumed(rules); break;
            case 'h': action = onInhibitedChanged(rules, true); break;
            case 'u': action = onInhibitedChanged(rules, false); break;
            case '0': report = onSaverEnded(rules, 0); break;
            case '2': report = onSaverEnded(rules, 2); break;
            case '9': report = onSaverEnded(rules, 128 + 9); break;
        }
        if (action == IdleAction::StartSaver) onSaverStarted(rules);
        out += action == IdleAction::StartSaver ? 'S' : report ? 'R' : '.';
    }
    return out;
}

TEST(IdleRules, ScriptsOfEvents) {
    struct Case { const char* script; const char* answers; const char* why; };
    const Case cases[] = {
        {"i", "S", "the first idle starts the saver"},
        {"ia0ia0", "S..S..", "a key ends it, the next idle starts it again"},
        // The key that ends the saver reaches the compositor first: activity, then the end.
        {"i0a", "S..", "activity after the end"},
        {"i0i", "S..", "an idle without activity in between starts nothing"},
        {"iii", "S..", "repeated idle while it runs starts no second saver"},
        {"ia", "S.", "activity alone does not stop the watcher's saver: it ends itself"},
        {"hiu", "..S", "an inhibitor gone while still idle starts it"},
        {"hiau", "....", "an inhibitor gone after the user came back starts nothing"},
        {"hiaiu", "....S", "nor before the next idle"},
        {"hu", "..", "no idle, no start"},
        {"ih0", "S..", "an inhibitor while it runs leaves it running"},
        {"i2ai2ai2", "SR.S..S.", "a failing saver is reported once, retried only after activity and idle"},
        {"i2ai9ai2", "SR.SR.SR", "a failure of another kind is reported"},
        {"i2ai0ai2", "SR.S..SR", "after a good run a failure is reported again"},
        {"i2i2", "SR..", "no retry without activity"},
    };
    for (const Case& c : cases) EXPECT_EQ(play(c.script), c.answers) << c.script << ": " << c.why;
}

}  // namespace
