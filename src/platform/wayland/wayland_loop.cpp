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

#include "platform/common/posix/end_signals.h"
#include "platform/common/posix/poll_loop_parts.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"
#include "shell/messages.h"

namespace platform::wayland {

namespace {

common::WindowTimers windowTimers;
common::UiCallQueue callQueue;
common::PollLoopRecord& pollLoop = saverLoop;

void abandonPending(bool refuseNew) { callQueue.abandon(refuseNew); }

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
    return windowTimers.fireDue([](unsigned id) { callProcedure(msg::Timer, id, 0); });
}

void drainWakePipe() {
    char bytes[64];
    ssize_t n;
    while ((n = read(common::wakeReadFd(), bytes, sizeof bytes)) > 0) {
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
    pollfd fds[2] = {{wl_display_get_fd(d.display), POLLIN, 0}, {common::wakeReadFd(), POLLIN, 0}};
    const int ready = poll(fds, common::wakeReadFd() >= 0 ? 2 : 1, waitMs);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(d.display) < 0) return false;
    } else {
        wl_display_cancel_read(d.display);
    }
    return dispatchQueued();
}

}  // namespace

#include "platform/common/posix/poll_loop_window.inc"

int runMessageLoop() {
    if (!onUiThread()) return saverLoop.quitCode.load();
    while (!saverLoop.quitRequested.load()) {
        const int wait = fireDueTimers();
        if (saverLoop.quitRequested.load()) break;
        if (!waitForEvents(wait)) endRun();  // the connection is gone: nothing more can be shown
        drainWakePipe();
        callQueue.runPending();
        if (saverDisplay.ended.load()) dispatchOutsideClose();
    }
    saverLoop.loopEnded = true;
    abandonPending(true);
    return saverLoop.quitCode.load();
}

}  // namespace platform::wayland
