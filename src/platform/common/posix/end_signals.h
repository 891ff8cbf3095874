// end_signals.h — the end signals of a screen saver (the X11 hack, the Wayland saver),
// which a daemon or an idle manager sends to end it: SIGTERM, SIGINT and SIGHUP.
//
// They are never taken by a handler. installEndSignals blocks them while the program has
// one thread, so every thread started later (the worker, the render threads) starts with
// them blocked too, and no thread can take one behind the loop's back. The loop reads
// them from a signalfd with its one poll, and ends the run the clean way.
//
// A run that an end signal ended must not start itself again for a tuning's REPEAT.
// restartAllowed() decides that: an end signal taken by the loop or still pending says no.
// One that comes after the decision stays pending (blocked in every thread) across the
// exec, and the new program's signalfd hands it to its loop at once.
#pragma once

namespace platform::common {

// Blocks the end signals and opens their signalfd (once). Call while the program has one
// thread, before anything can block, so that no signal is lost during start-up.
void installEndSignals();
int endSignalFd();         // readable when an end signal is pending; -1 before installEndSignals
bool takeEndSignals();     // reads every pending end signal: true when there was one
bool endSignalled();       // an end signal has been taken (never cleared)
// Whether a requested restart may go ahead: true only when asked and no end signal has
// come or is pending.
bool restartAllowed(bool restartAsked);

}  // namespace platform::common
