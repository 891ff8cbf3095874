// clock_threads.cpp — the steady clock, sleeps, the worker's thread and the process's end of
// the Linux backends.
#include "platform/common/posix/clock_threads.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

#include "platform/common/native_threads.h"

namespace platform::posix {

std::uint32_t milliseconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

std::uint32_t tickCount() { return milliseconds(); }

void sleepMilliseconds(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void raiseTimerResolution() {
    // Sleeps may end up to the timer slack late; make it 1 us for this thread and the
    // threads it starts later (the worker), so 1 ms sleeps stay 1 ms.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
}

bool startThread(void (*body)()) { return common::startDetachedThread(body); }
std::uint64_t currentThreadId() { return common::currentThreadId(); }
void endProcessAtOnce(int code, const std::string& line) { common::endProcessAtOnce(code, line); }

}  // namespace platform::posix
