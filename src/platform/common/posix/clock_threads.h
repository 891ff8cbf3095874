// clock_threads.h — time, threads and the process's end as every Linux backend with threads
// answers them (the SDL window, the X11 hack, the Wayland saver): a steady millisecond
// clock, sleeps kept to 1 ms by a small timer slack, the worker as a detached thread, the
// thread's id and the immediate end (native_threads.h). Bound to platform:: by
// linux_bind.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace platform::posix {

std::uint32_t milliseconds();
std::uint32_t tickCount();
void sleepMilliseconds(unsigned ms);
void raiseTimerResolution();
bool startThread(void (*body)());
std::uint64_t currentThreadId();
void endProcessAtOnce(int code, const std::string& line);

}  // namespace platform::posix
