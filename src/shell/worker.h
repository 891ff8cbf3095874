// worker.h — the worker thread that runs the show, and the close protocol.
//
// The worker runs `processEntry`. Two flags tell the window procedure how a close ends:
// `processEnded` (0 while processEntry runs) and `closeAllowed` (1 when a close may go on
// to destroy the window).
//
// A close from outside while the show runs stops the worker at once, without the show's
// tear-down. The worker is never killed mid-instruction (it could hold the heap lock):
// it is stopped at its next wait point — a sleep, a synchronous send, a message box, a
// present, or the checkpoint at each frame boundary — and parked there for good. Every
// such point is bracketed by workerWaitBegin/workerWaitEnd; stopProcess returns once the
// worker is inside one. Calls from any other thread pass straight through. A worker
// stopped before its process began, or after it returned, holds no show state: its thread
// ends instead of parking.
//
// A worker that does not reach a wait point within 2 seconds of the close never will;
// the close then ends the whole process at once, with one line on standard error (on
// Windows also the debugger's output) and exit code stuckCloseExitCode, rather than leave
// the window procedure, and the show over the desktop, waiting for ever.
#pragma once

#include <atomic>

extern std::atomic<int> processEnded;
extern std::atomic<int> closeAllowed;

// The exit code of a program whose close could not stop its show (see above).
constexpr int stuckCloseExitCode = 3;

void resetWorkerState();
// closeAllowed = 1; unless processEntry is empty, starts the worker: it sleeps 10 ms, runs
// processEntry, stores the flags and sends the close.
void startWorker();
void stopProcess();       // user-interface thread: stop the worker at its next wait point
void requestClose();      // worker: end the run now (failed processor check)
// A close that comes before the worker has begun its process (in its first sleep): the
// window goes at once, and the worker parks instead of starting a process without a window.
void dropWorkerBeforeStart();

// Tests: called on the worker just before it begins its run, where a close from outside
// may come at any moment (null: none).
void setRunBeginProbe(void (*probe)());

bool workerStopped();     // a stop has been requested (tests and diagnostics)
bool workerThreadEnded(); // this run's worker thread has returned (tests and diagnostics)
// A wait point: workerWaitBegin hands the worker's record (opaque here; null on any other
// thread) to the workerWaitEnd of the same wait point. The worker leaves its wait through
// that record, not by looking itself up again: a run reset while its worker waited (tests
// run many shows in one process) has another current worker, and a stopped worker that no
// longer found its own record would go on running show code.
struct WorkerControl;
WorkerControl* workerWaitBegin();
void workerWaitEnd(WorkerControl* waiting);
void workerCheckpoint();  // a wait point of zero length: the frame boundary

// Being the worker is a property of the calling thread: its id, kept in the worker's
// record. A backend that runs the worker as a fiber on the user-interface thread (the web
// page has one thread) takes that property off the thread whenever the worker gives up
// control and gives it back when the worker goes on: the user-interface side's calls (a
// timer tick that presents) then pass straight through every wait point, as they do on a
// thread of its own, instead of changing the waiting worker's state. Nothing else calls
// these.
void* takeWorkerIdentity();               // the calling thread's, which is no worker afterwards
void giveWorkerIdentity(void* identity);  // what takeWorkerIdentity returned, or nullptr

// The core's own forms of the blocking platform calls, each a wait point on the worker.
void sleepMs(unsigned ms);
void sendCloseToMainWindow();

// Runs a blocking platform call (a message box, a shell open, the launcher send, the
// restart) as a wait point: a close from outside does not wait for it to return, and a
// worker that was stopped meanwhile never runs show code after it.
template <class Call>
auto atWaitPoint(Call&& call) {
    WorkerControl* const waiting = workerWaitBegin();
    auto result = call();
    workerWaitEnd(waiting);
    return result;
}
