// The render threads change nothing but the speed: every thread count gives the bytes of
// the plain single-threaded path, and a close from outside still ends a heavy run at once.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/messages.h"
#include "shell/worker.h"
#include "support/show_run.h"

namespace headless = platform::headless;

namespace {

using testing_support::pictureChecksum;
using testing_support::renderShow;

// Trails with echo, then half resolution, then the kaleidoscope with multiscope, then the
// kaleidoscope off again: every banded pass gets its turn within a few frames.
constexpr const char* kAlongTheWay = "randomSEED 13 g G h H 2 n5 N5 2 k K m M 3 k K 2 n6 N6 40";

// Half resolution entered straight after trails at an odd size: the fade reads the new
// half buffer before any disc has drawn into it.
constexpr const char* kHalfAfterTrails = "randomSEED 119 g 3 G 7 f9 4 F9 4 n5 6 N5 1 f6 3 F6 1 30";

struct Case {
    int width, height, frames;
    const char* tuning = kAlongTheWay;
};

TEST(ThreadedRender, EveryThreadCountGivesTheSingleThreadedBytes) {
    // Sizes that no band count divides evenly; the big one is taller than wide.
    const Case cases[] = {{152, 112, 30}, {1366, 768, 26}, {2560, 2880, 16}, {116, 79, 60, kHalfAfterTrails}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const auto reference = renderShow(c.tuning, c.width, c.height, c.frames, 1);
        ASSERT_EQ(reference.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        int lit = 0;
        for (const std::uint32_t p : reference.pixels) lit += (p & 0xFFFFFFu) != 0;
        EXPECT_GT(lit, c.width * c.height / 50) << "the show drew next to nothing";
        // Each pass on the threads its work is worth, and on every thread of the pool.
        for (const bool everyThread : {false, true})
            for (const int threads : {2, 3, 7}) {
                SCOPED_TRACE(testing::Message() << threads << " threads" << (everyThread ? ", every one" : ""));
                renderBatchesTakeEveryThread = everyThread;
                const auto image = renderShow(c.tuning, c.width, c.height, c.frames, threads);
                renderBatchesTakeEveryThread = false;
                EXPECT_EQ(pictureChecksum(image.pixels), pictureChecksum(reference.pixels));
                EXPECT_TRUE(image.pixels == reference.pixels);
            }
    }
}

TEST(ThreadedRender, ACloseDuringAHeavyFrameEndsTheRunAtOnce) {
    static std::atomic<int> closedAt{0};
    closedAt = 0;
    headless::reset();
    headless::setPresentHook([](int n) {
        if (n != 2) return;
        closedAt = n;
        headless::postFromOutside(msg::Close, 0, 0);
    });
    headless::setScreenSize(7680, 4320);
    initialiseApplication(processMain);
    resetShowState();
    renderThreadSetting = 3;
    frameStepLimit = 400;
    unattendedRun = 1;
    setTuningText("randomSEED 7 g G 400");
    EXPECT_EQ(runEntry({L"/opt/glimmerset/glimmerset"}, 1), 0);
    renderThreadSetting = 1;
    EXPECT_EQ(closedAt, 2);
    EXPECT_TRUE(workerStopped());
    EXPECT_FALSE(headless::windowExists());
    EXPECT_LE(headless::presentCount(), 3);  // the run did not go on to its frame limit
}

}  // namespace
