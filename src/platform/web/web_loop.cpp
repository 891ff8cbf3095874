// web_loop.cpp — the message loop: the worker fiber runs until it waits, then the browser
// gets its turn, in which page events become window-procedure calls; sends, sleeps and the
// close.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/common/native_threads.h"
#include "platform/messages.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"
#include "platform/web/web_state.h"

namespace platform::web {

PageLoop pageLoop;

namespace {

// The longest the loop sleeps at once while nothing is due: a quit posted by an event is
// seen within it.
constexpr double idleTurnMs = 100;

}  // namespace

int runMessageLoop() {
    if (pageMode() == PageMode::Render) return renderModeLoop();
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
    if (pageMode() == PageMode::Render) return renderModeSend(window, message, w, l);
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
// The page's one thread: the worker fiber and the loop's side share its id, and the core
// tells them apart by the identity the fiber takes and gives back (web_fiber.h).
std::uint64_t currentThreadId() { return common::currentThreadId(); }
void endProcessAtOnce(int code, const std::string& line) { common::endProcessAtOnce(code, line); }

// Only the worker can wait: the user-interface side runs inside the browser's own turn.
void sleepMilliseconds(unsigned ms) {
    if (pageMode() == PageMode::Live)
        workerYield(ms);
    else
        renderModeSleep(ms);
}

bool takeRestartRequest() {
    const bool requested = pageLoop.restartRequested;
    pageLoop.restartRequested = false;
    return requested;
}

}  // namespace platform::web
