// sdl_backend.h — the Linux desktop backend: an SDL2 window, its event loop and the
// system services of platform.h, in namespace platform::sdl.
//
// Threads: SDL is initialised once, by the first thread that asks for the screen or a
// window; that thread is the user-interface thread and the only one that touches SDL video.
// Calls from the worker that need the window (present, send, message box, clipboard) are
// handed to the user-interface thread and waited for; once the loop has ended, the window
// is gone or an outside close is being handled, they return at once instead of waiting.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::sdl {

// Time and threads, pictures and files are shared with the other Linux backends
// (linux_bind.cpp binds them).
#define PLATFORM_FN(result, name, parameters, arguments) result name parameters;
#define PLATFORM_CLOCK_FN(result, name, parameters, arguments)
#define PLATFORM_FILES_FN(result, name, parameters, arguments)
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

void setWindowedMode(bool windowed);   // the run window becomes a 1024 x 768 normal window
void setRestartOptions(const std::vector<std::string>& options);  // passed on by restartProgram
bool displayFailed(std::string& reason);  // SDL video could not start: no display
void resetDesktopBackend();            // start values of every record (no window may exist)

}  // namespace platform::sdl
