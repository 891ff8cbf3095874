// idle_rules.h — the idle watcher's decisions alone, without a compositor, a bus or a child
// process, so that they can be tested as tables: when to start the saver, when a saver has
// stopped answering, when a failed watch is tried again and said, and whether the session
// is one to watch at all.
//
// The watcher feeds the rules what it learns: the session went idle, the user came back, a
// desktop's inhibitor (a video, a presentation) came or went, the session was locked or
// unlocked, the saver ended with a code.
// They answer whether to start the saver now, and whether a saver's end is worth a line.
//
// A saver starts once per idle: after one has run (however it ended) the next needs the
// user's activity first, then idle again. So a saver that fails at once, or one that ends
// by itself while nobody touches anything, is never restarted in a loop. Activity may come
// while the saver still runs (the key that ends it reaches the compositor first), which is
// why the start, not the end, is what asks for activity anew.
//
// No saver starts behind a lock: a show under the lock screen would hide its prompt, or
// be met again after the unlock. Two sources say it, each on its own (logind's LockedHint
// for the session, and the desktop's own screen saver service), and either holds the
// saver off. An unlock is the user's return, whatever the compositor says: whoever typed
// the password is at the screen, so the show waits for the next idle.
#pragma once

#include <cstdint>

namespace platform::wayland::idle {

// --- limits ------------------------------------------------------------------------------
// The saver's loop beats every second (common/posix/heartbeat.h). A saver silent this long
// while the user is back is taken for hung: several beats, so that a loaded machine's late
// beat is no hang.
constexpr std::int64_t saverSilenceLimitMs = 5000;
constexpr int saverStopGraceMs = 3000;  // after SIGTERM, a saver has this long before SIGKILL
// A failed watch (GNOME's idle monitor not on the bus yet, or refusing) is tried again
// after 1, 2, 4 ... seconds, never more than this apart.
constexpr int watchRetryMaxMs = 30000;
constexpr int compositorRetryMs = 1000;  // a compositor not up yet is tried this often

struct IdleRules {
    bool idle = false;               // the session is idle now
    bool inhibited = false;          // a desktop's inhibitor holds the saver off
    bool askingInhibitors = false;   // the session manager has been asked and not answered yet
    bool lockedBySession = false;    // logind's LockedHint for this session
    bool lockedByDesktop = false;    // the desktop's screen saver service is active (its lock screen)
    bool saverRunning = false;
    bool userBackDuringSaver = false;  // activity came while this saver runs: it should be ending
    bool endingHungSaver = false;    // the watcher ends it for silence: its end is said already
    bool armed = true;               // activity has come since the last start (or nothing has started yet)
    int reportedFailure = 0;         // the last failure reported (0: none since a good run)
};

// reportedFailure's mark of a saver ended for its silence (exit codes are never negative).
constexpr int hungSaverFailure = -1;

enum class IdleAction { None, StartSaver };

IdleAction onSessionIdle(IdleRules& rules);
void onSessionResumed(IdleRules& rules);
// The session manager is asked about its inhibitors: no start until it answers.
void onInhibitorsAsked(IdleRules& rules);
IdleAction onInhibitedChanged(IdleRules& rules, bool inhibited);  // also its answer
// Where the news of a lock came from: logind, or the desktop's screen saver service.
enum class LockSource { Session, Desktop };
// A lock never starts the saver, and neither does an unlock (it counts as the user's return).
void onLockChanged(IdleRules& rules, LockSource source, bool locked);
bool sessionLocked(const IdleRules& rules);  // by either source
void onSaverStarted(IdleRules& rules);
// The saver's end: its exit code (128 + N when signal N ended it). True when the watcher
// should say so: a failure of a kind not reported since the last good run.
bool onSaverEnded(IdleRules& rules, int code);

// --- the saver's heartbeat ---------------------------------------------------------------
// Whether the running saver, silent for `silentMs` (since its last beat, or its start),
// is hung: only once the user has come back while it runs. Until then it hides nothing
// anyone looks at, and one that wedged while nobody was there is caught at the return.
// After it, the session counts as in use even if it goes idle again before the limit: a
// user who finds a frozen show and gives up touching it must not keep it for good.
bool saverHung(const IdleRules& rules, std::int64_t silentMs);
// How long the loop may sleep before it must look at the saver's silence again; -1: until
// something else happens.
int saverCheckWaitMs(const IdleRules& rules, std::int64_t silentMs);
// The watcher ends a hung saver: true when that is worth a line (not said since a good run).
bool onSaverHung(IdleRules& rules);

// --- a watch that can fail ---------------------------------------------------------------
struct WatchRetry {
    int failures = 0;       // in a row, since it last worked
};
struct RetryStep {
    int delayMs;            // until the next try
    bool report;            // the first failure of a run of them: the one line about it
};
RetryStep onWatchFailed(WatchRetry& retry);
// It worked: true when failures had been reported (the watcher says that it works now).
bool onWatchWorked(WatchRetry& retry);

// --- the session -------------------------------------------------------------------------
// NotReady: the compositor's name has not reached this process yet (the user manager is
// started before the desktop imports WAYLAND_DISPLAY into it): a restart later gets it.
// X11: a session the Wayland saver cannot serve (XScreenSaver can).
enum class SessionKind { Wayland, X11, NotReady };
// From WAYLAND_DISPLAY, DISPLAY and XDG_SESSION_TYPE (each null when unset).
SessionKind classifySession(const char* waylandDisplay, const char* x11Display, const char* sessionType);

}  // namespace platform::wayland::idle
