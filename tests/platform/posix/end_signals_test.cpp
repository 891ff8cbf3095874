// The savers' end signals: taken only by the loop, and never lost to a restart.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/common/posix/end_signals.h"

namespace common = platform::common;

namespace {

bool pendingForTheProcess(int signal) {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

// In a program of its own (the death test's child starts as one thread, as the savers do):
// a worker runs beside the loop's thread, a REPEAT has been allowed, and then SIGTERM
// comes. No thread may take it: it must stay pending for the program that REPEAT starts,
// and the loop must still read it. Exit codes name the step that failed.
[[noreturn]] void restartThenSignal() {
    common::installEndSignals();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    if (!common::restartAllowed(true)) _exit(3);
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time for any thread to take it
    if (!pendingForTheProcess(SIGTERM)) _exit(4);
    if (common::restartAllowed(true)) _exit(5);  // a pending end signal refuses the restart
    if (!common::takeEndSignals() || !common::endSignalled()) _exit(6);
    if (common::restartAllowed(true) || common::restartAllowed(false)) _exit(7);
    stop = true;
    worker.join();
    _exit(0);
}

}  // namespace

TEST(EndSignalsTest, NoThreadTakesAnEndSignalBehindTheLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(restartThenSignal(), ::testing::ExitedWithCode(0), "");
}
