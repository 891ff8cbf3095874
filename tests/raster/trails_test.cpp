// The trail fade toward the background and the echo image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/blocks.h"
#include "raster/pixel_ops.h"
#include "raster/trails.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

class Trails : public ::testing::Test {
protected:
    void TearDown() override { resetTrailState(); }
};

unsigned channelOf(Pixel p, int shift) { return (p >> shift) & 0xFFu; }

TEST_F(Trails, Level1004MovesOneSixteenthTowardTheBackground) {
    TestFrame frame(23, 13);
    frame.fillRandom(11);
    backgroundColour = 0xFF203040u;
    const std::vector<Pixel> before = frame.snapshot();
    trailType = 1004;
    trailStrong = 0;
    fadeTrails();
    const std::vector<Pixel> after = frame.snapshot();
    for (std::size_t i = 0; i < before.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>(channelOf(before[i], shift));
            // The colour channels head for the background, alpha for the fade amount 0x10.
            const int target = shift == 24 ? 0x10 : static_cast<int>(channelOf(backgroundColour, shift));
            const int expected = d + static_cast<int>(std::floor(16.0 * (target - d) / 256.0));
            ASSERT_EQ(static_cast<int>(channelOf(after[i], shift)), expected) << i << " shift " << shift;
        }
}

TEST_F(Trails, EachLevelFadesTheViewWithItsFill) {
    struct Level {
        int type, strong;
        BlendMode mode;
        Pixel alpha;  // replaces the background's alpha in Alpha fills
    };
    const Level levels[] = {
        {1001, 1, blend::Alpha, 0xA0}, {1001, 0, blend::Average, 0},   {1002, 1, blend::Average, 0},
        {1002, 0, blend::OneQuarter, 0}, {1003, 1, blend::Alpha, 0x5A}, {1003, 0, blend::Alpha, 0x20},
        {1004, 1, blend::OneQuarter, 0}, {1004, 0, blend::Alpha, 0x10}, {1005, 1, blend::Alpha, 0x2A},
        {1005, 0, blend::Alpha, 0x08},   {1006, 0, 0, 0},
    };
    for (const Level& level : levels) {
        for (bool fullWidth : {true, false}) {
            TestFrame frame(23, 13);
            if (!fullWidth) setView(1, 2, 19, 12, false);  // 19 × 11: odd count, rows apart
            frame.fillRandom(static_cast<std::uint32_t>(level.type * 2 + level.strong));
            backgroundColour = 0x80405060u;
            const Pixel colour = level.mode == blend::Alpha ? (0x00405060u | level.alpha << 24) : backgroundColour;
            const std::vector<Pixel> before = frame.snapshot();
            trailType = level.type;
            trailStrong = level.strong;
            fadeTrails();
            for (int row = 0; row < 13; ++row)
                for (int column = 0; column < 23; ++column) {
                    const Pixel d = before[static_cast<std::size_t>((12 - row) * 23 + column)];
                    const bool faded = level.mode != 0 && frame.viewContains(column, row);
                    ASSERT_EQ(frame.at(column, row), faded ? blendPixel(level.mode, d, colour) : d)
                        << level.type << "/" << level.strong << " at " << column << "," << row;
                }
            EXPECT_TRUE(frame.guardsIntact());
        }
    }
}

TEST_F(Trails, OffDoesNothing) {
    TestFrame frame(9, 7);
    frame.fillRandom(5);
    const std::vector<Pixel> before = frame.snapshot();
    echoPeriod = 3;
    fadeTrails();
    EXPECT_EQ(frame.snapshot(), before);
    EXPECT_EQ(echoBuffer, nullptr);
}

// Each frame fades, then draws a marker that the next frame keeps only if it does not start
// again from the saved image. With period 2 the image is saved on frames 1, 4, 7, … and
// the frames in between start from it, so only the marker drawn just before a saving
// frame survives into it.
TEST_F(Trails, EchoPeriodTwoSavesEveryThirdFrame) {
    TestFrame frame(19, 9, 0xFF000000u);  // 171 pixels
    trailType = 1002;
    trailStrong = 1;
    echoPeriod = 2;
    const int countdownAfter[] = {2, 1, 0, 2, 1, 0, 2, 1, 0};
    for (int f = 1; f <= 9; ++f) {
        fadeTrails();
        EXPECT_EQ(echoCountdown, countdownAfter[f - 1]) << "frame " << f;
        if (f > 1) {
            const bool savingFrame = f % 3 == 1;
            EXPECT_EQ(frame.at(f - 1, 0) != 0xFF000000u, savingFrame) << "frame " << f;
        }
        if (f % 3 == 1) {  // just saved: the echo image is this faded frame
            std::vector<Pixel> saved(echoBuffer, echoBuffer + viewPixelCount);
            EXPECT_EQ(saved, frame.snapshot()) << "frame " << f;
        }
        frame.at(f, 0) = 0xFFFFFFFFu;  // the particle of this frame
    }
    EXPECT_EQ(echoBufferCapacity, 19u * 9u * 4u);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(Trails, ViewChangeRestartsTheEchoWithAnExactBlock) {
    TestFrame frame(40, 30);
    trailType = 1001;
    echoPeriod = 2;
    fadeTrails();
    fadeTrails();
    EXPECT_EQ(echoCountdown, 1);
    setView(0, 0, 19, 19, false);  // smaller view: a larger block must not stay behind
    fadeTrails();
    EXPECT_EQ(echoCountdown, 2);  // renewed and saved at once
    EXPECT_EQ(echoBufferCapacity, 20u * 20u * 4u);
    fadeTrails();
    EXPECT_EQ(echoCountdown, 1);  // and from then on the echo repeats as usual
    fadeTrails();
    EXPECT_EQ(echoCountdown, 0);
    releaseEchoBuffer();
    EXPECT_EQ(echoBuffer, nullptr);
    EXPECT_EQ(echoBufferCapacity, 0u);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST_F(Trails, PeriodZeroKeepsNoCountdown) {
    TestFrame frame(8, 8);
    trailType = 1003;
    echoCountdown = 5;
    fadeTrails();
    EXPECT_EQ(echoCountdown, 0);
    EXPECT_EQ(echoBuffer, nullptr);
}

}  // namespace
