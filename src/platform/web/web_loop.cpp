// web_loop.cpp — the message loop: the worker fiber runs until it waits, then the browser
// gets its turn, in which page events become window-procedure calls; sends, sleeps and the
// close.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/headless/headless_backend.h"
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

// The page's render mode: the headless backend, whose user-interface side is the loop's side
// of the worker fiber. What the worker asks of that side — a sleep, in which the virtual
// clock fires the timers due (the wait screen's ticks draw and present), or a send — is
// handed over: the worker yields, the loop does it, and the worker goes on, as the worker
// thread of the Linux renderer hands it to the thread of the headless loop. Done on the
// worker's own stack it would run inside the worker's wait point, as the worker.
struct RenderHandOver {
    enum class Kind { None, Sleep, Send };
    Kind kind = Kind::None;
    unsigned ms = 0;
    WindowHandle window = 0;
    unsigned message = 0;
    WParam w = 0;
    LParam l = 0;
    std::intptr_t result = 0;
};
RenderHandOver renderHandOver;

// Worker: hands `request` to the loop and returns once the loop has done it.
std::intptr_t handToRenderLoop(const RenderHandOver& request) {
    renderHandOver = request;
    workerYield(0);
    const std::intptr_t result = renderHandOver.result;
    renderHandOver = RenderHandOver{};
    return result;
}

void doRenderHandOver() {
    RenderHandOver& r = renderHandOver;
    if (r.kind == RenderHandOver::Kind::Sleep) headless::sleepMilliseconds(r.ms);
    else r.result = headless::sendMessage(r.window, r.message, r.w, r.l);
    r.kind = RenderHandOver::Kind::None;
    // The worker's own close ended the run: nothing of the show may run after it.
    if (!headless::windowExists()) discardWorker();
}

// The worker yields to hand something over, or to let the page show its progress.
int runRenderLoop() {
    while (workerRunnable()) {
        resumeWorker();
        if (renderHandOver.kind != RenderHandOver::Kind::None) {
            doRenderHandOver();
            continue;
        }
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
        if (!onWorkerFiber()) return headless::sendMessage(window, message, w, l);
        RenderHandOver send;
        send.kind = RenderHandOver::Kind::Send;
        send.window = window;
        send.message = message;
        send.w = w;
        send.l = l;
        return handToRenderLoop(send);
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
// The page's one thread: the worker fiber and the loop's side share its id, and the core
// tells them apart by the identity the fiber takes and gives back (web_fiber.h).
std::uint64_t currentThreadId() { return headless::currentThreadId(); }
void endProcessAtOnce(int code, const std::string& line) { headless::endProcessAtOnce(code, line); }

// Only the worker can wait: the user-interface side runs inside the browser's own turn.
void sleepMilliseconds(unsigned ms) {
    if (pageMode() == PageMode::Live) {
        workerYield(ms);
    } else if (onWorkerFiber()) {
        RenderHandOver sleep;
        sleep.kind = RenderHandOver::Kind::Sleep;
        sleep.ms = ms;
        handToRenderLoop(sleep);
    } else {
        headless::sleepMilliseconds(ms);
    }
}

bool takeRestartRequest() {
    const bool requested = pageLoop.restartRequested;
    pageLoop.restartRequested = false;
    return requested;
}

}  // namespace platform::web
