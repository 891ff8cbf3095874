// web_fiber.cpp — the worker fiber and the switches between it and the message loop.
#include "platform/web/web_fiber.h"

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <cstdlib>

namespace platform::web {

namespace {

// The worker's C stack is as deep as a thread's would need; the Asyncify stack only holds
// the locals of the calls that are unwound at a wait point.
constexpr std::size_t workerStackBytes = 8u << 20;
constexpr std::size_t unwindStackBytes = 256u << 10;

struct WorkerFiber {
    emscripten_fiber_t loop{};         // the message loop's side (the page's own stack)
    emscripten_fiber_t worker{};
    void* cStack = nullptr;            // allocated once, reused by every run's worker
    void* workerUnwindStack = nullptr;
    void* loopUnwindStack = nullptr;
    void (*body)() = nullptr;
    bool started = false, onWorker = false, finished = false, discarded = false;
    double wakeAt = 0, lastYield = 0;
    void* identity = nullptr;          // the core's worker identity while the loop runs
};
WorkerFiber fiber;

struct IdentityCalls {
    void* (*take)() = nullptr;
    void (*give)(void*) = nullptr;
};
IdentityCalls identityCalls;

void fiberEntry(void*) {
    fiber.body();
    fiber.finished = true;
    workerLeaveForGood();
}

bool allocateStacks() {
    if (!fiber.cStack) fiber.cStack = std::malloc(workerStackBytes);
    if (!fiber.workerUnwindStack) fiber.workerUnwindStack = std::malloc(unwindStackBytes);
    if (!fiber.loopUnwindStack) fiber.loopUnwindStack = std::malloc(unwindStackBytes);
    return fiber.cStack && fiber.workerUnwindStack && fiber.loopUnwindStack;
}

}  // namespace

double pageClock() { return emscripten_get_now(); }

bool startWorkerFiber(void (*body)()) {
    if (!body || workerRunnable() || !allocateStacks()) return false;
    emscripten_fiber_init_from_current_context(&fiber.loop, fiber.loopUnwindStack, unwindStackBytes);
    emscripten_fiber_init(&fiber.worker, fiberEntry, nullptr, fiber.cStack, workerStackBytes,
                          fiber.workerUnwindStack, unwindStackBytes);
    fiber.body = body;
    fiber.started = true;
    fiber.finished = fiber.discarded = false;
    fiber.wakeAt = fiber.lastYield = pageClock();
    fiber.identity = nullptr;  // the new worker takes its own when it begins
    return true;
}

void setWorkerIdentityCalls(void* (*take)(), void (*give)(void*)) { identityCalls = IdentityCalls{take, give}; }

bool onWorkerFiber() { return fiber.onWorker; }
bool workerRunnable() { return fiber.started && !fiber.finished && !fiber.discarded; }
double workerWakeTime() { return fiber.wakeAt; }
double lastWorkerYield() { return fiber.lastYield; }

void resumeWorker() {
    if (!workerRunnable() || fiber.onWorker) return;
    fiber.onWorker = true;
    if (identityCalls.give) identityCalls.give(fiber.identity);
    emscripten_fiber_swap(&fiber.loop, &fiber.worker);
    // The worker yielded or is gone: from here on the thread is the user-interface side.
    fiber.identity = identityCalls.take ? identityCalls.take() : nullptr;
    fiber.onWorker = false;
}

void discardWorker() { fiber.discarded = true; }

void workerYield(double ms) {
    if (!fiber.onWorker) return;
    fiber.wakeAt = pageClock() + (ms > 0 ? ms : 0);
    fiber.onWorker = false;
    emscripten_fiber_swap(&fiber.worker, &fiber.loop);
    fiber.onWorker = true;
    fiber.lastYield = pageClock();
}

void workerLeaveForGood() {
    fiber.discarded = true;
    fiber.onWorker = false;
    emscripten_fiber_swap(&fiber.worker, &fiber.loop);
    std::abort();  // never resumed
}

}  // namespace platform::web
