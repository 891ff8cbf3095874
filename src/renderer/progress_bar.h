// progress_bar.h — the headless renderer's progress bar on a terminal.
//
// A run of kProgressBarLeast frame steps or more draws one line on standard error while
// standard error is a terminal (never into a file or a pipe, where it would be noise): a
// bar, the steps done, the time taken and an estimate of the time left. It is redrawn in
// place about a hundred times and at least twice a second, and ends with its line once
// every step is done. Anything else written on standard error while the bar is up must
// clear it first (clearProgressBar), so that no message is glued onto it; an end signal's
// handler, which may only make async-signal-safe calls, writes kProgressBarClear itself
// while the bar is up (the bar hands it over as endSignalLineClear, output_file.h).
#pragma once

#include <string>

constexpr int kProgressBarLeast = 200;  // a shorter run is over before a bar means anything
constexpr int kProgressBarColumns = 79;  // the whole line, so that it never wraps on 80 columns

extern const char kProgressBarClear[];      // what takes it off that line again

// Whether a run of `total` steps shows the bar (stderrIsTerminal: isatty); its clock
// starts now.
bool startProgressBar(int total, bool stderrIsTerminal);
void drawProgressBar(int steps);  // after each frame step: redraws when due
void clearProgressBar();          // before any other line on standard error

// The bar's line for `steps` of `total` after `elapsedMs`, at most kProgressBarColumns
// characters.
std::string progressBarLine(int steps, int total, long long elapsedMs);
