// end_signals.cpp — the wake-up pipe and the end signals of the savers.
#include "platform/common/posix/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace platform::common {

namespace {

int wakeRead = -1;
std::atomic<int> wakeWrite{-1};
std::atomic<bool> signalled{false};  // set by an end signal, never cleared

constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onEndSignal(int) {
    signalled.store(true);
    writeWake('s');
}

void setEndSignalsBlocked(bool blocked) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endSignals) sigaddset(&set, signal);
    sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace

void installEndSignals() {
    int fds[2];
    if (wakeRead < 0 && pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite.store(fds[1]);
    }
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals) sigaction(signal, &action, nullptr);
    // A program started again by REPEAT inherits the blocked signals of restartAllowed,
    // and one that arrived in between is still pending: it is delivered here.
    setEndSignalsBlocked(false);
}

int wakeReadFd() { return wakeRead; }

void writeWake(char byte) {
    const int fd = wakeWrite.load();
    if (fd < 0) return;
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
    errno = saved;
}

bool endSignalled() { return signalled.load(); }

bool restartAllowed(bool restartAsked) {
    setEndSignalsBlocked(true);
    if (restartAsked && !signalled.load()) return true;
    setEndSignalsBlocked(false);
    return false;
}

}  // namespace platform::common
