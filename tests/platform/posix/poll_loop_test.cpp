// The savers' one poll loop, with a connection of the test's own (a pipe): every reason
// to end becomes one close from outside, calls from another thread are never left waiting,
// a loop without its wake-up pipe says so, a loop with nothing to do still beats, a second
// source is heard by its descriptor and by its time, and an end signal ends the program
// even when the show cannot be stopped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/common/posix/end_signals.h"
#include "platform/common/posix/heartbeat.h"
#include "platform/common/posix/poll_loop.h"
#include "platform/messages.h"
#include "shell/app.h"
#include "shell/worker.h"

namespace common = platform::common;

namespace {

// A connection whose events are bytes in a pipe: 'c' asks for a close from the window's
// side (the window destroyed), 'x' loses the connection.
class PipeConnection final : public common::LoopConnection {
public:
    PipeConnection() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~PipeConnection() override {
        close(read_);
        close(write_);
    }
    void send(char byte) const { [[maybe_unused]] const ssize_t n = write(write_, &byte, 1); }
    int prepareWait(bool& ready) override {
        ready = false;
        return lost_ ? -1 : read_;
    }
    bool finishWait(bool readable) override {
        char byte;
        while (readable && read(read_, &byte, 1) == 1) {
            if (byte == 'x') lost_ = true;
            if (byte == 'c' && loop != nullptr) loop->requestEnd();
        }
        return !lost_;
    }
    common::PollLoop* loop = nullptr;

private:
    int read_ = -1, write_ = -1;
    bool lost_ = false;
};

common::PollLoop* current = nullptr;
std::atomic<int> closes{0};
std::atomic<int> ticks{0};

// The show's window procedure, as far as the loop sees it: a close goes through to the
// default procedure, whose destruction ends the loop.
std::intptr_t procedure(platform::WindowHandle window, unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
    case msg::Close:
        ++closes;
        return current->defaultWindowProcedure(window, message, w, l);
    case msg::Destroy:
        current->postQuit(0);
        return 0;
    case msg::Timer:
        ++ticks;
        return 0;
    default:
        return 0;
    }
}

struct LoopRun {
    PipeConnection connection;
    common::PollLoop loop;
    LoopRun() {
        current = &loop;
        connection.loop = &loop;
        closes = 0;
        ticks = 0;
        std::string error;
        attached = loop.attach(connection, error);
    }
    bool attached = false;
};

}  // namespace

TEST(PollLoopTest, EveryReasonToEndIsOneCloseFromOutside) {
    struct Case {
        const char* what;
        void (*end)(LoopRun&);
    };
    const Case cases[] = {
        {"the window went away", [](LoopRun& run) { run.connection.send('c'); }},
        {"the connection was lost", [](LoopRun& run) { run.connection.send('x'); }},
        {"the saver asked for the end", [](LoopRun& run) { run.loop.requestEnd(); }},
    };
    for (const Case& c : cases) {
        LoopRun run;
        ASSERT_TRUE(run.loop.adoptWindow(7, procedure)) << c.what;
        EXPECT_TRUE(run.loop.setTimer(7, 1, 10));
        std::thread outside([&] {
            while (ticks.load() < 2) std::this_thread::yield();  // the loop is running
            c.end(run);
        });
        EXPECT_EQ(run.loop.runMessageLoop(), 0) << c.what;
        outside.join();
        EXPECT_EQ(closes.load(), 1) << c.what;
        EXPECT_FALSE(run.loop.hasWindow()) << c.what;
    }
}

TEST(PollLoopTest, AWakeUpPipeThatCannotBeMadeIsAnErrorWithItsReason) {
    // Made before the limit: the sanitizers' own checks of an object need a descriptor.
    PipeConnection connection;
    common::PollLoop loop;
    std::string error;
    // No descriptor to spare: the lowest free one is the limit.
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    close(lowest);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool attached = loop.attach(connection, error);
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(attached);
    EXPECT_NE(error.find("wake-up pipe"), std::string::npos) << error;
    EXPECT_NE(error.find("Too many open files"), std::string::npos) << error;
    // Once descriptors are there again, the same loop can be attached.
    EXPECT_TRUE(loop.attach(connection, error)) << error;
}

TEST(PollLoopTest, ALoopWithNothingToDoStillBeats) {
    int beats[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, beats), 0);
    LoopRun run;
    ASSERT_TRUE(run.attached);
    ASSERT_TRUE(run.loop.adoptWindow(7, procedure));
    run.loop.setHeartbeat(beats[1]);
    // No timer, no event: the loop would sleep in its poll for good, unless the beat
    // bounds its wait. Two beats, each waited for at most a few seconds (a hang's bound).
    std::atomic<int> received{0};
    std::thread watcher([&] {
        for (int i = 0; i < 2; ++i) {
            pollfd p{beats[0], POLLIN, 0};
            if (poll(&p, 1, 5000) != 1) break;
            char beat;
            if (recv(beats[0], &beat, 1, 0) == 1) ++received;
        }
        run.loop.requestEnd();
    });
    EXPECT_EQ(run.loop.runMessageLoop(), 0);
    watcher.join();
    EXPECT_EQ(received.load(), 2);
    close(beats[0]);
    close(beats[1]);
}

// A source beside the connection (a session bus): a loop with no timer and no event
// still hears it, when its descriptor becomes readable and when the wait it asked for is
// over, in the second place as in the first (the first holds a source that waits for
// nothing), and no third source is taken. The test ends the loop itself after a few seconds, should the source never be
// heard (a hang's bound).
TEST(PollLoopTest, TheSecondSourceIsHeardByItsDescriptorAndByItsTime) {
    class Source final : public common::LoopSource {
    public:
        int fd = -1, longestMs = -1;
        common::PollLoop* loop = nullptr;
        std::atomic<bool>* givenUp = nullptr;  // the test's own end came first
        std::atomic<bool> heard{false};
        int prepareWait(short& events, int& limitMs) override {
            events = POLLIN;
            limitMs = longestMs;
            return fd;
        }
        void finishWait(short revents) override {
            const bool byDescriptor = fd >= 0 && (revents & POLLIN) != 0;
            const bool byTime = fd < 0 && revents == 0;
            if ((!byDescriptor && !byTime) || givenUp->load()) return;
            heard = true;
            loop->requestEnd();
        }
    };
    int bytes[2];
    ASSERT_EQ(pipe2(bytes, O_CLOEXEC | O_NONBLOCK), 0);
    struct Case { const char* what; int fd, longestMs; };
    const Case cases[] = {{"its descriptor", bytes[0], -1}, {"its time", -1, 30}};
    for (const Case& c : cases) {
        LoopRun run;
        ASSERT_TRUE(run.attached);
        ASSERT_TRUE(run.loop.adoptWindow(7, procedure));
        Source source;
        source.fd = c.fd;
        source.longestMs = c.longestMs;
        source.loop = &run.loop;
        std::atomic<bool> done{false}, givenUp{false};
        source.givenUp = &givenUp;
        Source quiet;  // no descriptor and no time: never heard
        ASSERT_TRUE(run.loop.addSource(&quiet));
        ASSERT_TRUE(run.loop.addSource(&source));
        ASSERT_TRUE(run.loop.addSource(&source));  // already there
        Source third;
        EXPECT_FALSE(run.loop.addSource(&third));
        std::thread outside([&] {
            if (c.fd >= 0) [[maybe_unused]] const ssize_t n = write(bytes[1], "b", 1);
            for (int i = 0; i < 500 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (done.load()) return;
            givenUp = true;
            run.loop.requestEnd();
        });
        EXPECT_EQ(run.loop.runMessageLoop(), 0) << c.what;
        done = true;
        outside.join();
        EXPECT_TRUE(source.heard.load()) << c.what;
    }
    close(bytes[0]);
    close(bytes[1]);
}

TEST(PollLoopTest, HeartbeatsGoOnlyToASocketNamedInTheEnvironment) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair), 0);
    int notSocket[2];
    ASSERT_EQ(pipe2(notSocket, O_CLOEXEC), 0);
    struct Case { std::string value; int fd; };
    const Case cases[] = {
        {std::to_string(pair[1]), pair[1]},
        {std::to_string(notSocket[1]), -1},  // a descriptor that is no socket is never written to
        {"", -1}, {"x3", -1}, {"3x", -1}, {"-1", -1}, {"99999999999", -1},
    };
    for (const Case& c : cases) {
        setenv(common::heartbeatVariable, c.value.c_str(), 1);
        EXPECT_EQ(common::heartbeatFromEnvironment(), c.fd) << "'" << c.value << "'";
    }
    unsetenv(common::heartbeatVariable);
    EXPECT_EQ(common::heartbeatFromEnvironment(), -1);
    close(pair[0]);
    close(pair[1]);
    close(notSocket[0]);
    close(notSocket[1]);
}

TEST(PollLoopTest, WithoutAWindowAnEndEndsTheLoop) {
    LoopRun run;
    run.connection.send('c');
    EXPECT_EQ(run.loop.runMessageLoop(), 0);
    EXPECT_EQ(closes.load(), 0);
}

TEST(PollLoopTest, CallsFromAnotherThreadRunOnTheLoopOrAreReleased) {
    LoopRun run;
    ASSERT_TRUE(run.loop.adoptWindow(7, procedure));
    std::atomic<std::intptr_t> answered{0}, afterEnd{0};
    std::thread worker([&] {
        answered = run.loop.runOnUiThread([&] { return std::intptr_t(run.loop.onUiThread() ? 42 : 1); }, -1);
        run.loop.requestEnd();
        // Asked for while the close is under way or after the loop: the fallback, at once.
        while (run.loop.hasWindow()) std::this_thread::yield();
        afterEnd = run.loop.runOnUiThread([] { return std::intptr_t(5); }, -1);
    });
    EXPECT_EQ(run.loop.runMessageLoop(), 0);
    worker.join();
    EXPECT_EQ(answered.load(), 42);
    EXPECT_EQ(afterEnd.load(), -1);
}

namespace {

// In a program of its own, as a saver starts: the end signals first, then the loop; a
// SIGTERM sent to the process ends the run with one close.
[[noreturn]] void signalEndsTheRun() {
    common::installEndSignals();
    LoopRun run;
    if (!run.loop.adoptWindow(7, procedure)) _exit(3);
    std::thread sender([] { kill(getpid(), SIGTERM); });
    const int code = run.loop.runMessageLoop();
    sender.join();
    if (code != 0 || closes.load() != 1) _exit(4);
    if (!common::endSignalled() || run.loop.restartAllowed()) _exit(5);
    _exit(0);
}

}  // namespace

TEST(PollLoopTest, AnEndSignalEndsTheRunWithOneClose) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(signalEndsTheRun(), ::testing::ExitedWithCode(0), "");
}

namespace {

std::atomic<int> showRuns{0};

void showWithoutWaitPoints() {
    showRuns = 1;
    for (;;) {
    }  // never a sleep, a present or a checkpoint
}

// The show's procedure as the core has it: a close stops the worker first.
std::intptr_t stoppingProcedure(platform::WindowHandle window, unsigned message, platform::WParam w,
                                platform::LParam l) {
    if (message == msg::Close) {
        if (processEnded.load() == 0) stopProcess();
        else dropWorkerBeforeStart();
        if (closeAllowed.load() == 1) return current->defaultWindowProcedure(window, message, w, l);
        return 1;
    }
    return procedure(window, message, w, l);
}

// In a program of its own, as a saver runs: a worker that never reaches a wait point, and
// SIGTERM. The loop's close cannot stop the worker, and nothing else reads the signals,
// so the close itself must end the program. A close that waits on is ended by the
// watchdog, with another code.
[[noreturn]] void signalEndsARunThatNeverWaits() {
    common::installEndSignals();
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::fprintf(stderr, "the close still waits for the worker after 30 s\n");
        _exit(99);
    }).detach();
    LoopRun run;
    if (!run.loop.adoptWindow(7, stoppingProcedure)) _exit(97);
    resetWorkerState();
    processEntry = showWithoutWaitPoints;
    startWorker();
    while (showRuns.load() == 0) std::this_thread::yield();
    kill(getpid(), SIGTERM);
    run.loop.runMessageLoop();
    _exit(98);  // the loop ended as if the worker had stopped
}

}  // namespace

TEST(PollLoopTest, AnEndSignalEndsTheProgramWhoseWorkerNeverWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(signalEndsARunThatNeverWaits(), ::testing::ExitedWithCode(stuckCloseExitCode),
                "the show did not stop within 2 seconds of the close");
}
