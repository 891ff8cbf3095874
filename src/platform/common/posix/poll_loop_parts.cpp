// poll_loop_parts.cpp — window timers and cross-thread calls for the poll loops.
#include "platform/common/posix/poll_loop_parts.h"

#include <algorithm>
#include <vector>

namespace platform::common {

void WindowTimers::set(unsigned id, unsigned periodMs) {
    const unsigned period = std::max(periodMs, minimumPeriodMs);
    std::lock_guard lock(mutex_);
    timers_[id] = Timer{period, Clock::now() + std::chrono::milliseconds(period)};
}

bool WindowTimers::kill(unsigned id) {
    std::lock_guard lock(mutex_);
    return timers_.erase(id) > 0;
}

void WindowTimers::clear() {
    std::lock_guard lock(mutex_);
    timers_.clear();
}

int WindowTimers::fireDue(const std::function<void(unsigned)>& fire) {
    std::vector<unsigned> due;
    int wait = -1;
    {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        for (auto& [id, timer] : timers_) {
            if (timer.due <= now) {
                due.push_back(id);
                timer.due = now + std::chrono::milliseconds(timer.period);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - now).count();
            const int ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
    }
    for (const unsigned id : due) {
        bool stillSet;
        {
            std::lock_guard lock(mutex_);
            stillSet = timers_.contains(id);  // a tick's callback may have killed the next
        }
        if (stillSet) fire(id);
    }
    return due.empty() ? wait : 0;
}

std::intptr_t UiCallQueue::call(const std::function<std::intptr_t()>& body, std::intptr_t fallback,
                                const std::function<bool()>& refused, const std::function<void()>& wake) {
    auto call = std::make_shared<Call>();
    call->body = body;
    std::unique_lock lock(mutex_);
    if (closing_ || refused()) return fallback;
    pending_.push_back(call);
    lock.unlock();
    wake();
    lock.lock();
    finished_.wait(lock, [&] { return call->done || call->abandoned; });
    return call->done ? call->result : fallback;
}

void UiCallQueue::runPending() {
    for (;;) {
        std::shared_ptr<Call> call;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            call = pending_.front();
            pending_.pop_front();
        }
        const std::intptr_t result = call->body();
        {
            std::lock_guard lock(mutex_);
            call->result = result;
            call->done = true;
        }
        finished_.notify_all();
    }
}

void UiCallQueue::abandon(bool refuseNew) {
    {
        std::lock_guard lock(mutex_);
        for (auto& call : pending_) call->abandoned = true;
        pending_.clear();
        closing_ = refuseNew;
    }
    finished_.notify_all();
}

}  // namespace platform::common
