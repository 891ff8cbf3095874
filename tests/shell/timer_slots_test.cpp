// Timer slots on the headless clock: phases, one-shots, callbacks and claims.
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "shell/app.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "support/headless_window.h"

namespace headless = platform::headless;

namespace {

int ticks = 0;
void countTick() { ++ticks; }

class TimerSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing_support::openHeadlessWindow(), 0u);
        ticks = 0;
    }
};

TEST_F(TimerSlotsTest, StartUpClaimsTheTopThreeSlots) {
    EXPECT_EQ(pacingSlot, 254);
    EXPECT_EQ(cursorSlot, 253);
    EXPECT_EQ(timerSlots.timerClaimed[255], 1);
    EXPECT_EQ(claimTimerSlot(), 252);
    for (int i = 0; i < 252; ++i) claimTimerSlot();
    EXPECT_EQ(claimTimerSlot(), -1);
}

TEST_F(TimerSlotsTest, OneShotReadsOneUntilItsTick) {
    armTimer(3, 5000, 1, nullptr);
    platform::sleepMilliseconds(4999);
    EXPECT_EQ(timerSlots.timerPhase[3], 1);
    platform::sleepMilliseconds(1);
    EXPECT_EQ(timerSlots.timerPhase[3], 0);
    armTimer(4, 10, 1, countTick);
    platform::sleepMilliseconds(100);
    EXPECT_EQ(ticks, 1);  // never fires again
}

TEST_F(TimerSlotsTest, PeriodicPhaseAlternates) {
    armTimer(7, 55, 0, countTick);
    int phases[4];
    for (int& p : phases) {
        platform::sleepMilliseconds(55);
        p = timerSlots.timerPhase[7];
    }
    EXPECT_EQ(phases[0], 0);
    EXPECT_EQ(phases[1], 1);
    EXPECT_EQ(phases[2], 0);
    EXPECT_EQ(phases[3], 1);
    EXPECT_EQ(ticks, 4);
}

TEST_F(TimerSlotsTest, StopAndCallbackRules) {
    armTimer(0, 2000, 1, countTick);
    EXPECT_TRUE(stopTimer(0));
    EXPECT_EQ(timerSlots.timerPhase[0], 0);
    platform::sleepMilliseconds(5000);
    EXPECT_EQ(ticks, 0);

    // An empty callback keeps the one stored before.
    armTimer(0, 10, 1, nullptr);
    platform::sleepMilliseconds(10);
    EXPECT_EQ(ticks, 1);

    // Identifiers outside the table are ignored, not indexed.
    platform::sendMessage(mainWindow, msg::Timer, 1347 + 256, 0);
    platform::sendMessage(mainWindow, msg::Timer, 12, 0);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
