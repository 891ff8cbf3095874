// timing.cpp — window timers, the clocks, sleeps, the worker thread, the process's end
// and the key state.
#include <windows.h>
#include <mmsystem.h>

#include "platform/common/native_threads.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

// --- timers: window timers, whose ticks arrive as WM_TIMER on the window's thread -------

bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (window == 0) return false;
    return SetTimer(toHwnd(window), id, periodMs, nullptr) != 0;
}

bool killTimer(WindowHandle window, unsigned id) {
    if (window == 0) return false;
    return KillTimer(toHwnd(window), id) != 0;
}

// --- time ------------------------------------------------------------------------------

std::uint32_t milliseconds() { return timeGetTime(); }
std::uint32_t tickCount() { return GetTickCount(); }
void sleepMilliseconds(unsigned ms) { Sleep(ms); }

// The multimedia clock and Sleep move in 1 ms steps for the whole run; the period is
// given back by the system when the process ends.
void raiseTimerResolution() { timeBeginPeriod(1); }

// --- threads ---------------------------------------------------------------------------

// Never joined and never ended from outside: a stopped worker parks itself.
bool startThread(void (*body)()) { return common::startDetachedThread(body); }
std::uint64_t currentThreadId() { return common::currentThreadId(); }
void endProcessAtOnce(int code, const std::string& line) { common::endProcessAtOnce(code, line); }

// --- keyboard --------------------------------------------------------------------------

std::uint16_t asyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 0xFF) return 0;
    return static_cast<std::uint16_t>(GetAsyncKeyState(virtualKey));
}

bool keysSteerShow() { return true; }

}  // namespace platform::win32
