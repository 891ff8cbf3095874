// power_watch.cpp — the two ways the power bus is run: as one more source of a saver's
// poll loop, its reports sent to the loop's window; and on a thread of its own, for a
// window whose event loop is not ours to poll (the SDL desktop window): one poll over the
// bus and a stop pipe.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/common/posix/power_bus.h"

#include "platform/messages.h"

namespace platform::common {

namespace {

struct LoopWatch {
    PowerBus bus;
    PollLoop* loop = nullptr;
};
LoopWatch loopWatch;

void sendToLoopWindow(unsigned bits) {
    if (loopWatch.loop != nullptr) loopWatch.loop->callProcedure(msg::PowerChanged, bits, 0);
}

struct PowerWatchThread {
    PowerBus bus;
    std::thread thread;
    int stopRead = -1, stopWrite = -1;
};
PowerWatchThread watch;

void watchUntilStopped() {
    for (;;) {
        short events = 0;
        int waitMs = -1;
        const int fd = watch.bus.prepareWait(events, waitMs);
        if (fd < 0) return;  // the bus went: mains power was reported, nothing more will come
        pollfd fds[2] = {{fd, events, 0}, {watch.stopRead, POLLIN, 0}};
        const int count = poll(fds, 2, waitMs);
        if (count > 0 && (fds[1].revents & POLLIN) != 0) return;
        watch.bus.finishWait(count > 0 ? fds[0].revents : 0);
    }
}

}  // namespace

void watchPowerInLoop(PollLoop& loop) {
    loopWatch.loop = &loop;
    if (loopWatch.bus.open(sendToLoopWindow)) loop.addSource(&loopWatch.bus);
}

void unwatchPowerInLoop() {
    if (loopWatch.loop == nullptr) return;
    loopWatch.loop->removeSource(&loopWatch.bus);
    loopWatch.bus.close();
    loopWatch.loop = nullptr;
}

bool startPowerWatchThread(PowerBus::Report report) {
    if (watch.thread.joinable()) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    if (!watch.bus.open(report)) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    watch.stopRead = fds[0];
    watch.stopWrite = fds[1];
    watch.thread = std::thread(watchUntilStopped);
    return true;
}

void stopPowerWatchThread() {
    if (!watch.thread.joinable()) return;
    const char byte = 's';
    [[maybe_unused]] const ssize_t n = write(watch.stopWrite, &byte, 1);
    watch.thread.join();
    watch.bus.close();
    close(watch.stopRead);
    close(watch.stopWrite);
    watch.stopRead = watch.stopWrite = -1;
}

}  // namespace platform::common
