// timing.cpp — window timers, the clocks, sleeps, the worker thread and the key state.
#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

DWORD WINAPI threadTrampoline(LPVOID parameter) {
    reinterpret_cast<void (*)()>(parameter)();
    return 0;
}

}  // namespace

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

bool startThread(void (*body)()) {
    if (body == nullptr) return false;
    // Never joined and never ended from outside: a stopped worker parks itself.
    const HANDLE thread = CreateThread(nullptr, 0, threadTrampoline, reinterpret_cast<LPVOID>(body), 0, nullptr);
    if (thread == nullptr) return false;
    CloseHandle(thread);
    return true;
}

// --- keyboard --------------------------------------------------------------------------

std::uint16_t asyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 0xFF) return 0;
    return static_cast<std::uint16_t>(GetAsyncKeyState(virtualKey));
}

bool keysSteerShow() { return true; }

}  // namespace platform::win32
