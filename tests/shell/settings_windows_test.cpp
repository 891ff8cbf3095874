// The preview and settings windows on the headless platform: what they paint, the click
// that opens the web site and ends the run, and a close that opens nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "shell/app.h"
#include "shell/settings_windows.h"
#include "shell/window.h"
#include "shell/worker.h"

namespace headless = platform::headless;

namespace {

platform::DecodedPicture builtIn(const char* name) {
    std::vector<std::uint8_t> bytes;
    platform::DecodedPicture picture;
    EXPECT_TRUE(platform::resourceBytes(name, bytes)) << name;
    EXPECT_TRUE(platform::decodePicture(bytes.data(), bytes.size(), picture)) << name;
    return picture;
}

// Every pixel of the window: the picture's where it lies at (x, y), black elsewhere.
void expectPictureAt(const platform::DecodedPicture& picture, int x, int y) {
    const headless::WindowImage image = headless::windowImage();
    int wrong = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            const int px = col - x, py = row - y;
            const bool inside = px >= 0 && py >= 0 && px < picture.width && py < picture.height;
            const std::uint32_t want =
                inside ? picture.pixels[static_cast<std::size_t>(py) * picture.width + px] : 0xFF000000u;
            if ((image.pixels[static_cast<std::size_t>(row) * image.width + col] & 0xFFFFFF) != (want & 0xFFFFFF))
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << "picture expected at " << x << ", " << y;
}

class SettingsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        initialiseApplication(nullptr);
    }
};

TEST_F(SettingsWindowsTest, PreviewIsCentredOnBlackAndClippedWhenTooSmall) {
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {{152, 112, 0, 0}, {160, 120, 4, 4}, {140, 100, -6, -6}, {153, 113, 0, 0}};
    const platform::DecodedPicture picture = builtIn("PreviewGlimmerset");
    ASSERT_EQ(picture.width, 152);
    ASSERT_EQ(picture.height, 112);
    for (const Case& c : cases) {
        headless::reset();
        initialiseApplication(nullptr);
        headless::addForeignWindow(4242, c.width, c.height);
        headless::postFromOutside(msg::Paint, 0, 0);
        headless::postFromOutside(msg::Destroy, 0, 0);
        EXPECT_EQ(runEntry({L"Glimmerset.scr", L"/p", L"4242"}, 1), 0);
        EXPECT_EQ(runMode, RunMode::Preview);
        SCOPED_TRACE(c.width);
        expectPictureAt(picture, c.x, c.y);
    }
}

TEST_F(SettingsWindowsTest, ClickOpensTheSiteAndTheWaitEndsTheRun) {
    // The system paints the window once it is shown; then the button goes down and up.
    headless::postFromOutside(msg::Paint, 0, 0);
    headless::postFromOutside(msg::LButtonDown, 0, 10 | (10 << 16));
    headless::postFromOutside(msg::LButtonUp, 0, 10 | (10 << 16));
    EXPECT_EQ(runEntry({L"Glimmerset.scr", L"/c"}, 1), 0);
    EXPECT_EQ(runMode, RunMode::Settings);
    EXPECT_EQ(headless::openedPaths(), std::vector<std::wstring>{siteAddress});
    EXPECT_EQ(std::wstring(siteAddress).rfind(L"https://", 0), 0u);
    EXPECT_FALSE(workerStopped());  // the wait returned by itself and closed the window
    EXPECT_FALSE(headless::windowExists());
    EXPECT_EQ(headless::windowImage().width, 238);
    expectPictureAt(builtIn("ParametersWindow"), 0, 0);
}

TEST_F(SettingsWindowsTest, CloseWithoutAClickOpensNothing) {
    headless::postFromOutside(msg::Paint, 0, 0);
    headless::postFromOutside(msg::LButtonDown, 0, 0);  // pressed, never released
    // The close comes while the worker waits.
    std::thread closer([] {
        while (processEnded.load() != 0) std::this_thread::yield();
        headless::postFromOutside(msg::Close, 0, 0);
    });
    EXPECT_EQ(runEntry({L"Glimmerset.scr", L"/c:1234"}, 1), 0);
    closer.join();
    EXPECT_TRUE(headless::openedPaths().empty());
    EXPECT_TRUE(workerStopped());
    EXPECT_FALSE(headless::windowExists());
}

TEST_F(SettingsWindowsTest, EscClosesLikeTheCloseBox) {
    headless::postFromOutside(msg::Paint, 0, 0);
    std::atomic<bool> closedByEsc{false};
    std::thread presser([&closedByEsc] {
        while (processEnded.load() != 0) std::this_thread::yield();
        headless::postFromOutside(msg::KeyDown, vk::Escape, 0);
        // A window that stays after Esc is closed from outside, so that the run ends anyway.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (headless::windowExists() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        closedByEsc = !headless::windowExists();
        if (!closedByEsc) headless::postFromOutside(msg::Close, 0, 0);
    });
    EXPECT_EQ(runEntry({L"Glimmerset.scr", L"/c"}, 1), 0);
    presser.join();
    EXPECT_TRUE(closedByEsc);
    EXPECT_TRUE(headless::openedPaths().empty());
    EXPECT_TRUE(workerStopped());
}

TEST_F(SettingsWindowsTest, APaintInsideAPaintDrawsNothing) {
    settingsPainting = 1;  // a paint is in progress
    paintSettings();
    EXPECT_EQ(eventHooks.onLeftButtonUp, nullptr);
    settingsPainting = 0;
    paintSettings();
    paintSettings();
    EXPECT_EQ(eventHooks.onLeftButtonUp, &openWebSite);
    EXPECT_EQ(settingsHooksInstalled, 1);
    EXPECT_EQ(settingsPainting, 0);
}

}  // namespace
