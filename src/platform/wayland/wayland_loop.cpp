// wayland_loop.cpp — the message loop of the saver: the compositor's events, the end
// signals, window timers and calls from the worker, all waited for with one poll over the
// display's fd and the wake-up pipe.
//
// Every reason to end (the user's return, a signal, a closed surface, the show's output
// gone, a lost connection) becomes a close from outside. Waiting calls are released
// before it, so a procedure that stops the worker never waits for a worker that waits
// for it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"
#include "shell/messages.h"

namespace platform::wayland {

namespace {

using Clock = std::chrono::steady_clock;

struct WindowTimer {
    unsigned period;
    Clock::time_point due;
};

struct TimerTable {
    std::mutex mutex;                        // set and killed from both threads
    std::map<unsigned, WindowTimer> timers;  // by identifier
};
TimerTable timerTable;

constexpr unsigned minimumPeriodMs = 10;

struct UiCall {
    std::function<std::intptr_t()> body;
    std::intptr_t result = 0;
    bool done = false, abandoned = false;
};

struct CallQueue {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::shared_ptr<UiCall>> pending;
    bool closing = false;  // an outside close is under way, or the loop has ended
};
CallQueue callQueue;

void abandonPending(bool refuseNew) {
    {
        std::lock_guard lock(callQueue.mutex);
        for (auto& call : callQueue.pending) call->abandoned = true;
        callQueue.pending.clear();
        callQueue.closing = refuseNew;
    }
    callQueue.finished.notify_all();
}

void runPendingCalls() {
    for (;;) {
        std::shared_ptr<UiCall> call;
        {
            std::lock_guard lock(callQueue.mutex);
            if (callQueue.pending.empty()) return;
            call = callQueue.pending.front();
            callQueue.pending.pop_front();
        }
        const std::intptr_t result = call->body();
        {
            std::lock_guard lock(callQueue.mutex);
            call->result = result;
            call->done = true;
        }
        callQueue.finished.notify_all();
    }
}

void dispatchOutsideClose() {
    if (saverLoop.handle.load() == 0) {
        // No window (yet, or any more): nothing to close, the loop simply ends.
        saverLoop.quitRequested = true;
        return;
    }
    abandonPending(true);
    callProcedure(msg::Close, 0, 0);
    if (!saverLoop.loopEnded.load()) abandonPending(false);
}

// Timers that are due fire once each; the wait until the next one is returned (ms, -1: none).
int fireDueTimers() {
    std::vector<unsigned> due;
    int wait = -1;
    {
        std::lock_guard lock(timerTable.mutex);
        const auto now = Clock::now();
        for (auto& [id, timer] : timerTable.timers) {
            if (timer.due <= now) {
                due.push_back(id);
                timer.due = now + std::chrono::milliseconds(timer.period);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - now).count();
            const int ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
            wait = wait < 0 ? ms : std::min(wait, ms);
        }
    }
    for (unsigned id : due) {
        bool stillSet;
        {
            std::lock_guard lock(timerTable.mutex);
            stillSet = timerTable.timers.contains(id);  // a tick's callback may have killed the next
        }
        if (stillSet) callProcedure(msg::Timer, id, 0);
    }
    return due.empty() ? wait : 0;
}

void drainWakePipe() {
    char bytes[64];
    ssize_t n;
    while ((n = read(saverDisplay.wakeRead, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            if (bytes[i] == 's') endRun();  // an end signal: the same clean end
    }
}

// Both queues: the default one (outputs, surfaces, input) and the buffers' releases.
bool dispatchQueued() {
    SaverDisplay& d = saverDisplay;
    return wl_display_dispatch_pending(d.display) >= 0 && wl_display_dispatch_queue_pending(d.display, d.bufferQueue) >= 0;
}

// One wait for the compositor, the wake-up pipe or the next timer; false when the
// connection is gone.
bool waitForEvents(int waitMs) {
    SaverDisplay& d = saverDisplay;
    if (!dispatchQueued()) return false;
    while (wl_display_prepare_read(d.display) != 0)
        if (!dispatchQueued()) return false;
    if (wl_display_flush(d.display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d.display);
        return false;
    }
    pollfd fds[2] = {{wl_display_get_fd(d.display), POLLIN, 0}, {d.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, d.wakeRead >= 0 ? 2 : 1, waitMs);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(d.display) < 0) return false;
    } else {
        wl_display_cancel_read(d.display);
    }
    return dispatchQueued();
}

}  // namespace

bool onUiThread() { return std::this_thread::get_id() == saverLoop.uiThread; }

bool isOurWindow(WindowHandle window) { return window != 0 && window == saverLoop.handle.load(); }

std::intptr_t callProcedure(unsigned message, WParam w, LParam l) {
    const WindowHandle handle = saverLoop.handle.load();
    if (handle == 0 || saverLoop.procedure == nullptr) return 0;
    return saverLoop.procedure(handle, message, w, l);
}

std::intptr_t runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback) {
    if (onUiThread()) return body();
    auto call = std::make_shared<UiCall>();
    call->body = body;
    std::unique_lock lock(callQueue.mutex);
    if (callQueue.closing || saverLoop.loopEnded.load() || saverLoop.handle.load() == 0) return fallback;
    callQueue.pending.push_back(call);
    lock.unlock();
    wakeLoop();
    lock.lock();
    callQueue.finished.wait(lock, [&] { return call->done || call->abandoned; });
    return call->done ? call->result : fallback;
}

void forgetWindow() {
    killAllTimers();
    saverLoop.handle = 0;
    saverLoop.procedure = nullptr;
    abandonPending(true);
}

int runMessageLoop() {
    if (!onUiThread()) return saverLoop.quitCode.load();
    while (!saverLoop.quitRequested.load()) {
        const int wait = fireDueTimers();
        if (saverLoop.quitRequested.load()) break;
        if (!waitForEvents(wait)) endRun();  // the connection is gone: nothing more can be shown
        drainWakePipe();
        runPendingCalls();
        if (saverDisplay.ended.load()) dispatchOutsideClose();
    }
    saverLoop.loopEnded = true;
    abandonPending(true);
    return saverLoop.quitCode.load();
}

void postQuit(int code) {
    saverLoop.quitCode = code;
    saverLoop.quitRequested = true;
    wakeLoop();
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!isOurWindow(window)) return 0;
    return runOnUiThread([message, w, l] { return callProcedure(message, w, l); }, 0);
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam, LParam) {
    if (!isOurWindow(window) || message != msg::Close) return 0;
    return runOnUiThread([] {
        callProcedure(msg::Destroy, 0, 0);
        forgetWindow();
        return std::intptr_t(0);
    }, 0);
}

bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!isOurWindow(window) || saverLoop.loopEnded.load()) return false;
    const unsigned period = std::max(periodMs, minimumPeriodMs);
    {
        std::lock_guard lock(timerTable.mutex);
        timerTable.timers[id] = WindowTimer{period, Clock::now() + std::chrono::milliseconds(period)};
    }
    wakeLoop();  // the loop's wait may have to be shorter now
    return true;
}

bool killTimer(WindowHandle window, unsigned id) {
    if (!isOurWindow(window)) return false;
    std::lock_guard lock(timerTable.mutex);
    return timerTable.timers.erase(id) > 0;
}

void killAllTimers() {
    std::lock_guard lock(timerTable.mutex);
    timerTable.timers.clear();
}

}  // namespace platform::wayland
