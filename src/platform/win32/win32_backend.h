// win32_backend.h — the Windows backend: real windows, GDI, window timers, the clipboard
// and the shell, in namespace platform::win32.
//
// Each platform.h function is a thin translation to the Win32 call of the same meaning;
// a failed call is answered where it is made (0, false, nothing drawn). No show logic
// lives here: the core's window procedure receives the system's own messages, whose
// numbers are the ones in platform/messages.h, with wParam and lParam unchanged.
//
// Threads: the thread that creates the main window is the user-interface thread and runs
// the message loop. The worker may call any function; none of them waits on the
// user-interface thread except sendMessage and messageBox (which the core treats as wait
// points), so an outside close that stops the worker can never wait on a call in flight.
#pragma once

#include "platform/platform.h"

namespace platform::win32 {

#define PLATFORM_FN(result, name, parameters, arguments) result name parameters;
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

}  // namespace platform::win32
