// xhack_loop.cpp — the message loop of the hack: the window's X events, the end signals,
// window timers and calls from the worker, all waited for with one poll.
//
// Events become calls of the window procedure: Expose a paint, a new size
// msg::ClientResized, the window's destruction (or an X error on it, or a signal) a close
// from outside. Waiting calls are released before such a close, so a procedure that stops
// the worker never waits for a worker that waits for it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>

#include "platform/xhack/xhack_backend.h"
#include "platform/xhack/xhack_state.h"
#include "shell/messages.h"

namespace platform::xhack {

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
    if (hackLoop.handle.load() == 0) return;
    abandonPending(true);
    callProcedure(msg::Close, 0, 0);
    if (!hackLoop.loopEnded.load()) abandonPending(false);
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

void handleEvent(const XEvent& event) {
    HackDisplay& d = hackDisplay;
    if (event.xany.window != d.target) return;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) callProcedure(msg::Paint, 0, 0);
        break;
    case ConfigureNotify: {
        const int width = std::max(event.xconfigure.width, minimumSide);
        const int height = std::max(event.xconfigure.height, minimumSide);
        if (width == d.width.load() && height == d.height.load()) break;
        d.width = width;
        d.height = height;
        const LParam size = (width & 0xFFFF) | ((height & 0xFFFF) << 16);
        callProcedure(msg::ClientResized, 0, size);
        break;
    }
    case DestroyNotify:
        d.lost = true;
        break;
    default:
        break;
    }
}

void drainWakePipe() {
    char bytes[64];
    ssize_t n;
    while ((n = read(hackDisplay.wakeRead, bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            if (bytes[i] == 's') hackDisplay.lost = true;  // an end signal: the same clean end
    }
}

}  // namespace

bool onUiThread() { return std::this_thread::get_id() == hackLoop.uiThread; }

bool isOurWindow(WindowHandle window) { return window != 0 && window == hackLoop.handle.load(); }

std::intptr_t callProcedure(unsigned message, WParam w, LParam l) {
    const WindowHandle handle = hackLoop.handle.load();
    if (handle == 0 || hackLoop.procedure == nullptr) return 0;
    return hackLoop.procedure(handle, message, w, l);
}

std::intptr_t runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback) {
    if (onUiThread()) return body();
    auto call = std::make_shared<UiCall>();
    call->body = body;
    std::unique_lock lock(callQueue.mutex);
    if (callQueue.closing || hackLoop.loopEnded.load() || hackLoop.handle.load() == 0) return fallback;
    callQueue.pending.push_back(call);
    lock.unlock();
    wakeLoop();
    lock.lock();
    callQueue.finished.wait(lock, [&] { return call->done || call->abandoned; });
    return call->done ? call->result : fallback;
}

void forgetWindow() {
    killAllTimers();
    hackLoop.handle = 0;
    hackLoop.procedure = nullptr;
    abandonPending(true);
}

int runMessageLoop() {
    if (!onUiThread()) return hackLoop.quitCode.load();
    Display* display = hackDisplay.events;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {hackDisplay.wakeRead, POLLIN, 0}};
    while (!hackLoop.quitRequested.load()) {
        const int wait = fireDueTimers();
        if (hackLoop.quitRequested.load()) break;
        // Only this thread reads this connection, so nothing can sit unread in its queue.
        if (XPending(display) == 0) poll(fds, 2, wait);
        drainWakePipe();
        while (!hackDisplay.lost.load() && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handleEvent(event);
        }
        runPendingCalls();
        if (hackDisplay.lost.load()) dispatchOutsideClose();
    }
    hackLoop.loopEnded = true;
    abandonPending(true);
    return hackLoop.quitCode.load();
}

void postQuit(int code) {
    hackLoop.quitCode = code;
    hackLoop.quitRequested = true;
    wakeLoop();
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!isOurWindow(window)) return 0;
    return runOnUiThread([message, w, l] { return callProcedure(message, w, l); }, 0);
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam, LParam) {
    if (!isOurWindow(window) || message != msg::Close) return 0;
    // "Destroying" an adopted window only lets go of it; the daemon destroys its own.
    return runOnUiThread([] {
        callProcedure(msg::Destroy, 0, 0);
        forgetWindow();
        return std::intptr_t(0);
    }, 0);
}

bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!isOurWindow(window) || hackLoop.loopEnded.load()) return false;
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

}  // namespace platform::xhack
