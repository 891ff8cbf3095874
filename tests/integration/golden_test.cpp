// Golden pictures: a handful of tunings rendered headless, their checksums fixed here.
// Any change of the picture fails this test, whichever drawing path made it; a deliberate
// change of the look must update the table (the failure prints the new value).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "frame/view.h"
#include "support/show_run.h"

namespace {

using testing_support::pictureChecksum;
using testing_support::renderShow;

struct Golden {
    const char* name;
    const char* tuning;
    int width, height, frames;
    std::uint64_t checksum;
};

// Key names: lower case presses, upper case releases, numbers wait frames.
// g longer trails, h echo interval, k kaleidoscope, m multiscope, n5 low quality (half
// resolution), pu zoom in, w fly forward, a rotate.
constexpr const char* kDefault = "";
constexpr const char* kTrailsEcho = "randomSEED 3 g G g G h H h H 200";
constexpr const char* kMultiscope = "randomSEED 5 g G k K m M 200";
constexpr const char* kHalf = "randomSEED 9 n5 N5 200";
constexpr const char* kFlight = "randomSEED 11 pu 15 Pu w 40 W a 10 A 200";

const Golden kGolden[] = {
    {"default", kDefault, 160, 120, 60, 0x215957D593DC1B55ull},
    {"default", kDefault, 333, 250, 60, 0x227953AAEBB7602Dull},
    {"trails and echo", kTrailsEcho, 160, 120, 90, 0x1BFCB99739CB20C7ull},
    {"trails and echo", kTrailsEcho, 333, 250, 90, 0x2A6419329E7B96DFull},
    {"kaleidoscope with multiscope", kMultiscope, 160, 120, 90, 0x0E467698BD57A12Dull},
    {"kaleidoscope with multiscope", kMultiscope, 333, 250, 90, 0x4474AE5FFE5BCF50ull},
    {"half resolution", kHalf, 160, 120, 60, 0xCB0D562359AA80BDull},
    {"half resolution", kHalf, 333, 250, 60, 0xD28208184ACDEA46ull},
    {"zoomed flight", kFlight, 160, 120, 100, 0xEA6A383E8DCC953Dull},
    {"zoomed flight", kFlight, 333, 250, 100, 0x2E7F311562371A62ull},
};

// Both row orders of the frame buffer: bottom-up as a DIB section, copied out at each
// present, and top-down as a window image the core draws straight into, shown as it is.
TEST(Golden, TuningsRenderTheirRecordedPictures) {
    for (const bool topDown : {false, true}) {
        for (const Golden& g : kGolden) {
            SCOPED_TRACE(testing::Message() << g.name << " " << g.width << "x" << g.height
                                            << (topDown ? ", top-down buffer" : ""));
            const auto image = renderShow(g.tuning, g.width, g.height, g.frames, 1, topDown);
            ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(g.width) * g.height);
            const std::uint64_t sum = pictureChecksum(image.pixels);
            char text[32];
            std::snprintf(text, sizeof text, "0x%016" PRIX64, sum);
            EXPECT_EQ(sum, g.checksum) << "picture checksum now " << text;
        }
    }
}

// A view narrower and lower than the buffer (borders round it, rows that are not one run
// of memory) with trails, echo, half resolution and the kaleidoscope on the way: the
// top-down buffer the window shows as it is gives the picture the copied bottom-up one
// leaves, on one thread and on three.
TEST(Golden, TopDownBufferWithBordersGivesTheSamePicture) {
    constexpr const char* kNarrowed = "randomSEED 21 f5 F5 f5 F5 f7 F7 g G h H 30 n5 N5 20 k K m M 20 n6 N6 30";
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const auto bottomUp = renderShow(kNarrowed, 301, 203, 110, threads, false);
        const auto topDown = renderShow(kNarrowed, 301, 203, 110, threads, true);
        EXPECT_LT(viewWidth, 301) << "the view did not narrow: no border to check";
        EXPECT_LT(viewHeight, 203) << "the view did not get lower: no border to check";
        EXPECT_TRUE(topDown.pixels == bottomUp.pixels);
    }
}

// A run that ends right after the image size changed: the window still shows the last
// presented frame, not the new border the core has filled in since.
TEST(Golden, DirectBufferKeepsThePresentedFrameWhenTheViewChangesLast) {
    constexpr const char* kShrinks = "randomSEED 21 6 f5 F5 f5 F5";
    for (int frames = 6; frames <= 12; ++frames) {
        SCOPED_TRACE(testing::Message() << frames << " frames");
        const auto copied = renderShow(kShrinks, 160, 120, frames, 1, false);
        const auto direct = renderShow(kShrinks, 160, 120, frames, 1, true);
        EXPECT_TRUE(direct.pixels == copied.pixels);
    }
    EXPECT_LT(viewWidth, 160) << "the view did not narrow: no border to check";
}

}  // namespace
