// The idle watcher's decisions: one saver per idle, activity before the next, inhibitors
// holding it off, a failing saver reported once and never restarted in a loop, a silent
// saver ended only while the user is back, no saver behind a lock, failed watches retried
// and said once, and which
// sessions are watched, waited for or refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "idle/idle_rules.h"

namespace {

using namespace platform::wayland::idle;

// Plays a script of events and writes what the rules answered: S a start, R a report, . nothing.
// i idle, a activity, h inhibited, u not inhibited, 0/2/9 the saver ended with that code
// (9 stands for 128 + SIGKILL), k the session manager asked about its inhibitors, H the
// saver found hung (its end then follows as 9), L/l logind's LockedHint true/false, D/d the
// desktop's screen saver service active/not.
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
            case 'k': onInhibitorsAsked(rules); break;
            case 'H': report = onSaverHung(rules); break;
            case 'L': onLockChanged(rules, LockSource::Session, true); break;
            case 'l': onLockChanged(rules, LockSource::Session, false); break;
            case 'D': onLockChanged(rules, LockSource::Desktop, true); break;
            case 'd': onLockChanged(rules, LockSource::Desktop, false); break;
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
        // On GNOME the session manager is asked at each idle; its answer decides.
        {"kiu", "..S", "idle while the question is open waits for the answer"},
        {"kih", "...", "an answer of 'inhibited' starts nothing"},
        {"kiau", "....", "the user back before the answer: nothing starts"},
        // A hung saver ended by the watcher: one line for it, none for the signal that ended it.
        {"iaH9", "S.R.", "a hung saver is reported once, its end not again"},
        {"iaH9iaH9", "S.R.S...", "a second hang in a row is not reported again"},
        {"iaH9ia0iaH9", "S.R.S..S.R.", "after a good run a hang is reported again"},
        {"iaH9ia9", "S.R.S.R", "a saver killed by someone else after a hang is a failure of its own"},
        // No saver behind a lock; an unlock is the user's return, so the next idle starts it.
        {"Li", "..", "logind's lock: idle starts nothing"},
        {"Di", "..", "the desktop's lock: idle starts nothing"},
        {"Lil", "...", "an unlock while the session is still idle starts nothing"},
        {"Lili", "...S", "the next idle after the unlock starts it"},
        {"Didai", "....S", "the same for the desktop's lock, with activity in between"},
        {"LDild", ".....", "still locked by the other source: nothing"},
        {"LDildi", ".....S", "both gone: the next idle starts it"},
        {"Lhiu", "....", "an inhibitor gone behind a lock starts nothing"},
        {"iL0li", "S...S", "a lock over a running saver, its end, the unlock: the next idle starts it"},
        {"il0i", "S...", "an unlock with no lock before it is no return"},
        {"LiaiLi", "......", "a second lock while locked changes nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(play(c.script), c.answers) << c.script << ": " << c.why;
}

TEST(IdleRules, ASilentSaverIsHungOnlyOnceTheUserIsBack) {
    // The rules' state: i idle, a the user back, 0 the saver's end; a saver starts where it may.
    struct Case { const char* script; std::int64_t silentMs; bool hung; int waitMs; const char* why; };
    const Case cases[] = {
        {"i", 60000, false, -1, "an idle session's saver is left alone however long it is silent"},
        {"ia", 0, false, 5000, "a beat just now: the next look is one limit on"},
        {"ia", 4999, false, 1, "just under the limit"},
        {"ia", 5000, true, 0, "silent for the limit after the user came back: hung"},
        {"iai", 60000, true, 0, "idle again after the return: the frozen show must still go"},
        {"ia0i", 60000, false, -1, "a new saver starts with the user away again"},
    };
    for (const Case& c : cases) {
        IdleRules rules;
        for (const char e : std::string(c.script)) {
            if (e == 'i' && onSessionIdle(rules) == IdleAction::StartSaver) onSaverStarted(rules);
            if (e == 'a') onSessionResumed(rules);
            if (e == '0') onSaverEnded(rules, 0);
        }
        EXPECT_EQ(saverHung(rules, c.silentMs), c.hung) << c.why;
        EXPECT_EQ(saverCheckWaitMs(rules, c.silentMs), c.waitMs) << c.why;
    }
    IdleRules none;
    onSessionResumed(none);
    EXPECT_FALSE(saverHung(none, 60000)) << "no saver, nothing hung";
    EXPECT_EQ(saverCheckWaitMs(none, 60000), -1);
    IdleRules ending;
    onSaverStarted(ending);
    onSessionResumed(ending);
    onSaverHung(ending);
    EXPECT_FALSE(saverHung(ending, 60000)) << "a saver being ended is not found hung again";
    EXPECT_EQ(saverCheckWaitMs(ending, 60000), -1);
}

TEST(IdleRules, AFailedWatchIsRetriedLaterEachTimeAndSaidOnce) {
    WatchRetry retry;
    const int delays[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int i = 0; i < 7; ++i) {
        const RetryStep step = onWatchFailed(retry);
        EXPECT_EQ(step.delayMs, delays[i]) << "failure " << i + 1;
        EXPECT_EQ(step.report, i == 0) << "failure " << i + 1;
    }
    for (int i = 0; i < 2000; ++i) onWatchFailed(retry);
    EXPECT_EQ(onWatchFailed(retry).delayMs, watchRetryMaxMs) << "no overflow after many";
    EXPECT_TRUE(onWatchWorked(retry)) << "working after failures is said";
    EXPECT_FALSE(onWatchWorked(retry)) << "working again is not";
    const RetryStep again = onWatchFailed(retry);
    EXPECT_TRUE(again.report) << "a new run of failures is said again";
    EXPECT_EQ(again.delayMs, 1000) << "and starts from the shortest delay";
}

TEST(IdleRules, SessionsWatchedWaitedForOrRefused) {
    struct Case { const char* wayland; const char* x11; const char* type; SessionKind kind; };
    const Case cases[] = {
        {"wayland-0", nullptr, nullptr, SessionKind::Wayland},
        {"wayland-0", ":0", "x11", SessionKind::Wayland},  // a compositor to talk to is what counts
        {nullptr, nullptr, nullptr, SessionKind::NotReady},
        {"", "", "", SessionKind::NotReady},
        {nullptr, nullptr, "wayland", SessionKind::NotReady},
        {nullptr, ":0", "wayland", SessionKind::NotReady},   // Xwayland's DISPLAY came first
        {nullptr, ":0", nullptr, SessionKind::X11},
        {nullptr, ":0", "tty", SessionKind::X11},
        {nullptr, nullptr, "x11", SessionKind::X11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifySession(c.wayland, c.x11, c.type), c.kind)
            << (c.wayland ? c.wayland : "-") << " " << (c.x11 ? c.x11 : "-") << " " << (c.type ? c.type : "-");
}

}  // namespace
