// Keyboard and mouse events become per-frame facts.
#include <gtest/gtest.h>

#include "platform/headless/headless_backend.h"
#include "shell/input_state.h"

namespace headless = platform::headless;

namespace {

// The `input` state is global and outlives a test, so each test starts from a reset platform and a
// reset input state, with the polled keys set up again.
class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetInputState();
        setUpPolledKeys();
    }
};

TEST_F(InputStateTest, PressAndReleaseWithinAFrame) {
    keyDown('K', 0);
    keyUp('K', 0);
    EXPECT_EQ(input.released['K'], 1);
    EXPECT_EQ(input.down['K'], 0);
    EXPECT_EQ(input.anyKeyReleased, 1);
    // A release lasts until the frame ends: `endFrame` clears both the key's own flag and the
    // any-key flag.
    endFrame();
    EXPECT_EQ(input.released['K'], 0);
    EXPECT_EQ(input.anyKeyReleased, 0);
}

TEST_F(InputStateTest, DownMeansThisFrameExceptForModifiersAndPause) {
    keyDown('E', 0);
    keyDown(19, 0);
    endFrame();
    EXPECT_EQ(input.down['E'], 0);  // auto-repeat would set it again
    // Key 19 stays down through six frame ends in all, and only its `keyUp` clears it.
    for (int f = 0; f < 5; ++f) endFrame();
    EXPECT_EQ(input.down[19], 1);
    keyUp(19, 0);
    EXPECT_EQ(input.down[19], 0);
    // Codes are taken modulo 256.
    keyDown(256 + 'Q', 0);
    // 256 + 81 ('Q') is 337, and 337 modulo 256 is 81 again.
    EXPECT_EQ(input.down['Q'], 1);
}

TEST_F(InputStateTest, PolledKeysIgnoreMessagesAndFollowThePoll) {
    keyDown('W', 0);
    EXPECT_EQ(input.down['W'], 0);
    headless::setKeyState('W', true);
    pollHeldKeys();
    EXPECT_EQ(input.down['W'], 1);
    endFrame();
    EXPECT_EQ(input.down['W'], 1);  // held across frames
    headless::setKeyState('W', false);
    pollHeldKeys();
    EXPECT_EQ(input.down['W'], 0);
    // No `keyUp` came: the poll itself records the release when it finds a held key up.
    EXPECT_EQ(input.released['W'], 1);
}

TEST_F(InputStateTest, DeferredStackReplaysTheLatestFirstOnePerFrame) {
    input.deferring = 1;
    keyDown('1', 0);
    keyUp('2', 0);
    EXPECT_EQ(input.deferredCount, 2);
    EXPECT_EQ(input.down['1'], 0);
    endFrame();  // replays the release of '2'
    EXPECT_EQ(input.released['2'], 1);
    EXPECT_EQ(input.deferredCount, 1);
    endFrame();  // then the press of '1'
    EXPECT_EQ(input.down['1'], 1);
    EXPECT_EQ(input.deferredCount, 0);

    input.deferring = 1;
    // The codes run from 'A' to 'T' and repeat, so 256 entries from 20 keys show that duplicates
    // are not merged.
    for (int i = 0; i < 300; ++i) keyUp('A' + i % 20, 0);
    EXPECT_EQ(input.deferredCount, 256);  // the 257th and later are dropped
    input.deferralEnabled = 0;
    // With deferral off, one `endFrame` empties the whole stack instead of taking one entry.
    endFrame();
    EXPECT_EQ(input.deferredCount, 0);
    input.deferring = 1;
    keyUp('Z', 0);
    EXPECT_EQ(input.deferredCount, 0);  // deferral off: dropped
}

TEST_F(InputStateTest, MouseMovedOnlyWhenThePositionChanges) {
    mouseMove(10, 20);
    EXPECT_EQ(input.mouseMoved, 1);
    // The same position again clears the flag at once, without waiting for `endFrame`.
    mouseMove(10, 20);
    EXPECT_EQ(input.mouseMoved, 0);
    mouseButtonUp();
    EXPECT_EQ(input.mouseButtonReleased, 1);
    endFrame();
    EXPECT_EQ(input.mouseButtonReleased, 0);
    // The position outlasts the frame, so the next move has something to be compared with.
    EXPECT_EQ(input.mouseX, 10);
}

}  // namespace
