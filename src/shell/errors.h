// errors.h — the runtime-error report, and what running out of memory does.
//
// A fatal condition is never returned up the stack: the code that meets it shows one
// message box (caption "Process Runtime Error", error icon), then asks the window to
// close. On the worker thread that close ends the worker before it returns here, so the
// code that failed never continues.
#pragma once

#include <string>

void reportRuntimeError(const std::wstring& text);

// Out of memory (a block of the show, or the frame buffer, that cannot be had): by
// default the runtime-error report "Out of memory", whose message box the Windows saver
// shows. A program with no box to show it in — the Linux program, the Windows renderer —
// sets `outOfMemoryReport` to its own ending before the run (one line on standard error
// and code 1, platform/common/out_of_memory.h). Left empty, the default holds.
extern void (*outOfMemoryReport)();
void reportOutOfMemory();
