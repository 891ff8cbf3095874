// render.h — the headless renderer of the Linux program (--render).
#pragma once

#include <string>

#include "renderer/options.h"

// Runs the show headless for the requested frame steps and writes the last presented
// frame as a PNG (--render), every presented frame as YUV4MPEG2 (--record), and the last
// frame's checksum on standard output (--checksum, frame_checksum.h). The files are
// checked before the run: an unwritable one returns 2 at once. A seed the tuning leaves
// to the clock comes from the machine's; the progress bar (progress_bar.h) is up while a
// long run goes on in a terminal, and every line on stderr takes its place, the one that
// says a tuning ended the run early too. Returns the process exit code (0, or 1 when the
// run or a write failed).
int renderToPng(const LinuxOptions& options, const std::wstring& programPath);
