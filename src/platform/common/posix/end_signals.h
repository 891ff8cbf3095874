// end_signals.h — the wake-up pipe of a poll loop and the end signals of a screen saver
// (the X11 hack, the Wayland saver), which a daemon or an idle manager sends to end it.
//
// SIGTERM, SIGINT and SIGHUP write 's' into the pipe (and nothing else: a signal handler
// may do no more), so the loop's one poll wakes and ends the run the clean way. A run
// that an end signal ended must not start itself again for a tuning's REPEAT:
// restartAllowed() decides that with the signals blocked, and a signal that comes after
// it stays pending across the exec and ends the new run as soon as it installs its own
// handlers.
#pragma once

namespace platform::common {

// Makes the pipe (once) and installs the handlers; call before anything can block, so
// that a signal during start-up is not lost. Unblocks the end signals.
void installEndSignals();
int wakeReadFd();              // -1 until installEndSignals
void writeWake(char byte);     // async-signal-safe; 's' is an end signal, 'w' just wakes
bool endSignalled();           // an end signal has come (never cleared)
// Whether a requested restart may go ahead: true only when asked and no end signal has
// come; then the end signals stay blocked for the new program to unblock.
bool restartAllowed(bool restartAsked);

}  // namespace platform::common
