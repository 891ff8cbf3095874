// The clear and the trail fade held for the disc pass: the frame comes out as if each had
// run over the whole view first, and work the disc pass never took still runs on release.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/band_work.h"
#include "raster/blocks.h"
#include "raster/disc_batch.h"
#include "raster/trails.h"
#include "shell/render_pool.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

class BandWork : public ::testing::Test {
protected:
    void TearDown() override {
        resetTrailState();
        resetBlockState();
        configureRenderPool(1);
    }
};

int clearIt() { return 1; }

// One frame: clear, fade with echo, then discs, held or not.
std::vector<Pixel> drawFrame(TestFrame& frame, bool held, int frameNumber) {
    std::mt19937 random(static_cast<unsigned>(frameNumber));
    if (held) holdBandWork();
    clearFrame();
    fadeTrails();
    clearDiscBatch();
    for (int i = 0; i < 200; ++i)
        queueDisc(static_cast<int>(random() % 1070) - 20, static_cast<int>(random() % 590) - 20,
                  0.3f + static_cast<float>(random() % 4000) / 100.0f, static_cast<Pixel>(random()) & 0x3F3F3F3Fu,
                  i % 2 ? blend::Add : blend::Subtract);
    drawDiscBatch();
    if (held) releaseBandWork();
    return frame.snapshot();
}

TEST_F(BandWork, HeldClearAndFadeGiveTheSameFrames) {
    preClearHook = clearIt;
    for (const int threads : {1, 3}) {
        configureRenderPool(threads);
        for (const int trail : {0, 1004}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, trail " << trail);
            std::vector<std::vector<Pixel>> plain, held;
            for (const bool hold : {false, true}) {
                resetTrailState();
                backgroundColour = 0xFF102030u;
                trailType = trail;
                echoPeriod = trail ? 2 : 0;
                TestFrame frame(1031, 557, 0xFF000000u);  // over 2 MiB: more bands than threads
                setView(3, 2, 1027, 551, false);
                auto& frames = hold ? held : plain;
                for (int f = 0; f < 5; ++f) frames.push_back(drawFrame(frame, hold, f));
                EXPECT_TRUE(frame.guardsIntact());
            }
            for (int f = 0; f < 5; ++f) {
                std::size_t at = 0;
                while (at < held[f].size() && held[f][at] == plain[f][at]) ++at;
                ASSERT_EQ(at, held[f].size()) << "frame " << f << " first difference at memory pixel " << at << " (row "
                                              << at / 1031 << ", column " << at % 1031 << "): " << std::hex
                                              << held[f][at] << " held, " << plain[f][at] << " plain";
            }
        }
    }
}

TEST_F(BandWork, ReleaseRunsWhatTheDiscPassDidNotTake) {
    TestFrame frame(31, 17, 0x77777777u);
    preClearHook = clearIt;
    backgroundColour = 0xFF405060u;
    holdBandWork();
    clearFrame();
    EXPECT_TRUE(bandWorkHeld());
    EXPECT_EQ(frame.at(5, 5), 0x77777777u);  // held, not yet done
    releaseBandWork();
    EXPECT_FALSE(bandWorkHeld());
    for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0xFF405060u);
    frame.fill(0);
    clearFrame();  // no longer held: at once
    for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0xFF405060u);
}

}  // namespace
