// worker.cpp — the worker thread and the close protocol.
#include "shell/worker.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>

#include "platform/messages.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/errors.h"

std::atomic<int> processEnded{1};
std::atomic<int> closeAllowed{1};

namespace {

// A run's start: not decided yet, begun (its flags being stored), running, or dropped.
constexpr int startNotDecided = 0, startBeginning = 1, startRunning = 2, startDropped = 3;

// A worker's place: running show code, inside a wait point, or stopped for good (taken over
// by stopProcess, or stopped by itself at a wait point; it never runs show code again).
constexpr int stateRunning = 0, stateWaiting = 1, stateStopped = 2;

// How long a close waits for the worker to reach a wait point. A frame takes milliseconds
// even on a slow machine; a worker that has not come by then is held away from its wait
// points (a loop without one, a call that never returns), and waiting on would freeze the
// window procedure for ever with the show over the desktop.
constexpr auto stopLimit = std::chrono::seconds(2);
constexpr const char* stopLimitLine =
    "glimmerset: the show did not stop within 2 seconds of the close; the program ends without it";

}  // namespace

// One record per worker: a worker that is still returning from its last send must not
// touch the record of the next run's worker (tests and tools run many shows in a process).
struct WorkerControl {
    std::atomic<int> state{stateRunning};
    std::atomic<int> stopPending{0};
    // Whether the run begins, decided once by whichever side comes first: the worker
    // (NotDecided -> Beginning -> Running) or a close before the start (NotDecided -> Dropped).
    std::atomic<int> start{startNotDecided};
    // The thread that is this record's worker while it runs show code; 0 before it begins,
    // after it ends, and while a fiber's worker has given up control (takeWorkerIdentity).
    // The identity is the system's thread id, not thread-local storage: on Windows the C++
    // runtime's emulated thread-locals of a new thread were seen to read as unset while
    // another thread ended, and a worker that does not know itself marks no wait point.
    std::atomic<std::uint64_t> thread{0};
    std::atomic<bool> threadEnded{false};  // its thread has returned (it will never park)
    void (*entry)() = nullptr;  // processEntry when the worker was started
};

namespace {

// One record per run, never destroyed: a parked worker, or one still returning from its
// last send while the process exits, may look at its record at any time.
std::deque<WorkerControl>& workerRecords = *new std::deque<WorkerControl>();
std::atomic<WorkerControl*> currentWorker{nullptr};  // the worker of this run
// The record a starting thread takes as its own. A thread may begin well after startWorker
// returned (tests run many shows in one process, and thread start-up is slow on some
// systems): it must take the record made for it, never a later run's, or none.
std::atomic<WorkerControl*> startingWorker{nullptr};
std::atomic<void (*)()> runBeginProbe{nullptr};

// The calling thread's record if it is this run's worker. Only this run's worker runs show
// code; any other thread (the user-interface thread, a worker of an earlier run on its way
// out) passes straight through the wait points.
WorkerControl* ownRecord() {
    WorkerControl* c = currentWorker.load();
    if (c == nullptr) return nullptr;
    const std::uint64_t owner = c->thread.load();
    return owner != 0 && owner == platform::currentThreadId() ? c : nullptr;
}

// The worker's side of a wait point. False when it has been stopped: its state is then
// stateStopped, and it must run no show code from here on.
bool beginWait(WorkerControl& c) {
    c.state = stateWaiting;
    if (c.stopPending == 0) return true;
    c.state = stateStopped;
    return false;
}

bool endWait(WorkerControl& c) {
    int expected = stateWaiting;
    if (!c.state.compare_exchange_strong(expected, stateRunning)) return false;  // taken over
    if (c.stopPending == 0) return true;
    c.state = stateStopped;  // a stop that arrived while we were leaving
    return false;
}

// A worker stopped inside its process: its stack holds the show's state (and whatever the
// show's code meant to do next), so it may neither run on nor unwind. It stays here.
[[noreturn]] void parkForever() {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// The worker's whole life. Stopped before its process began or after it returned, the
// thread holds no show state and simply ends, so dropped runs leave no threads behind;
// stopped inside its process, it parks at the wait point (the public calls below).
void runWorker(WorkerControl& c) {
    if (!beginWait(c)) return;
    platform::sleepMilliseconds(10);
    if (!endWait(c)) return;
    if (!beginWait(c) || !endWait(c)) return;  // the window may have gone while we slept
    // A worker whose run was reset while it slept leaves the next run alone.
    if (currentWorker.load() != &c) return;
    // The start is one atomic change that a close before it can win instead; only the side
    // that wins touches the run's flags, so a close is never refused for a run that does
    // not begin, nor let through for one that does.
    if (auto* probe = runBeginProbe.load()) probe();
    int expected = startNotDecided;
    if (!c.start.compare_exchange_strong(expected, startBeginning)) {
        c.state = stateStopped;  // dropped: a close came first
        return;
    }
    processEnded = 0;
    closeAllowed = 0;
    c.start = startRunning;
    if (!beginWait(c) || !endWait(c)) return;
    c.entry();
    closeAllowed = 1;
    processEnded = 1;
    if (!beginWait(c)) return;
    platform::sendMessage(mainWindow, msg::Close, 0, 0);
    endWait(c);
}

void workerBody() {
    WorkerControl* c = startingWorker.exchange(nullptr);
    if (c == nullptr) return;  // its run was reset before the thread began
    c->thread = platform::currentThreadId();
    runWorker(*c);
    c->thread = 0;  // the id may go to another thread once this one has ended
    // Gone for good: a close that still comes for this worker has nothing to wait for.
    c->state = stateStopped;
    c->threadEnded = true;
}

}  // namespace

void resetWorkerState() {
    processEnded = 1;
    closeAllowed = 1;
    currentWorker = nullptr;  // a worker of an earlier run keeps its own record
    startingWorker = nullptr;  // a thread not started by now has no run left to serve
}

void setRunBeginProbe(void (*probe)()) { runBeginProbe = probe; }

void* takeWorkerIdentity() {
    WorkerControl* const c = ownRecord();
    if (c) c->thread = 0;
    return c;
}

void giveWorkerIdentity(void* identity) {
    if (auto* c = static_cast<WorkerControl*>(identity)) c->thread = platform::currentThreadId();
}

bool workerStopped() {
    const WorkerControl* c = currentWorker.load();
    return c && c->stopPending.load() != 0;
}

bool workerThreadEnded() {
    const WorkerControl* c = currentWorker.load();
    return c && c->threadEnded.load();
}

WorkerControl* workerWaitBegin() {
    WorkerControl* c = ownRecord();
    if (c && !beginWait(*c)) parkForever();
    return c;
}

void workerWaitEnd(WorkerControl* waiting) {
    if (waiting && !endWait(*waiting)) parkForever();
}

void workerCheckpoint() { workerWaitEnd(workerWaitBegin()); }

void sleepMs(unsigned ms) {
    WorkerControl* const waiting = workerWaitBegin();
    platform::sleepMilliseconds(ms);
    workerWaitEnd(waiting);
}

void sendCloseToMainWindow() {
    WorkerControl* const waiting = workerWaitBegin();
    platform::sendMessage(mainWindow, msg::Close, 0, 0);
    workerWaitEnd(waiting);
}

void startWorker() {
    closeAllowed = 1;
    if (!processEntry) return;
    WorkerControl* control = &workerRecords.emplace_back();
    control->entry = processEntry;
    currentWorker = control;
    startingWorker = control;
    // A thread the system will not start (in practice: no address space left for its
    // stack) leaves a window with no show in it for ever: out of memory, said so.
    if (!platform::startThread(workerBody)) reportOutOfMemory();
}

void stopProcess() {
    WorkerControl* c = currentWorker.load();
    if (!processEntry || !c) return;
    c->stopPending = 1;
    // The worker reaches a wait point within a frame; once it is there it belongs to us.
    const auto giveUp = std::chrono::steady_clock::now() + stopLimit;
    for (;;) {
        int state = c->state.load();
        if (state == stateStopped) break;
        if (state == stateWaiting && c->state.compare_exchange_strong(state, stateStopped)) break;
        // It is not coming. It cannot be ended on its own (it may hold the heap lock), and
        // without it the run cannot end cleanly: the process ends, and the system takes the
        // window, the screen and every lock with it.
        if (std::chrono::steady_clock::now() >= giveUp) platform::endProcessAtOnce(stuckCloseExitCode, stopLimitLine);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    closeAllowed = 1;
}

void dropWorkerBeforeStart() {
    WorkerControl* c = currentWorker.load();
    if (!c) return;
    int expected = startNotDecided;
    if (c->start.compare_exchange_strong(expected, startDropped)) {
        c->stopPending = 1;  // it ends at its next wait point and never begins the run
        return;
    }
    // The run began after the caller found none: once its flags are stored (two stores
    // away), stop it as a running one.
    while (c->start.load() == startBeginning) std::this_thread::yield();
    if (processEnded.load() == 0) stopProcess();
}

void requestClose() {
    closeAllowed = 1;
    processEnded = 1;
    sendCloseToMainWindow();
}
