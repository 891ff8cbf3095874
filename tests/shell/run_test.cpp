// Whole runs on the headless platform: the worker, the close protocol, errors, cursor.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/frame_buffer.h"
#include "shell/input_state.h"
#include "shell/window.h"
#include "shell/worker.h"
#include "show/frame_allocation.h"
#include "support/headless_window.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#endif

namespace headless = platform::headless;

namespace {

// Waits until `done` holds, at most `limit` (only a bound on a hang).
template <class Done>
bool waitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::atomic<int> framesDrawn{0};
std::atomic<int> tearDownRan{0};
std::atomic<int> afterErrorRan{0};
int framesWanted = 0;  // 0: run until stopped from outside

void framesProcess() {
    if (!createFrameBuffer()) return;
    for (int f = 0; framesWanted == 0 || f < framesWanted; ++f) {
        workerCheckpoint();
        sleepMs(10);
        present();
        ++framesDrawn;
    }
    destroyFrameBuffer();
    tearDownRan = 1;
}

void failingProcess() {
    reportRuntimeError(L"PSI: Update is not complete");
    afterErrorRan = 1;
}

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        headless::setScreenSize(320, 200);
        resetInputState();
        framesDrawn = 0;
        tearDownRan = 0;
        afterErrorRan = 0;
    }
};

TEST_F(RunTest, ProcessThatReturnsClosesTheWindowItself) {
    framesWanted = 3;
    initialiseApplication(framesProcess);
    EXPECT_EQ(runEntry({L"/x/glimmerset"}, 1), 0);
    EXPECT_EQ(framesDrawn, 3);
    EXPECT_EQ(tearDownRan, 1);
    EXPECT_FALSE(headless::windowExists());
    EXPECT_FALSE(workerStopped());
    EXPECT_EQ(headless::cursorDisplayCount(), -1);  // hidden once at the start
    const auto image = headless::windowImage();
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
}

TEST_F(RunTest, CloseFromOutsideStopsTheWorkerWithoutItsTearDown) {
    framesWanted = 0;
    initialiseApplication(framesProcess);
    headless::setPresentHook([](int n) {
        if (n == 5) headless::postFromOutside(msg::Close, 0, 0);
    });
    EXPECT_EQ(runEntry({L"/x/glimmerset", L"/s"}, 1), 0);
    EXPECT_TRUE(workerStopped());
    EXPECT_FALSE(headless::windowExists());
    EXPECT_EQ(tearDownRan, 0);
    EXPECT_GE(headless::presentCount(), 5);
    EXPECT_LE(framesDrawn, 5);  // stopped at the first wait point after the close
}

TEST_F(RunTest, RuntimeErrorShowsOneMessageAndEndsTheWorker) {
    initialiseApplication(failingProcess);
    EXPECT_EQ(runEntry({L"glimmerset"}, 1), 0);
    const auto boxes = headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Process Runtime Error");
    EXPECT_EQ(boxes[0].text, L"PSI: Update is not complete");
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(afterErrorRan, 0);
}

TEST_F(RunTest, PreviewWithoutAParentEndsAtOnce) {
    initialiseApplication(framesProcess);
    EXPECT_EQ(runEntry({L"glimmerset", L"/p", L"77"}, 1), 0);  // 77 is not a window
    EXPECT_EQ(framesDrawn, 0);
}

TEST_F(RunTest, SettingsWindowIsSmallCentredAndKeepsTheCursor) {
    initialiseApplication(framesProcess);
    headless::setPresentHook(nullptr);
    // Closed from outside before the worker has begun: it never starts its wait.
    headless::postFromOutside(msg::Close, 0, 0);
    EXPECT_EQ(runEntry({L"glimmerset", L"/c:1234"}, 1), 0);
    EXPECT_EQ(runMode, RunMode::Settings);
    EXPECT_EQ(headless::windowImage().width, 238);
    EXPECT_EQ(headless::windowImage().height, 242);
    EXPECT_EQ(headless::cursorDisplayCount(), 0);
    EXPECT_EQ(framesDrawn, 0);
    EXPECT_TRUE(workerStopped());
}

class WindowEventsTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        destroyFrameBuffer();  // a run stopped from outside leaves its buffer behind
        ASSERT_NE(testing_support::openHeadlessWindow(320, 200), 0u);
        setUpPolledKeys();
    }
    void move(int x, int y) {
        platform::sendMessage(mainWindow, msg::MouseMove, 0, x | (y << 16));
    }
};

TEST_F(WindowEventsTest, CursorShowsOnMovementAndHidesWhenTheMouseRests) {
    move(5, 5);
    EXPECT_EQ(headless::cursorDisplayCount(), 1);
    endFrame();
    platform::sleepMilliseconds(1500);
    move(6, 5);
    EXPECT_EQ(headless::cursorDisplayCount(), 1);  // no second show, no second timer
    endFrame();
    platform::sleepMilliseconds(500);  // t = 2 s: the mouse rests in this frame
    EXPECT_EQ(headless::cursorDisplayCount(), 0);
    EXPECT_EQ(cursorShown, 0);

    // Keys never show it.
    platform::sendMessage(mainWindow, msg::KeyDown, 'K', 0);
    EXPECT_EQ(headless::cursorDisplayCount(), 0);
}

TEST_F(WindowEventsTest, CursorStaysWhileTheMouseKeepsMoving) {
    move(5, 5);
    platform::sleepMilliseconds(1999);
    move(9, 9);  // moved during the frame the tick lands in
    platform::sleepMilliseconds(1);
    EXPECT_EQ(headless::cursorDisplayCount(), 1);
    endFrame();
    platform::sleepMilliseconds(2000);
    EXPECT_EQ(headless::cursorDisplayCount(), 0);
}

TEST_F(WindowEventsTest, MessagesReachInputStateThenHooks) {
    static int hookCalls = 0;
    hookCalls = 0;
    eventHooks.onLeftButtonUp = [] { ++hookCalls; EXPECT_EQ(input.mouseButtonReleased, 1); };
    eventHooks.onCopy = [] { ++hookCalls; EXPECT_EQ(lastWParam, 347347347u); };
    platform::sendMessage(mainWindow, msg::LButtonDown, 0, 0);
    EXPECT_EQ(hookCalls, 0);
    platform::sendMessage(mainWindow, msg::LButtonUp, 0, 0);
    platform::sendMessage(mainWindow, msg::Copy, 347347347, 5);
    EXPECT_EQ(hookCalls, 2);
    platform::sendMessage(mainWindow, msg::KeyDown, vk::Return, 0);
    platform::sendMessage(mainWindow, msg::KeyUp, vk::Return, 0);
    EXPECT_EQ(input.released[vk::Return], 1);

    msg::MinMaxInfo info{};
    platform::sendMessage(mainWindow, msg::GetMinMaxInfo, 0, reinterpret_cast<platform::LParam>(&info));
    EXPECT_EQ(info.maxTrackX, 320);
    EXPECT_EQ(info.maxTrackY, 200);
}

TEST_F(WindowEventsTest, DisplayChangeEndsTheRunOnlyOnceTheBufferExists) {
    platform::sendMessage(mainWindow, msg::DisplayChange, 32, 0);
    EXPECT_TRUE(headless::messageBoxes().empty());
    windowDC = platform::windowDeviceContext(mainWindow);
    ASSERT_TRUE(createFrameBuffer());
    platform::sendMessage(mainWindow, msg::DisplayChange, 32, 0);
    const auto boxes = headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, displayChangeMessage);
    EXPECT_EQ(boxes[0].caption, L"ScreenHarbor ScreenSaver");
    EXPECT_EQ(headless::cursorDisplayCount(), 1);
    EXPECT_FALSE(headless::windowExists());
    destroyFrameBuffer();
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under an address-space limit that leaves no room for a thread's stack, the worker
// cannot start: the run says out of memory and ends, where it used to wait for ever in a
// window with no show.
void runWithNoRoomForTheWorker() {
    framesWanted = 3;
    initialiseApplication(framesProcess);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{held + (2u << 20), held + (2u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    const int code = runEntry({L"/x/glimmerset"}, 1);
    const auto boxes = headless::messageBoxes();
    const bool said = boxes.size() == 1 && boxes[0].text == L"Out of memory";
    std::_Exit(code == 0 && framesDrawn == 0 && said ? 0 : 2);
}

TEST_F(RunTest, AWorkerTheSystemWillNotStartIsOutOfMemoryNotAnEmptyWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithNoRoomForTheWorker(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace

// The start of a run and a close from outside that comes at that very moment: exactly one
// wins. The close comes while the worker is about to begin, as the window procedure takes
// it (a run found running is stopped, else the worker is dropped before it starts), and
// must always be let through to the window's destruction.
namespace {

std::atomic<int> probeState{0};  // 1: the worker waits at the probe; 2: it may go on
std::atomic<int> entryRan{0};

void waitAtRunBegin() {
    probeState = 1;
    while (probeState.load() != 2) std::this_thread::yield();
}

void countingProcess() {
    entryRan = 1;
    for (;;) sleepMs(1);  // runs until it is stopped from outside
}

void closeAsTheWindowDoes() {
    if (processEnded.load() == 0)
        stopProcess();
    else
        dropWorkerBeforeStart();
}

}  // namespace

TEST(WorkerStartTest, ACloseAsTheRunBeginsIsNeverRefused) {
    // The close finds no run yet, and decides while the worker stands just before its run
    // begins: the run must not begin, and the close must go through.
    headless::reset();
    resetWorkerState();
    probeState = 0;
    entryRan = 0;
    processEntry = countingProcess;
    setRunBeginProbe(waitAtRunBegin);
    startWorker();
    const bool running = processEnded.load() == 0;
    if (!waitUntil([] { return probeState.load() == 1; })) {
        setRunBeginProbe(nullptr);
        FAIL() << "the worker never came to the begin of its run";
    }
    ASSERT_FALSE(running);
    dropWorkerBeforeStart();
    EXPECT_EQ(closeAllowed.load(), 1) << "the close was refused: the window would stay";
    probeState = 2;
    for (int i = 0; i < 100 && entryRan.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(entryRan.load(), 0) << "a run began after the close dropped it";
    EXPECT_EQ(closeAllowed.load(), 1);
    setRunBeginProbe(nullptr);

    // The same race at random moments: whichever side wins, the close goes through, and a
    // run that the close dropped never begins.
    for (int round = 0; round < 200; ++round) {
        resetWorkerState();
        entryRan = 0;
        processEntry = countingProcess;
        startWorker();
        std::atomic<int> spin{0};
        while (spin.fetch_add(1, std::memory_order_relaxed) < round * 37 % 2000) {
        }
        const bool wasRunning = processEnded.load() == 0;
        closeAsTheWindowDoes();
        EXPECT_EQ(closeAllowed.load(), 1) << "round " << round;
        if (!wasRunning && !workerStopped()) ADD_FAILURE() << "round " << round << ": the worker was not stopped";
    }
    processEntry = nullptr;
    resetWorkerState();
}

// Threads and a close that never waits: what a stopped worker leaves behind, and a close
// that cannot stop its worker.
namespace {

std::atomic<unsigned> spins{0};

void processWithoutWaitPoints() {
    entryRan = 1;
    for (;;) spins.fetch_add(1, std::memory_order_relaxed);  // never a sleep, a present or a checkpoint
}

// In a program of its own: a whole run, closed from outside once its process runs, whose
// process never comes to a wait point. The close must end the program; if it waits, the
// watchdog ends it with another code, so that the test fails instead of hanging.
[[noreturn]] void closeARunThatNeverWaits() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::fprintf(stderr, "the close still waits for the worker after 30 s\n");
        std::_Exit(99);
    }).detach();
    headless::reset();
    headless::setScreenSize(320, 200);
    entryRan = 0;
    initialiseApplication(processWithoutWaitPoints);
    std::thread([] {
        while (entryRan.load() == 0) std::this_thread::yield();
        headless::postFromOutside(msg::Close, 0, 0);
    }).detach();
    runEntry({L"/x/glimmerset", L"/s"}, 1);
    std::fprintf(stderr, "the run ended as if its worker had stopped\n");
    std::_Exit(98);
}

}  // namespace

TEST(WorkerStartTest, AWorkerStoppedOutsideItsProcessEndsItsThread) {
    // Stopped before its process began, a worker holds no show state: its thread ends, so
    // dropped runs do not pile up threads (a long test run would run out of them).
    headless::reset();
    for (int round = 0; round < 20; ++round) {
        resetWorkerState();
        probeState = 0;
        entryRan = 0;
        processEntry = countingProcess;
        setRunBeginProbe(waitAtRunBegin);
        startWorker();
        if (!waitUntil([] { return probeState.load() == 1; })) {
            setRunBeginProbe(nullptr);
            FAIL() << "round " << round << ": the worker never came to the begin of its run";
        }
        dropWorkerBeforeStart();
        probeState = 2;
        if (!waitUntil(workerThreadEnded)) {
            setRunBeginProbe(nullptr);
            FAIL() << "round " << round << ": the dropped worker's thread is still there";
        }
        EXPECT_EQ(entryRan.load(), 0);
    }
    setRunBeginProbe(nullptr);

    // Stopped inside its process, it holds the show's state and must never run show code
    // again, nor unwind through it: it stays parked.
    resetWorkerState();
    entryRan = 0;
    processEntry = countingProcess;
    startWorker();
    ASSERT_TRUE(waitUntil([] { return processEnded.load() == 0 && entryRan.load() == 1; }));
    stopProcess();
    EXPECT_EQ(closeAllowed.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(workerThreadEnded());
    processEntry = nullptr;
    resetWorkerState();
}

namespace {

std::atomic<bool> holdTheWait{false};
std::atomic<int> waitsLeft{0};

// A process whose every wait lasts until the test lets it go.
void processWaitingOnTheTest() {
    entryRan = 1;
    for (;;) {
        atWaitPoint([] {
            while (holdTheWait.load()) std::this_thread::yield();
            return 0;
        });
        ++waitsLeft;
    }
}

}  // namespace

TEST(WorkerStartTest, AWorkerStoppedInItsWaitStaysThereWhenANewRunBegins) {
    // The close takes the worker inside its wait; the next run begins before that wait
    // ends. Leaving it, the worker must still find itself stopped, not go on with the old
    // run's show beside the new one.
    headless::reset();
    resetWorkerState();
    entryRan = 0;
    waitsLeft = 0;
    holdTheWait = true;
    processEntry = processWaitingOnTheTest;
    startWorker();
    ASSERT_TRUE(waitUntil([] { return entryRan.load() == 1; }));
    stopProcess();
    resetWorkerState();
    processEntry = countingProcess;
    startWorker();
    holdTheWait = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(waitsLeft.load(), 0) << "the stopped worker went on after its wait";
    closeAsTheWindowDoes();
    processEntry = nullptr;
    resetWorkerState();
}

TEST(WorkerCloseDeathTest, ACloseEndsTheProgramWhenTheWorkerNeverReachesAWaitPoint) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeARunThatNeverWaits(), ::testing::ExitedWithCode(stuckCloseExitCode),
                "glimmerset: the show did not stop within 2 seconds of the close");
}
