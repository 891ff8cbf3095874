// The start values of the render settings, and a window resized under a running show.
#include <gtest/gtest.h>

#include "controls/render_settings.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "frame/view.h"
#include "input/tuning.h"
#include "particles/palettes.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "shell/app.h"
#include "shell/pacing.h"
#include "show/process_main.h"
#include "show/show_reset.h"

namespace headless = platform::headless;

namespace {

// A headless run of `frames` steps at 320 × 240 of a tuning that only waits (the built-in
// one steers the palette itself); `before` runs after the reset, just before the run.
template <class Before>
headless::WindowImage runShow(int frames, Before before) {
    headless::reset();
    headless::setScreenSize(320, 240);
    initialiseApplication(processMain);
    resetShowState();
    frameStepLimit = frames;
    unattendedRun = 1;
    setTuningText("randomSEED 3 1000");
    before();
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    return headless::windowImage();
}

platform::LParam packedSize(int width, int height) { return width | (height << 16); }

TEST(StartSettings, ApplyBeforeTheFirstFrameAndDefaultsChangeNothing) {
    const headless::WindowImage plain = runShow(30, [] {});
    EXPECT_EQ(pacing.targetFps, 25);
    EXPECT_EQ(renderSettings.qualityMode, 0);
    EXPECT_EQ(paletteState.paletteIndex, 0);

    const headless::WindowImage chosen = runShow(30, [] {
        startSettings.targetFps = 40;
        startSettings.qualityMode = -1;
        startSettings.paletteIndex = 4;
    });
    EXPECT_EQ(pacing.targetFps, 40);
    EXPECT_EQ(renderSettings.qualityMode, -1);
    EXPECT_EQ(halfResolution, 1);  // forced low quality holds from the first frame
    EXPECT_EQ(paletteState.paletteIndex, 4);
    EXPECT_NE(plain.pixels, chosen.pixels);

    runShow(30, [] { startSettings.qualityMode = 1; });
    EXPECT_EQ(renderSettings.qualityMode, 1);
    EXPECT_EQ(halfResolution, 0);
    resetStartSettings();
}

TEST(FrameResize, TheShowGoesOnAtEachNewSize) {
    // Smaller, then larger than the window the headless platform copies into: the buffer,
    // the view and the panels follow at a frame boundary, and nothing is written outside.
    int presents = 0;
    const headless::WindowImage image = runShow(40, [&presents] {
        headless::setPresentHook([&presents](int n) {
            presents = n;
            if (n == 10) headless::postFromOutside(msg::ClientResized, 0, packedSize(160, 120));
            if (n == 25) headless::postFromOutside(msg::ClientResized, 0, packedSize(400, 300));
        });
    });
    headless::setPresentHook(nullptr);
    EXPECT_EQ(presents, 40);
    EXPECT_TRUE(headless::messageBoxes().empty());
    EXPECT_EQ(app.windowWidth, 400);
    EXPECT_EQ(app.windowHeight, 300);
    EXPECT_EQ(bufferWidth, 400);
    EXPECT_EQ(viewWidth, 400);
    EXPECT_EQ(viewHeight, 300);
    int lit = 0;
    for (std::uint32_t p : image.pixels) lit += (p & 0xFFFFFFu) != 0;
    EXPECT_GT(lit, 1000);
}

}  // namespace
