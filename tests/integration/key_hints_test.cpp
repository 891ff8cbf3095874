// The show's own key hints ("start_f1", "tuning_stop") and the frame-rate meter of its
// first seconds: put up where the viewer's keys steer the show, left out of a render, and
// still shown where the tuning or a key asks for an overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "controls/tuning_control.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "shell/app.h"
#include "show/process_main.h"
#include "show/show_reset.h"

namespace headless = platform::headless;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kStrip = 32;  // the lower strip: the hint and the meter stand 12 px above the bottom

struct ShowRun {
    headless::WindowImage image;
    int presents = 0;
};

// One show of `frames` frame steps; the hook runs after each present.
ShowRun runShow(const std::string& tuningText, bool keysSteer, int frames, std::function<void(int)> hook = {}) {
    headless::reset();
    headless::setScreenSize(kWidth, kHeight);
    headless::setKeysSteer(keysSteer);
    if (hook) headless::setPresentHook(hook);
    initialiseApplication(processMain);
    resetShowState();
    frameStepLimit = frames;
    unattendedRun = 1;
    if (!tuningText.empty()) setTuningText(tuningText);
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    return ShowRun{headless::windowImage(), headless::presentCount()};
}

// Bright grey pixels in the lower strip: the labels' text (the particles are coloured).
int stripTextPixels(const headless::WindowImage& img) {
    int grey = 0;
    for (int y = img.height - kStrip; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            grey += r > 115 && std::abs(r - g) <= 5 && std::abs(g - b) <= 5;
        }
    return grey;
}

// The meter alone ("fps set 25 real 25" and the CPU box) shows about 300 such pixels, the
// "tuning_stop" notice beside it about 450 more; a bare show a handful.
struct StripCase {
    const char* what;
    const char* tuning;
    bool keysSteer;
    int fewest, most;
};

const StripCase kStripCases[] = {
    {"a render: no hint, no meter", "", false, 0, 50},
    {"a render of a tuning that ended: no notice", "randomSEED 7 10", false, 0, 50},
    {"keys steer: the notice and the meter", "", true, 600, 100000},
    {"keys steer, a tuning that ended: the notice and the meter", "randomSEED 7 10", true, 600, 100000},
    {"a render of a tuning that changes the target rate: the meter alone", "randomSEED 7 n0 N0 10", false, 150,
     500},
};

TEST(KeyHints, ShownByTheShowOnlyWhereKeysSteerIt) {
    for (const StripCase& c : kStripCases) {
        SCOPED_TRACE(c.what);
        const int text = stripTextPixels(runShow(c.tuning, c.keysSteer, 40).image);
        EXPECT_GE(text, c.fewest);
        EXPECT_LE(text, c.most);
    }
}

// The hints leave no other trace: above the strip the pictures are the same bytes, and the
// window gets as many frames (the first, where "start_f1" would stand, is shown bare).
TEST(KeyHints, NothingButTheStripDiffers) {
    const ShowRun steered = runShow("", true, 40);
    const ShowRun rendered = runShow("", false, 40);
    ASSERT_EQ(steered.image.pixels.size(), rendered.image.pixels.size());
    const std::size_t above = static_cast<std::size_t>(kHeight - kStrip) * kWidth;
    EXPECT_TRUE(std::equal(steered.image.pixels.begin(), steered.image.pixels.begin() + above,
                           rendered.image.pixels.begin()));
    EXPECT_NE(steered.image.pixels, rendered.image.pixels);
    EXPECT_EQ(steered.presents, rendered.presents);
}

// The information key (F2) still puts up its label and the frame-rate line where the show
// puts up no hint of its own: about 500 text pixels, with no notice beside them (the
// notice and the meter make about 750).
TEST(KeyHints, TheInformationKeyStillShowsTheMeter) {
    const auto pressF2 = [](int n) {
        if (n != 10) return;
        headless::postFromOutside(msg::KeyDown, vk::F1 + 1, 0);
        headless::postFromOutside(msg::KeyUp, vk::F1 + 1, 0);
    };
    const int text = stripTextPixels(runShow("", false, 40, pressF2).image);
    EXPECT_GE(text, 400);
    EXPECT_LE(text, 650);
}

}  // namespace
