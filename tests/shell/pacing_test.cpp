// Frame pacing on the headless clock: sleeps, the rate ring and the resolution check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/pacing.h"
#include "shell/thread_pacing.h"
#include "platform/common/decision_log.h"
#include "shell/render_pool.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "support/headless_window.h"

namespace headless = platform::headless;

namespace {

std::vector<int> switches;
void recordSwitch(int half) { switches.push_back(half); }

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing_support::openHeadlessWindow(), 0u);
        resetPacing();
        configurePacing(25, 15, 40, 5, 200, 25, recordSwitch);
        initFrameRateMeter(5);
        switches.clear();
    }
    // One rendered frame whose work takes `workMs`; returns the milliseconds slept.
    unsigned frame(unsigned workMs) {
        pacingFrameStart();
        platform::sleepMilliseconds(workMs);
        const unsigned before = platform::milliseconds();
        pacingFrameEnd();
        return platform::milliseconds() - before;
    }
};

TEST_F(PacingTest, SleepsTheRestOfTheFrame) {
    EXPECT_EQ(frame(12), 28u);
    EXPECT_EQ(pacingState.lastSleep, 28);
    EXPECT_EQ(frame(39), 0u);  // 1 ms left is not slept
    EXPECT_EQ(pacingState.lastSleep, 1);
    EXPECT_EQ(frame(50), 0u);
    EXPECT_EQ(pacingState.lastSleep, -1000);  // the non-positive remainder, in ticks
}

TEST_F(PacingTest, SlowMachineSwitchesToHalfResolutionAtTheFifthFrame) {
    for (int f = 1; f <= 4; ++f) {
        frame(53);  // about 1/19 s
        EXPECT_TRUE(switches.empty()) << f;
        EXPECT_EQ(displayedFps(), 25);  // the target until the ring is full
    }
    frame(53);
    ASSERT_EQ(switches, std::vector<int>{1});
    EXPECT_EQ(pacingState.checkCountdown, 0);
    EXPECT_EQ(pacingState.measuredFps, 18);
}

TEST_F(PacingTest, TwentyFramesPerSecondNeverSwitches) {
    for (int f = 0; f < 300; ++f) frame(50);
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(pacingState.measuredFps, 20);
}

TEST_F(PacingTest, FramesFasterThanTheClockCountAsFarAboveTheTarget) {
    for (int f = 0; f < 10; ++f) frame(0);
    EXPECT_TRUE(switches.empty());
    EXPECT_GT(pacingState.measuredFps, 1000000);
    EXPECT_EQ(displayedFps(), 25);
}

TEST_F(PacingTest, LightHintTriesFullResolutionAfterTwoSeconds) {
    frame(10);  // starts the 200-frame check
    for (int f = 0; f < 199; ++f) frame(10);
    EXPECT_EQ(pacingState.checkCountdown, 0);
    lowerTargetFps(5);
    EXPECT_EQ(pacing.targetFps, 20);
    EXPECT_EQ(timerSlots.timerPhase[pacingSlot], 1);
    platform::sleepMilliseconds(2000);  // the hint's timer ticks: a 25-frame check, trying full
    EXPECT_EQ(pacingState.tryFullResolution, 1);
    EXPECT_EQ(pacingState.checkCountdown, 25);
    for (int f = 0; f < 25; ++f) frame(40);  // 25 fps, at or above the target of 20
    ASSERT_EQ(switches, std::vector<int>{0});
    EXPECT_EQ(pacingState.checkCountdown, 25);  // the heavy hint's fresh check
    EXPECT_EQ(pacingState.tryFullResolution, 0);
}

// A live run whose render threads follow its frames, with at most `most` of them.
class ThreadPacingTest : public PacingTest {
protected:
    void SetUp() override {
        PacingTest::SetUp();
        resetThreadPacing();
        threadPacing.adaptive = true;
        threadPacing.most = 3;
        startRenderThreads(0);
    }
    void TearDown() override {
        resetThreadPacing();
        configureRenderPool(1);
    }
};

// A frame too slow on one thread is first given the threads there are; only when all of
// them still draw it too slowly does the resolution halve.
TEST_F(ThreadPacingTest, HalfResolutionWaitsForEveryThread) {
    EXPECT_EQ(renderPoolThreads(), 1);
    const int firstLook = kThreadSettleFrames + kThreadLookFrames;
    for (int f = 1; f <= firstLook; ++f) {
        frame(53);
        ASSERT_TRUE(switches.empty()) << f;
    }
    EXPECT_EQ(renderPoolThreads(), 3);  // 53 ms of 40: as many as there are
    for (int f = 1; f <= 5; ++f) frame(53);  // the ring filled again, at three threads
    EXPECT_EQ(switches, std::vector<int>{1});
}

// A frame that the threads make light enough never halves the resolution, and the count
// stays where it settled.
TEST_F(ThreadPacingTest, ThreadsThatHoldThePaceKeepFullResolution) {
    for (int f = 0; f < 300; ++f) frame(static_cast<unsigned>(60 / renderPoolThreads()));
    EXPECT_TRUE(switches.empty());
    EXPECT_EQ(renderPoolThreads(), 3);
}

// --verbose says each new count, with the frame's cost that called for it, and only then.
TEST_F(ThreadPacingTest, VerboseSaysEachChange) {
    platform::common::setDecisionLog(true);
    testing::internal::CaptureStderr();
    for (int f = 0; f < 60; ++f) frame(f < 20 ? 53 : 1);
    const std::string said = testing::internal::GetCapturedStderr();
    platform::common::setDecisionLog(false);
    EXPECT_EQ(said,
              "glimmerset: render threads: 3 (a frame took 53.0 ms of its 40.0 ms on 1)\n"
              "glimmerset: render threads: 1 (a frame took 1.0 ms of its 40.0 ms on 3)\n");
}

// Threads that leave the frame as slow as before (no processor free to run them) are
// given back and not tried again for kThreadHoldLooks looks.
TEST_F(ThreadPacingTest, ThreadsThatDoNotPayAreGivenBack) {
    platform::common::setDecisionLog(true);
    testing::internal::CaptureStderr();
    const int grown = kThreadSettleFrames + kThreadLookFrames;
    const int givenBack = grown + kThreadSettleFrames + kThreadLookFrames;
    for (int f = 1; f <= givenBack; ++f) frame(53);
    const std::string said = testing::internal::GetCapturedStderr();
    platform::common::setDecisionLog(false);
    EXPECT_EQ(renderPoolThreads(), 1);
    EXPECT_EQ(said,
              "glimmerset: render threads: 3 (a frame took 53.0 ms of its 40.0 ms on 1)\n"
              "glimmerset: render threads: 1 (a frame took 53.0 ms of its 40.0 ms on 3, 53.0 ms on 1: no "
              "processor free for more)\n");
    EXPECT_EQ(switches, std::vector<int>{1});  // half resolution, with no thread left to add
    const int held = kThreadSettleFrames + kThreadHoldLooks * kThreadLookFrames - 1;
    for (int f = 1; f <= held; ++f) {
        frame(53);
        ASSERT_EQ(renderPoolThreads(), 1) << f;
    }
    frame(53);
    EXPECT_EQ(renderPoolThreads(), 3) << "tried again once the hold is over";
}

// --threads and a headless run keep their count whatever the frames cost.
TEST_F(ThreadPacingTest, AFixedCountNeverChanges) {
    startRenderThreads(2);
    for (int f = 0; f < 40; ++f) frame(53);
    EXPECT_EQ(renderPoolThreads(), 2);
    EXPECT_EQ(switches, std::vector<int>{1});  // half resolution at the fifth frame, as ever
    threadPacing.adaptive = false;
    startRenderThreads(0);
    EXPECT_GE(renderPoolThreads(), 1);
    const int cores = renderPoolThreads();
    for (int f = 0; f < 40; ++f) frame(1);
    EXPECT_EQ(renderPoolThreads(), cores);
}

TEST_F(PacingTest, TargetStaysWithinItsBounds) {
    pacing.targetFps = 40;
    raiseTargetFps(5);
    EXPECT_EQ(pacing.targetFps, 40);
    pacing.targetFps = 15;
    lowerTargetFps(5);
    EXPECT_EQ(pacing.targetFps, 15);
}

}  // namespace
