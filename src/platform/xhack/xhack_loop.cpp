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

#include "platform/common/posix/end_signals.h"
#include "platform/common/posix/poll_loop_parts.h"
#include "platform/xhack/xhack_backend.h"
#include "platform/xhack/xhack_state.h"
#include "shell/messages.h"

namespace platform::xhack {

namespace {

common::WindowTimers windowTimers;
common::UiCallQueue callQueue;
common::PollLoopRecord& pollLoop = hackLoop;

void abandonPending(bool refuseNew) { callQueue.abandon(refuseNew); }

void dispatchOutsideClose() {
    if (hackLoop.handle.load() == 0) return;
    abandonPending(true);
    callProcedure(msg::Close, 0, 0);
    if (!hackLoop.loopEnded.load()) abandonPending(false);
}

// Timers that are due fire once each; the wait until the next one is returned (ms, -1: none).
int fireDueTimers() {
    return windowTimers.fireDue([](unsigned id) { callProcedure(msg::Timer, id, 0); });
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
    while ((n = read(common::wakeReadFd(), bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            if (bytes[i] == 's') hackDisplay.lost = true;  // an end signal: the same clean end
    }
}

}  // namespace

#include "platform/common/posix/poll_loop_window.inc"

int runMessageLoop() {
    if (!onUiThread()) return hackLoop.quitCode.load();
    Display* display = hackDisplay.events;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {common::wakeReadFd(), POLLIN, 0}};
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
        callQueue.runPending();
        if (hackDisplay.lost.load()) dispatchOutsideClose();
    }
    hackLoop.loopEnded = true;
    abandonPending(true);
    return hackLoop.quitCode.load();
}

}  // namespace platform::xhack
