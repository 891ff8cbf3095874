// errors.h — the runtime-error report.
//
// A fatal condition is never returned up the stack: the code that meets it shows one
// message box (caption "Process Runtime Error", error icon), then asks the window to
// close. On the worker thread that close ends the worker before it returns here, so the
// code that failed never continues.
#pragma once

#include <string>

void reportRuntimeError(const std::wstring& text);
