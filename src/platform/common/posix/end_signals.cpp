// end_signals.cpp — the end signals of the savers, blocked everywhere and read from a signalfd.
#include "platform/common/posix/end_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace platform::common {

namespace {

int signalFd = -1;
std::atomic<bool> signalled{false};  // an end signal has been taken, never cleared

constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t endSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : endSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void installEndSignals() {
    const sigset_t set = endSignalSet();
    // A program started again by REPEAT begins with them blocked already, and one that
    // arrived in between is still pending: the signalfd reports it at the first poll.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (signalFd < 0) signalFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

int endSignalFd() { return signalFd; }

bool takeEndSignals() {
    if (signalFd < 0) return false;
    bool any = false;
    signalfd_siginfo info;
    while (read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    if (any) signalled.store(true);
    return any;
}

bool endSignalled() { return signalled.load(); }

bool restartAllowed(bool restartAsked) {
    if (!restartAsked || signalled.load()) return false;
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (const int signal : endSignals)
        if (sigismember(&pending, signal)) return false;
    return true;
}

}  // namespace platform::common
