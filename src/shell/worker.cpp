// worker.cpp — the worker thread and the close protocol.
#include "shell/worker.h"

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "shell/app.h"
#include "shell/messages.h"

std::atomic<int> processEnded{1};
std::atomic<int> closeAllowed{1};

namespace {

// 0: the worker runs show code. 1: it is inside a wait point. 2: it has been taken over
// by stopProcess and must never run show code again.
std::atomic<int> workerState{0};
std::atomic<int> stopPending{0};
thread_local bool isWorker = false;

[[noreturn]] void parkForever() {
    workerState = 2;
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void resetWorkerState() {
    processEnded = 1;
    closeAllowed = 1;
    workerState = 0;
    stopPending = 0;
}

bool onWorkerThread() { return isWorker; }
bool workerStopped() { return stopPending.load() != 0; }

void workerWaitBegin() {
    if (!isWorker) return;
    workerState = 1;
    if (stopPending) parkForever();
}

void workerWaitEnd() {
    if (!isWorker) return;
    int expected = 1;
    if (!workerState.compare_exchange_strong(expected, 0)) parkForever();
    // A stop that arrived while we were leaving: go back to waiting so that stopProcess
    // can take the worker over, then stay there.
    if (stopPending) {
        workerState = 1;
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
    isWorker = true;
    threadMain();
}

void startWorker() {
    closeAllowed = 1;
    if (!processEntry) return;
    workerState = 0;
    stopPending = 0;
    platform::startThread(workerBody);
}

void threadMain() {
    sleepMs(10);
    processEnded = 0;
    closeAllowed = 0;
    processEntry();
    closeAllowed = 1;
    processEnded = 1;
    sendCloseToMainWindow();
}

void stopProcess() {
    if (!processEntry) return;
    stopPending = 1;
    // The worker reaches a wait point within a frame; once it is there it belongs to us.
    for (;;) {
        int state = workerState.load();
        if (state == 2) break;
        if (state == 1 && workerState.compare_exchange_strong(state, 2)) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    closeAllowed = 1;
}

void requestClose() {
    closeAllowed = 1;
    processEnded = 1;
    sendCloseToMainWindow();
}
