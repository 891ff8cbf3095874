// Image size, quality, speed and the launcher link.
#include <gtest/gtest.h>

#include "controls/render_settings.h"
#include "particles/frame_schedule.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/window.h"
#include "support/frame_fixture.h"
#include "support/headless_window.h"

namespace headless = platform::headless;

namespace {

class RenderSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing_support::openHeadlessWindow(), 0u);
        resetInputState();
        setUpPolledKeys();
        resetPacing();
        resetRenderSettings();
        resetFrameSchedule();
        halfResolution = 0;
        kaleidoscopeMode = 0;
    }
    void release(int key) {
        keyDown(key, 0);
        keyUp(key, 0);
    }
};

TEST_F(RenderSettingsTest, ImageSizeKeys) {
    testing_support::TestFrame frame(1024, 768);
    release(vk::F1 + 8);  // F9: the largest centred square
    imageSizeCommand(L"c_image_size", 32);
    EXPECT_EQ(viewLeft, 128);
    EXPECT_EQ(viewRight, 895);
    EXPECT_EQ(viewBottom, 767);
    EXPECT_EQ(fullPresentPending, 1);
    EXPECT_TRUE(frame.guardsIntact());
    endFrame();
    release(vk::F1 + 8);
    imageSizeCommand(L"c_image_size", 32);
    EXPECT_EQ(viewWidth, 1024);
    endFrame();

    setView(240, 0, 783, 767, true);  // 544 wide
    release(vk::F1 + 4);
    imageSizeCommand(L"c_image_size", 32);
    EXPECT_EQ(viewWidth, 480);
    endFrame();
    release(vk::F1 + 4);
    imageSizeCommand(L"c_image_size", 32);
    EXPECT_EQ(viewWidth, 480);  // 512 is not below 480
    endFrame();

    keyDown(vk::Shift, 1);  // nothing while a modifier is held
    release(vk::F1 + 5);
    imageSizeCommand(L"c_image_size", 32);
    EXPECT_EQ(viewWidth, 480);
}

TEST_F(RenderSettingsTest, QualityKeysAndTheKaleidoscopeRememberTheChoice) {
    release('5');
    qualityCommand(L"c_r_quality");
    EXPECT_EQ(renderSettings.qualityMode, -1);
    EXPECT_EQ(halfResolution, 1);
    EXPECT_EQ(renderSettings.switchPicture, SwitchPicture::Low);
    endFrame();
    release('5');
    qualityCommand(L"c_r_quality");
    EXPECT_EQ(renderSettings.qualityMode, -1);
    endFrame();
    release('6');
    qualityCommand(L"c_r_quality");
    EXPECT_EQ(renderSettings.qualityMode, 0);  // automatic again: a light hint
    EXPECT_EQ(halfResolution, 1);

    kaleidoscopeMode = 1;
    switchResolution(0);
    EXPECT_EQ(renderSettings.lowResolutionChoice, 0);
    EXPECT_EQ(halfResolution, 1);  // the kaleidoscope keeps half resolution
}

TEST_F(RenderSettingsTest, SpeedKeysAndTargetRate) {
    release('8');
    speedCommand(L"c_r_speed");
    EXPECT_EQ(frameSchedule.speedMode, 2);
    endFrame();
    release('8');
    speedCommand(L"c_r_speed");
    EXPECT_EQ(frameSchedule.speedMode, 2);
    endFrame();
    release('0');
    speedCommand(L"c_r_speed");
    EXPECT_EQ(pacing.targetFps, 30);
}

TEST_F(RenderSettingsTest, LauncherMessageMovesOneStepPerFrame) {
    receiveLauncherMessage(launcherWParam, 8 | (2 << 6));
    EXPECT_EQ(renderSettings.launcherTargetRate, 40);
    int frames = 0;
    while (renderSettings.launcherTargetRate != 0 && frames < 10) {
        applyLauncherTarget();
        ++frames;
    }
    EXPECT_EQ(frames, 3);  // 25 → 30 → 35 → 40
    EXPECT_EQ(pacing.targetFps, 40);
    EXPECT_EQ(frameSchedule.speedMode, 2);
    EXPECT_EQ(launcherMessageLParam(), 8 | (2 << 6));

    receiveLauncherMessage(launcherWParam, 0);  // rate bits 0: no request
    EXPECT_EQ(renderSettings.launcherTargetRate, 0);
    receiveLauncherMessage(12345, 8);
    EXPECT_EQ(renderSettings.launcherTargetRate, 0);

    // Through the window's copy hook.
    eventHooks.onCopy = receiveLauncherHook;
    platform::sendMessage(mainWindow, msg::Copy, launcherWParam, 3);
    EXPECT_EQ(renderSettings.launcherTargetRate, 15);
}

}  // namespace
