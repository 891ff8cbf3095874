// The whole show on the headless platform, as the renderer runs it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "controls/tuning_control.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "shell/app.h"
#include "shell/pacing.h"
#include "shell/worker.h"
#include "show/process_main.h"
#include "show/show_reset.h"

namespace headless = platform::headless;

namespace {

struct ShowResult {
    headless::WindowImage image;
    int presents;
    int frames;
    std::vector<headless::RecordedMessageBox> boxes;
};

ShowResult runShow(const std::string& tuningText, int width, int height, int frames, long long seed = -1,
                   bool freshMachine = true) {
    if (freshMachine) headless::reset();
    headless::setScreenSize(width, height);
    initialiseApplication(processMain);
    resetShowState();
    frameStepLimit = frames;
    startSeed = seed;
    unattendedRun = 1;
    if (!tuningText.empty()) setTuningText(tuningText);
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    return ShowResult{headless::windowImage(), headless::presentCount(), framesStepped, headless::messageBoxes()};
}

std::uint32_t at(const headless::WindowImage& img, int x, int y) {
    return img.pixels[static_cast<std::size_t>(y) * img.width + x] & 0xFFFFFFu;
}

int litPixels(const headless::WindowImage& img, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += at(img, x, y) != 0;
    return n;
}

TEST(Show, SameArgumentsSameBytesAndTheSeedMatters) {
    const ShowResult a = runShow("", 320, 240, 40);
    const ShowResult b = runShow("", 320, 240, 40);
    ASSERT_EQ(a.presents, 40);
    EXPECT_TRUE(a.boxes.empty());
    EXPECT_EQ(a.image.pixels, b.image.pixels);
    EXPECT_GT(litPixels(a.image, 0, 0, 320, 240), 2000);  // a cloud, not an empty screen
    const ShowResult c = runShow("", 320, 240, 40, 7);
    EXPECT_NE(a.image.pixels, c.image.pixels);
}

// A display that holds each frame back (a compositor whose outputs are off) is no slow
// frame: the wait comes before the frame's clock starts, so half resolution stays off.
// The same time spent inside each frame is a slow machine, and switches it on.
TEST(Show, AWaitForTheFrameTurnIsNoSlowFrame) {
    headless::reset();
    headless::setFrameTurnWait(500);
    runShow("", 320, 240, 40, 5, false);
    EXPECT_EQ(halfResolution, 0);
    headless::reset();
    headless::setFrameCost(500);
    runShow("", 320, 240, 40, 5, false);
    EXPECT_EQ(halfResolution, 1);
}

TEST(Show, KaleidoscopeIsSymmetricAboutBothCentreLines) {
    // 160 frames: past the five seconds of the frame-rate line and the end-of-tuning note.
    const ShowResult r = runShow("randomSEED 7 K", 320, 240, 160);
    int asymmetric = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            asymmetric += at(r.image, x, y) != at(r.image, 319 - x, y) || at(r.image, x, y) != at(r.image, x, 239 - y);
    EXPECT_EQ(asymmetric, 0);
    EXPECT_GT(litPixels(r.image, 0, 0, 320, 240), 1000);
}

TEST(Show, F9DrawsTheLargestCentredSquareWithBlackBorders) {
    const ShowResult r = runShow("randomSEED 7 F9", 320, 240, 160);
    EXPECT_EQ(litPixels(r.image, 0, 0, 40, 240), 0);
    EXPECT_EQ(litPixels(r.image, 280, 0, 320, 240), 0);
    EXPECT_GT(litPixels(r.image, 40, 0, 280, 240), 1000);
}

TEST(Show, ControlWordsOfATuning) {
    // EXIT fades out and ends the run well before the frame limit.
    const ShowResult exitRun = runShow("randomSEED 7 10 EXIT", 160, 120, 400);
    EXPECT_LT(exitRun.frames, 20);
    // A hidden stretch is computed without drawing, and the show is drawn again after it.
    const ShowResult hidden = runShow("randomSEED 7 HIDE 200 SHOW", 160, 120, 260);
    EXPECT_EQ(hidden.frames, 260);
    EXPECT_LT(hidden.presents, 260 - 150);
    EXPECT_GT(litPixels(hidden.image, 0, 0, 160, 100), 200);
    // REPEAT fades out, leaves the tuning on the clipboard and starts the program again.
    const ShowResult repeat = runShow("randomSEED 7 5 REPEAT", 160, 120, 400);
    EXPECT_LT(repeat.frames, 30);
    ASSERT_EQ(headless::restartRequests().size(), 1u);
    EXPECT_EQ(headless::restartRequests()[0], L"/opt/glimmerset/glimmerset");
    EXPECT_NE(headless::clipboard().find("randomSEED 7 5 REPEAT"), std::string::npos);
    // An unattended pause does not stop the renderer.
    const ShowResult paused = runShow("randomSEED 7 space Sp 5", 160, 120, 30);
    EXPECT_EQ(paused.frames, 30);
}

// Bright grey pixels in the lower-left corner of a 400 × 300 picture, where the panels
// stand: the label text (the particles are coloured).
int panelTextPixels(const headless::WindowImage& img) {
    int grey = 0;
    for (int y = 150; y < 290; ++y)
        for (int x = 20; x < 280; ++x) {
            const std::uint32_t p = at(img, x, y);
            const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            grey += r > 100 && r == g && g == b;
        }
    return grey;
}

TEST(Show, ViewersF1ShowsTheTuningPanelButTheTuningsOwnF1DoesNot) {
    const ShowResult plain = runShow("randomSEED 7 5000", 400, 300, 100);
    // While a tuning plays the viewer's keys are deferred and replayed at the end of a
    // frame, where the exit, help and information checks of the next frame see them.
    headless::reset();
    headless::setPresentHook([](int n) {
        if (n != 40) return;
        headless::postFromOutside(msg::KeyDown, vk::F1, 0);
        headless::postFromOutside(msg::KeyUp, vk::F1, 0);
    });
    const ShowResult viewer = runShow("randomSEED 7 5000", 400, 300, 100, -1, false);
    EXPECT_GT(panelTextPixels(viewer.image), panelTextPixels(plain.image) + 200);
    // The tuning's own F1 is seen only by the commands after the macro step, so it
    // opens nothing: the corner shows what it shows without it.
    const ShowResult own = runShow("randomSEED 7 f1 F1 5000", 400, 300, 100);
    EXPECT_EQ(panelTextPixels(own.image), panelTextPixels(plain.image));
}

// A close from outside while the worker waits on the system (the launcher's answer, the
// shell starting the music, the restart) ends the run at once: the run is over while the
// hung call still hangs, and the show never continues after it.
// The launcher's message arrives on the window's thread while the frame loop runs on the
// worker: the request is shared between the two (ThreadSanitizer runs this too).
TEST(Show, ALauncherMessageFromOutsideSteersTheRunningShow) {
    static std::atomic<int> rateAtEnd{0};
    rateAtEnd = 0;
    headless::reset();
    headless::setScreenSize(96, 64);
    headless::setPresentHook([](int n) {
        if (n == 3) headless::postFromOutside(msg::Copy, 347347347, 8 | (1 << 6));  // 40 frames/s, speed 1
        if (n == 40) rateAtEnd = pacing.targetFps;
    });
    initialiseApplication(processMain);
    resetShowState();
    frameStepLimit = 45;
    unattendedRun = 1;
    EXPECT_EQ(runEntry({L"/opt/glimmerset/glimmerset"}, 1), 0);
    EXPECT_EQ(rateAtEnd, 40) << "the rate moves toward the launcher's, five a frame";
}

TEST(Show, ACloseEndsTheRunWhileTheWorkerWaitsOnTheSystem) {
    static std::atomic<int> entered{0}, released{0}, returned{0};
    static auto hangUntilReleased = [] {
        entered = 1;
        headless::postFromOutside(msg::Close, 0, 0);
        // Hung until the test lets go; ten seconds at most, so a failure cannot hang the suite.
        for (int i = 0; i < 1000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        returned = 1;
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("glimmerset-wait-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "song.mp3") << "music";
    enum class Blocks { Launcher, Shell };
    struct Case {
        const char* name;
        std::string tuning;
        Blocks blocks;
    };
    const Case cases[] = {
        {"launcher on Esc", "", Blocks::Launcher},
        {"music start", "musicIS song.mp3 randomSEED 7 50", Blocks::Shell},
        {"restart", "randomSEED 7 5 REPEAT", Blocks::Shell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entered = released = returned = 0;
        headless::reset();
        headless::setScreenSize(160, 120);
        if (c.blocks == Blocks::Launcher) {
            headless::setLauncherReceiver([](unsigned, platform::WParam, platform::LParam) { hangUntilReleased(); });
            headless::setPresentHook([](int n) {
                if (n != 5) return;
                headless::postFromOutside(msg::KeyDown, vk::Escape, 0);
                headless::postFromOutside(msg::KeyUp, vk::Escape, 0);
            });
        } else {
            headless::setShellHook([] { hangUntilReleased(); });
        }
        initialiseApplication(processMain);
        resetShowState();
        frameStepLimit = 400;
        unattendedRun = 1;
        if (!c.tuning.empty()) setTuningText(c.tuning);
        EXPECT_EQ(runEntry({(folder / "glimmerset").wstring()}, 1), 0);
        EXPECT_EQ(entered, 1);
        EXPECT_EQ(returned, 0) << "the run waited for the hung call";
        EXPECT_TRUE(workerStopped());
        EXPECT_FALSE(headless::windowExists());
        const int frames = framesStepped;
        released = 1;
        for (int i = 0; i < 1000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(framesStepped, frames);  // the stopped worker never steps again
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
