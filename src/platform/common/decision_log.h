// decision_log.h — `--verbose` (`-v`): one line on stderr at each choice the user cannot see,
// so that "why did the show not start" has an answer to paste into a report. Under the
// systemd user unit, stderr is the journal (`journalctl --user -u glimmerset`).
//
// The lines: the idle watcher's source of idle and what it did on each idle and return; the
// Wayland saver's outputs (name, size, scale, lit or black) and its present path; the X11
// hack's window and image; the desktop window's present path; the render threads; the power
// state, each change of it and what the show does then (shell/power_plan.h); and why a
// saver ended. Off by default: a saver run by a display manager says nothing unasked.
#pragma once

#include <string>

namespace platform::common {

void setDecisionLog(bool on);
bool decisionLogOn();
// "glimmerset: LINE" on stderr when the log is on; any thread.
void logDecision(const std::string& line);

}  // namespace platform::common
