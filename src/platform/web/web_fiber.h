// web_fiber.h — the show's worker as a fiber on the page's one thread.
//
// The worker gets a stack of its own; switching between it and the message loop is done by
// Asyncify, which unwinds and rewinds the wasm call stack. The worker gives control back
// only at its wait points (workerYield); the loop resumes it when its wake time has come.
// A worker whose run has ended around it (the window was destroyed while it waited) is
// never resumed: it is discarded where it stands, without its tear-down, as a parked
// thread would be. A later run starts a new worker on the same stacks.
//
// The page's thread is both the worker's and the user-interface side's, so what the core
// keeps per thread to know the worker (shell/worker.h) must follow the fiber: the program
// installs the core's two calls, and resumeWorker gives the worker its identity for as
// long as it runs and takes it back when it yields. The user-interface side — a timer tick
// that draws the wait screen and presents, a key event — then never counts as the worker,
// whose wait state it would otherwise end under it (the worker parked for ever: a frozen tab).
#pragma once

namespace platform::web {

void setWorkerIdentityCalls(void* (*take)(), void (*give)(void*));

bool startWorkerFiber(void (*body)());  // the worker of the next run; false when one runs now
bool onWorkerFiber();                   // the calling code runs on the worker
bool workerRunnable();                  // started, neither finished nor discarded
double workerWakeTime();                // page clock (ms) at which the worker wants to go on
void resumeWorker();                    // loop: run the worker until it yields or ends
void discardWorker();                   // loop: the run is over; never resume the worker

// Worker: hand control to the loop, which gives the browser a turn and resumes the worker
// no sooner than `ms` from now. Elsewhere it returns at once.
void workerYield(double ms);
// Worker: the run has ended; go back to the loop for good.
[[noreturn]] void workerLeaveForGood();
double lastWorkerYield();               // page clock (ms) of the worker's last yield

double pageClock();                     // ms since the page began, fractional

}  // namespace platform::web
