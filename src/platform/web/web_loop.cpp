// web_loop.cpp — the message loop: the worker fiber runs until it waits, then the browser
// gets its turn, in which page events become window-procedure calls; sends and the close.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/headless/headless_backend.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"
#include "platform/web/web_state.h"
#include "shell/messages.h"

namespace platform::web {

PageLoop pageLoop;

namespace {

// The longest the loop sleeps at once while nothing is due: a quit posted by an event is
// seen within it.
constexpr double idleTurnMs = 100;

// The page's render mode: the headless backend on the worker fiber. The worker yields
// only to let the page show its progress.
int runRenderLoop() {
    while (workerRunnable()) {
        resumeWorker();
        if (workerRunnable()) emscripten_sleep(0);
    }
    // The run's close has destroyed the headless window and posted its quit: its loop
    // returns the code at once. A worker that ended any other way leaves no window to wait on.
    return headless::windowExists() ? 0 : headless::runMessageLoop();
}

}  // namespace

int runMessageLoop() {
    if (pageMode() == PageMode::Render) return runRenderLoop();
    bool turnGiven = true;
    while (!pageLoop.quitRequested) {
        if (workerRunnable() && turnGiven && pageClock() >= workerWakeTime()) {
            resumeWorker();
            turnGiven = false;  // whatever the worker asked for, the browser gets a turn now
            continue;
        }
        const double wait = workerRunnable() ? workerWakeTime() - pageClock() : idleTurnMs;
        emscripten_sleep(static_cast<unsigned>(std::ceil(std::clamp(wait, 0.0, idleTurnMs))));
        turnGiven = true;
    }
    // A worker still waiting is discarded where it stands, as a parked thread would be.
    if (workerRunnable()) discardWorker();
    destroyPageWindow(false);
    return pageLoop.quitCode;
}

void postQuit(int code) {
    pageLoop.quitCode = code;
    pageLoop.quitRequested = true;
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (pageMode() == PageMode::Render) {
        const std::intptr_t result = headless::sendMessage(window, message, w, l);
        // The worker's own close ended the run: nothing of the show may run after it.
        if (onWorkerFiber() && !headless::windowExists()) workerLeaveForGood();
        return result;
    }
    if (!isOurWindow(window)) return 0;
    // Both sides share the page's thread, so the procedure runs here and now, as it would
    // on the user-interface thread while the sender waits.
    const std::intptr_t result = callProcedure(message, w, l);
    if (onWorkerFiber() && pageLoop.quitRequested) workerLeaveForGood();
    return result;
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam, LParam) {
    if (!isOurWindow(window)) return 0;
    if (message == msg::Close) destroyPageWindow(true);
    return 0;
}

bool startThread(void (*body)()) { return startWorkerFiber(body); }

bool takeRestartRequest() {
    const bool requested = pageLoop.restartRequested;
    pageLoop.restartRequested = false;
    return requested;
}

}  // namespace platform::web
