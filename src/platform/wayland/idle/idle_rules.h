// idle_rules.h — when the idle watcher starts the saver: the decisions alone, without a
// compositor, a bus or a child process, so that they can be tested as a table of events.
//
// The watcher feeds it what it learns: the session went idle, the user came back, a
// desktop's inhibitor (a video, a presentation) came or went, the saver ended with a code.
// It answers whether to start the saver now, and whether a saver's end is worth a line.
//
// A saver starts once per idle: after one has run (however it ended) the next needs the
// user's activity first, then idle again. So a saver that fails at once, or one that ends
// by itself while nobody touches anything, is never restarted in a loop. Activity may come
// while the saver still runs (the key that ends it reaches the compositor first), which is
// why the start, not the end, is what asks for activity anew.
#pragma once

namespace platform::wayland::idle {

struct IdleRules {
    bool idle = false;           // the session is idle now
    bool inhibited = false;      // a desktop's inhibitor holds the saver off
    bool saverRunning = false;
    bool armed = true;           // activity has come since the last start (or nothing has started yet)
    int reportedFailure = 0;     // the exit code of the last failure reported (0: none since a good run)
};

enum class IdleAction { None, StartSaver };

IdleAction onSessionIdle(IdleRules& rules);
void onSessionResumed(IdleRules& rules);
IdleAction onInhibitedChanged(IdleRules& rules, bool inhibited);
void onSaverStarted(IdleRules& rules);
// The saver's end: its exit code (128 + N when signal N ended it). True when the watcher
// should say so: a failure of a kind not reported since the last good run.
bool onSaverEnded(IdleRules& rules, int code);

}  // namespace platform::wayland::idle
