// poll_loop.cpp — the savers' message loop: the connection's events, the end signals,
// window timers and calls from the worker, all waited for with one poll.
#include "platform/common/posix/poll_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/common/decision_log.h"
#include "platform/common/posix/end_signals.h"
#include "platform/common/posix/heartbeat.h"
#include "platform/messages.h"

namespace platform::common {

namespace {
constexpr int retryCloseMs = 50;
}  // namespace

bool PollLoop::attach(LoopConnection& connection, std::string& error) {
    connection_ = &connection;
    uiThread_ = std::this_thread::get_id();
    if (wakeRead_ >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot make the loop's wake-up pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = fds[0];
    wakeWrite_.store(fds[1]);
    return true;
}

bool PollLoop::adoptWindow(WindowHandle handle, WindowProcedure procedure) {
    procedure_ = procedure;
    handle_ = handle;
    if (callProcedure(msg::Create, 0, 0) != -1) return true;
    forgetWindow();
    return false;
}

std::intptr_t PollLoop::callProcedure(unsigned message, WParam w, LParam l) {
    const WindowHandle handle = handle_.load();
    if (handle == 0 || procedure_ == nullptr) return 0;
    return procedure_(handle, message, w, l);
}

std::intptr_t PollLoop::runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback) {
    if (onUiThread()) return body();
    return calls_.call(body, fallback, [this] { return loopEnded_.load() || handle_.load() == 0; },
                       [this] { wake(); });
}

int PollLoop::showCursor(bool show) {
    const int step = show ? 1 : -1;
    return cursorCount_.fetch_add(step) + step;
}

void PollLoop::wake() {
    const int fd = wakeWrite_.load();
    if (fd < 0) return;
    const int saved = errno;
    const char byte = 'w';
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    errno = saved;
}

void PollLoop::requestEnd() {
    if (!endRequested_.exchange(true)) wake();
}

bool PollLoop::restartAllowed() const { return common::restartAllowed(restart_.load()); }

void PollLoop::forgetWindow() {
    timers_.clear();
    handle_ = 0;
    procedure_ = nullptr;
    calls_.abandon(true);
}

void PollLoop::dispatchOutsideClose() {
    if (handle_.load() == 0) {
        // No window (yet, or any more): nothing to close, the loop simply ends.
        quitRequested_ = true;
        return;
    }
    calls_.abandon(true);
    callProcedure(msg::Close, 0, 0);
    if (!loopEnded_.load()) calls_.abandon(false);
}

void PollLoop::drainWakePipe() {
    char bytes[64];
    while (wakeRead_ >= 0 && read(wakeRead_, bytes, sizeof bytes) > 0) {
    }
}

// One wait for the connection, the wake-up pipe, an end signal or the next timer.
void PollLoop::waitForEvents(int waitMs) {
    bool ready = false;
    const int fd = connection_ != nullptr ? connection_->prepareWait(ready) : -1;
    if (connection_ != nullptr && fd < 0) {
        requestEnd();  // the connection is gone: nothing more can be shown
        return;
    }
    // A close the window procedure did not take yet is tried again soon, even when nothing
    // else comes: an end must never wait for some unrelated event.
    if (endRequested_.load() && hasWindow() && (waitMs < 0 || waitMs > retryCloseMs)) waitMs = retryCloseMs;
    const auto shorten = [&waitMs](int limitMs) {
        if (limitMs >= 0 && (waitMs < 0 || waitMs > limitMs)) waitMs = limitMs;
    };
    shorten(connection_ != nullptr ? connection_->longestWaitMs() : -1);
    constexpr int fixedFds = 3;
    pollfd fds[fixedFds + maxSources] = {{fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}, {endSignalFd(), POLLIN, 0}};
    int sourceLimitMs[maxSources];
    for (int i = 0; i < maxSources; ++i) {
        short events = 0;
        sourceLimitMs[i] = -1;
        const int sourceFd = sources_[i] != nullptr ? sources_[i]->prepareWait(events, sourceLimitMs[i]) : -1;
        fds[fixedFds + i] = {sourceFd, events, 0};
        shorten(sourceLimitMs[i]);
    }
    const int count = poll(fds, fixedFds + maxSources, ready ? 0 : waitMs);  // a negative fd is left out
    const bool readable = ready || (count > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0);
    if (connection_ != nullptr && !connection_->finishWait(readable)) requestEnd();
    for (int i = 0; i < maxSources; ++i) {
        // A source's finishWait may remove it (a bus that went): each is looked up again.
        LoopSource* const source = sources_[i];
        if (source != nullptr && (fds[fixedFds + i].fd >= 0 || sourceLimitMs[i] >= 0))
            source->finishWait(count > 0 ? fds[fixedFds + i].revents : 0);
    }
}

bool PollLoop::addSource(LoopSource* source) {
    LoopSource** free = nullptr;
    for (LoopSource*& slot : sources_) {
        if (slot == source) return true;
        if (slot == nullptr && free == nullptr) free = &slot;
    }
    if (free == nullptr || source == nullptr) return false;
    *free = source;
    return true;
}

void PollLoop::removeSource(LoopSource* source) {
    for (LoopSource*& slot : sources_)
        if (slot == source) slot = nullptr;
}

int PollLoop::beatIfDue(int waitMs) {
    if (heartbeatFd_ < 0) return waitMs;
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextBeat_) {
        sendHeartbeat(heartbeatFd_);
        nextBeat_ = now + std::chrono::milliseconds(heartbeatMs);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextBeat_ - now).count() + 1;
    return waitMs >= 0 && waitMs < left ? waitMs : static_cast<int>(left);
}

int PollLoop::runMessageLoop() {
    if (!onUiThread()) return quitCode_.load();
    while (!quitRequested_.load()) {
        const int wait = timers_.fireDue([this](unsigned id) { callProcedure(msg::Timer, id, 0); });
        if (quitRequested_.load()) break;
        waitForEvents(beatIfDue(wait));
        drainWakePipe();
        if (takeEndSignals()) {
            logDecision("the saver ends: an end signal (SIGTERM, SIGINT or SIGHUP)");
            requestEnd();  // the same clean end as any other
        }
        calls_.runPending();
        if (endRequested_.load()) dispatchOutsideClose();
    }
    loopEnded_ = true;
    calls_.abandon(true);
    return quitCode_.load();
}

void PollLoop::postQuit(int code) {
    quitCode_ = code;
    quitRequested_ = true;
    wake();
}

std::intptr_t PollLoop::sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!isOurWindow(window)) return 0;
    return runOnUiThread([this, message, w, l] { return callProcedure(message, w, l); }, 0);
}

std::intptr_t PollLoop::defaultWindowProcedure(WindowHandle window, unsigned message, WParam, LParam) {
    if (!isOurWindow(window) || message != msg::Close) return 0;
    // Letting go of the window: the hack's belongs to the daemon, the saver's surfaces are
    // taken down by the loop's end.
    return runOnUiThread([this] {
        callProcedure(msg::Destroy, 0, 0);
        forgetWindow();
        return std::intptr_t(0);
    }, 0);
}

bool PollLoop::setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!isOurWindow(window) || loopEnded_.load()) return false;
    timers_.set(id, periodMs);
    wake();  // the loop's wait may have to be shorter now
    return true;
}

bool PollLoop::killTimer(WindowHandle window, unsigned id) { return isOurWindow(window) && timers_.kill(id); }

}  // namespace platform::common
