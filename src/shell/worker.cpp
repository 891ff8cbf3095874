// worker.cpp — the worker thread and the close protocol.
#include "shell/worker.h"

#include <chrono>
#include <deque>
#include <thread>

#include "platform/platform.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/messages.h"

std::atomic<int> processEnded{1};
std::atomic<int> closeAllowed{1};

namespace {

// A run's start: not decided yet, begun (its flags being stored), running, or dropped.
constexpr int startNotDecided = 0, startBeginning = 1, startRunning = 2, startDropped = 3;

// One record per worker: a worker that is still returning from its last send must not
// touch the record of the next run's worker (tests and tools run many shows in a process).
struct WorkerControl {
    // 0: the worker runs show code. 1: it is inside a wait point. 2: it has been taken
    // over by stopProcess and must never run show code again.
    std::atomic<int> state{0};
    std::atomic<int> stopPending{0};
    // Whether the run begins, decided once by whichever side comes first: the worker
    // (NotDecided -> Beginning -> Running) or a close before the start (NotDecided -> Dropped).
    std::atomic<int> start{startNotDecided};
    void (*entry)() = nullptr;  // processEntry when the worker was started
};

// One record per run, never destroyed: a parked worker, or one still returning from its
// last send while the process exits, may look at its record at any time.
std::deque<WorkerControl>& workerRecords = *new std::deque<WorkerControl>();
std::atomic<WorkerControl*> currentWorker{nullptr};  // the worker of this run
// The record a starting thread takes as its own. A thread may begin well after startWorker
// returned (tests run many shows in one process, and thread start-up is slow on some
// systems): it must take the record made for it, never a later run's, or none.
std::atomic<WorkerControl*> startingWorker{nullptr};
thread_local WorkerControl* ownControl = nullptr;    // set on a worker thread only
std::atomic<void (*)()> runBeginProbe{nullptr};

[[noreturn]] void parkForever() {
    ownControl->state = 2;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void resetWorkerState() {
    processEnded = 1;
    closeAllowed = 1;
    currentWorker = nullptr;  // a worker of an earlier run keeps its own record
    startingWorker = nullptr;  // a thread not started by now has no run left to serve
}

void setRunBeginProbe(void (*probe)()) { runBeginProbe = probe; }

bool onWorkerThread() { return ownControl != nullptr; }

void* takeWorkerIdentity() {
    WorkerControl* const c = ownControl;
    ownControl = nullptr;
    return c;
}

void giveWorkerIdentity(void* identity) { ownControl = static_cast<WorkerControl*>(identity); }

bool workerStopped() {
    const WorkerControl* c = currentWorker.load();
    return c && c->stopPending.load() != 0;
}

void workerWaitBegin() {
    WorkerControl* c = ownControl;
    if (!c) return;
    c->state = 1;
    if (c->stopPending) parkForever();
}

void workerWaitEnd() {
    WorkerControl* c = ownControl;
    if (!c) return;
    int expected = 1;
    if (!c->state.compare_exchange_strong(expected, 0)) parkForever();
    // A stop that arrived while we were leaving: go back to waiting so that stopProcess
    // can take the worker over, then stay there.
    if (c->stopPending) {
        c->state = 1;
        parkForever();
    }
}

void workerCheckpoint() {
    workerWaitBegin();
    workerWaitEnd();
}

void sleepMs(unsigned ms) {
    workerWaitBegin();
    platform::sleepMilliseconds(ms);
    workerWaitEnd();
}

void sendCloseToMainWindow() {
    workerWaitBegin();
    platform::sendMessage(mainWindow, msg::Close, 0, 0);
    workerWaitEnd();
}

static void workerBody() {
    ownControl = startingWorker.exchange(nullptr);
    if (ownControl == nullptr) return;  // its run was reset before the thread began
    threadMain();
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

void threadMain() {
    sleepMs(10);
    workerCheckpoint();  // the window may have gone while we slept
    // A worker whose run was reset while it slept leaves the next run alone.
    if (ownControl != nullptr && currentWorker.load() != ownControl) return;
    // The start is one atomic change that a close before it can win instead; only the side
    // that wins touches the run's flags, so a close is never refused for a run that does
    // not begin, nor let through for one that does.
    if (auto* probe = runBeginProbe.load()) probe();
    int expected = startNotDecided;
    if (ownControl && !ownControl->start.compare_exchange_strong(expected, startBeginning)) parkForever();
    processEnded = 0;
    closeAllowed = 0;
    if (ownControl) ownControl->start = startRunning;
    workerCheckpoint();
    (ownControl != nullptr ? ownControl->entry : processEntry)();
    closeAllowed = 1;
    processEnded = 1;
    sendCloseToMainWindow();
}

void stopProcess() {
    WorkerControl* c = currentWorker.load();
    if (!processEntry || !c) return;
    c->stopPending = 1;
    // The worker reaches a wait point within a frame; once it is there it belongs to us.
    for (;;) {
        int state = c->state.load();
        if (state == 2) break;
        if (state == 1 && c->state.compare_exchange_strong(state, 2)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    closeAllowed = 1;
}

void dropWorkerBeforeStart() {
    WorkerControl* c = currentWorker.load();
    if (!c) return;
    int expected = startNotDecided;
    if (c->start.compare_exchange_strong(expected, startDropped)) {
        c->stopPending = 1;  // it parks at its next wait point and never begins the run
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
