// poll_loop_parts.h — the parts of the savers' one poll loop (poll_loop.h): window timers,
// and calls the worker hands to the loop's thread.
//
// WindowTimers: set and killed from either thread; the loop fires the due ones and learns
// how long it may wait. UiCallQueue: a call from another thread waits for the loop to run
// it, unless the queue refuses it (the loop has ended, or an outside close is under way);
// an abandoned call returns its fallback, so a worker never waits on a loop that waits on
// the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>


namespace platform::common {

class WindowTimers {
public:
    static constexpr unsigned minimumPeriodMs = 10;

    void set(unsigned id, unsigned periodMs);  // (re)starts it: the first tick one period on
    bool kill(unsigned id);                    // false when it was not set
    void clear();
    // Fires every due timer once through `fire` (a tick may kill the timers after it) and
    // returns how long the loop may wait for the next one: ms, 0 when some fired, -1 none.
    int fireDue(const std::function<void(unsigned)>& fire);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        unsigned period;
        Clock::time_point due;
    };
    std::mutex mutex_;
    std::map<unsigned, Timer> timers_;  // by identifier
};

class UiCallQueue {
public:
    // From another thread: queues `body`, wakes the loop and waits for its result. Returns
    // `fallback` when `refused()` (checked under the queue's lock), the queue is closing,
    // or the call is abandoned before it runs.
    std::intptr_t call(const std::function<std::intptr_t()>& body, std::intptr_t fallback,
                       const std::function<bool()>& refused, const std::function<void()>& wake);
    void runPending();             // on the loop's thread
    void abandon(bool refuseNew);  // releases every waiter; refuseNew closes the queue

private:
    struct Call {
        std::function<std::intptr_t()> body;
        std::intptr_t result = 0;
        bool done = false, abandoned = false;
    };
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Call>> pending_;
    bool closing_ = false;  // an outside close is under way, or the loop has ended
};

}  // namespace platform::common
