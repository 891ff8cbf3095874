// clock_threads.h — time and threads as every Linux backend with threads answers them
// (the SDL window, the X11 hack, the Wayland saver): a steady millisecond clock, sleeps
// kept to 1 ms by a small timer slack, and the worker as a detached thread. Bound to
// platform:: by linux_bind.cpp.
#pragma once

#include <cstdint>

namespace platform::posix {

std::uint32_t milliseconds();
std::uint32_t tickCount();
void sleepMilliseconds(unsigned ms);
void raiseTimerResolution();
bool startThread(void (*body)());

}  // namespace platform::posix
