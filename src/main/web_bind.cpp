// web_bind.cpp — the platform functions of the web program: the page's own backend for the
// live show, or the headless backend for the page's render mode. Either way the worker is
// a fiber of the page, so starting it, the loop, the sends and the sleeps always go through
// the web backend, which hands them on in render mode to the hand-over below: the headless
// backend's sleeps and sends, done on the loop's side of the fiber.
#include <emscripten.h>

#include <cstdint>
#include <string_view>

#include "platform/headless/headless_backend.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"

namespace platform {

namespace web {
namespace {
PageMode selectedMode = PageMode::Live;
}  // namespace
void selectPageMode(PageMode mode) { selectedMode = mode; }
PageMode pageMode() { return selectedMode; }

namespace {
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
    web::workerYield(0);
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
    if (!headless::windowExists()) web::discardWorker();
}

// The worker yields to hand something over, or to let the page show its progress.
int runRenderLoop() {
    while (web::workerRunnable()) {
        web::resumeWorker();
        if (renderHandOver.kind != RenderHandOver::Kind::None) {
            doRenderHandOver();
            continue;
        }
        if (web::workerRunnable()) emscripten_sleep(0);
    }
    // The run's close has destroyed the headless window and posted its quit: its loop
    // returns the code at once. A worker that ended any other way leaves no window to wait on.
    return headless::windowExists() ? 0 : headless::runMessageLoop();
}

}  // namespace

int renderModeLoop() { return runRenderLoop(); }

std::intptr_t renderModeSend(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!onWorkerFiber()) return headless::sendMessage(window, message, w, l);
    RenderHandOver send;
    send.kind = RenderHandOver::Kind::Send;
    send.window = window;
    send.message = message;
    send.w = w;
    send.l = l;
    return handToRenderLoop(send);
}

void renderModeSleep(unsigned ms) {
    if (onWorkerFiber()) {
        RenderHandOver sleep;
        sleep.kind = RenderHandOver::Kind::Sleep;
        sleep.ms = ms;
        handToRenderLoop(sleep);
    } else {
        headless::sleepMilliseconds(ms);
    }
}
}  // namespace web

namespace {
constexpr bool runsTheFiber(std::string_view name) {
    return name == "startThread" || name == "runMessageLoop" || name == "sendMessage" ||
           name == "sleepMilliseconds";
}
}  // namespace

#define PLATFORM_FN(result, name, params, args)                                          \
    result name params {                                                                 \
        if (!runsTheFiber(#name) && web::pageMode() == web::PageMode::Render)            \
            return headless::name args;                                                  \
        return web::name args;                                                           \
    }
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

}  // namespace platform
