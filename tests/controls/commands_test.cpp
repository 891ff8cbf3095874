// The control commands: key rules, ranges, hints, the motion model and the frame hooks.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/commands.h"
#include "controls/flash.h"
#include "controls/render_settings.h"
#include "frame/view.h"
#include "particles/palettes.h"
#include "particles/scene.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "raster/trails.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "support/headless_window.h"

namespace headless = platform::headless;

namespace {

enum class Hint { None, Light, Heavy };

int rebuilds = 0;
void countRebuild(const PaletteRow&) { ++rebuilds; }

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testing_support::openHeadlessWindow(), 0u);
        resetInputState();
        setUpPolledKeys();
        resetSceneState();
        resetPacing();
        pacingState.checkCountdown = 0;  // idle, so a heavy hint shows as a fresh 25-frame check
        resetRenderSettings();
        resetTrailState();
        resetHalfResolutionState();
        resetFlashState();
        flash.informationMode = 1;
        resetCommandState();
        paletteState.applyPalette = countRebuild;
        rebuilds = 0;
        ASSERT_EQ(cameraPool.select(1), 1);
        currentCamera->setOrbitAngle(kSceneTurn);
    }
    void TearDown() override {
        resetCommandState();
        resetSceneState();
        resetHalfResolutionState();
        resetTrailState();
        resetViewState();
    }

    static void hold(int key) { keyDown(key, 1); }
    static void letGo(int key) { keyUp(key, 1); }
    static void press(int key) {  // down and up within one frame
        keyDown(key, 1);
        keyUp(key, 1);
    }
    static void frame() {
        runCommands();
        endFrame();
    }
    // One frame with `key` released in it.
    static void tap(int key) {
        press(key);
        frame();
    }
    // The hint given since the last call: a light hint arms the pacing timer, a heavy one
    // stops it and starts a check of at least 25 frames.
    static Hint takeHint() {
        Hint h = Hint::None;
        if (timerSlots.timerPhase[pacingSlot]) h = Hint::Light;
        if (pacingState.checkCountdown == 25) h = Hint::Heavy;
        stopTimer(pacingSlot);
        pacingState.checkCountdown = 0;
        return h;
    }
};

TEST_F(CommandsTest, NothingActsWhileAModifierIsHeld) {
    for (int modifier : {vk::Shift, vk::Control, vk::Menu}) {
        hold(modifier);
        tap(vk::Return);
        tap('G');
        hold(vk::Prior);
        frame();
        letGo(vk::Prior);
        letGo(modifier);
        frame();
        EXPECT_EQ(paletteState.paletteIndex, 0) << modifier;
        EXPECT_EQ(commands.ghostLevel, 0) << modifier;
        EXPECT_EQ(zoom, 1.0f) << modifier;
        EXPECT_EQ(rebuilds, 0) << modifier;
    }
}

// A held modifier mutes the keys, not the motion: a flight coasts on, the bounds still
// pull back and a steered turn relaxes to its cruise rate.
TEST_F(CommandsTest, AHeldModifierLetsTheMotionGoOn) {
    hold('W');
    for (int i = 0; i < 10; ++i) frame();
    const float velocity = commands.flight.velocity;
    ASSERT_LT(velocity, -2.0f);
    hold(vk::Shift);  // W stays down: it must neither drive nor stop the flight
    float before = flyOffset;
    frame();
    EXPECT_NEAR(commands.flight.velocity, velocity + 6.0f / 15.0f, 1e-5f);  // coasting
    EXPECT_LT(flyOffset, before);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(commands.flight.moving, 0);
    letGo('W');

    moveCentre.y = 600.0f;
    commands.centre = Follower3D{};
    commands.centre.planar = 1;
    commands.centre.outside[0] = &moveCentre.x;
    commands.centre.outside[1] = &moveCentre.y;
    commands.centre.outside[2] = &flyOffset;
    frame();
    EXPECT_FLOAT_EQ(moveCentre.y, 593.85f);

    letGo(vk::Shift);
    hold('D');
    for (int i = 0; i < 4; ++i) frame();
    const float steered = currentCamera->orbitAngle;
    ASSERT_GT(steered, kSceneTurn);
    hold(vk::Control);  // D stays down but is muted: the turn relaxes to its cruise rate
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(currentCamera->orbitAngle, kSceneTurn);
    letGo('D');
    letGo(vk::Control);
}

TEST_F(CommandsTest, PaletteKeysWrapBothWays) {
    tap(222);  // quote from the first palette goes to the last
    EXPECT_EQ(paletteState.paletteIndex, 27);
    EXPECT_EQ(flash.cells, 28);
    EXPECT_EQ(flash.value, 27);
    tap(vk::Return);
    EXPECT_EQ(paletteState.paletteIndex, 0);
    for (int i = 1; i <= 28; ++i) {
        tap(vk::Return);
        EXPECT_EQ(paletteState.paletteIndex, i % 28);
    }
    EXPECT_EQ(rebuilds, 30);
}

TEST_F(CommandsTest, ColourSwitchesLightOneAmberCellWhenOn) {
    tap(220);
    EXPECT_EQ(paletteState.altColours, 1);
    EXPECT_EQ(flash.cells, 1);
    EXPECT_EQ(flash.value, 0);
    tap(191);
    EXPECT_EQ(paletteState.extraColours, 1);
    tap(220);
    EXPECT_EQ(paletteState.altColours, 0);
    EXPECT_EQ(flash.value, 2);
    EXPECT_EQ(rebuilds, 3);
}

TEST_F(CommandsTest, GhostLevelsEchoAndHints) {
    struct Step {
        int key;
        int level, trail, echo;
        Hint hint;
    };
    const Step steps[] = {
        {'F', 0, 0, 0, Hint::None},     // already at 0: no hint, trails stay off
        {'J', 0, 0, 0, Hint::None},     // echo keys do nothing without trails
        {'G', 1, 1001, 0, Hint::Heavy}, {'G', 2, 1002, 0, Hint::Heavy}, {'G', 3, 1003, 0, Hint::Heavy},
        {'G', 4, 1004, 0, Hint::Heavy}, {'G', 5, 1005, 0, Hint::Heavy},
        {'G', 5, 1005, 0, Hint::None},  // a sixth G keeps the top level
        {'J', 5, 1005, 1, Hint::Heavy}, {'J', 5, 1005, 2, Hint::None},
        {'H', 5, 1005, 1, Hint::None},  {'H', 5, 1005, 0, Hint::Light}, {'H', 5, 1005, 0, Hint::None},
        {'F', 4, 1004, 0, Hint::Light},
    };
    trailStrong = 1;
    for (const Step& s : steps) {
        tap(s.key);
        SCOPED_TRACE(testing::Message() << "key " << static_cast<char>(s.key) << " to level " << s.level);
        EXPECT_EQ(commands.ghostLevel, s.level);
        EXPECT_EQ(trailType, s.trail);
        EXPECT_EQ(echoPeriod, s.echo);
        EXPECT_EQ(takeHint(), s.hint);
    }
    EXPECT_EQ(trailStrong, 0);
    for (int i = 0; i < 4; ++i) tap('J');
    EXPECT_EQ(echoPeriod, 4);
}

TEST_F(CommandsTest, BoldStepsHintsAndBoldness) {
    tap('V');
    EXPECT_EQ(takeHint(), Hint::Light);  // the first V at the bottom still hints
    tap('V');
    EXPECT_EQ(takeHint(), Hint::None);   // the second in a row does not
    for (int i = 1; i <= 8; ++i) {
        tap('B');
        EXPECT_EQ(takeHint(), Hint::Heavy);
    }
    EXPECT_EQ(commands.boldLevel, 7);
    EXPECT_EQ(paletteState.boldness, 1.0f);
    EXPECT_EQ(flash.cells, 8);
    tap('V');
    EXPECT_EQ(commands.boldLevel, 6);
    EXPECT_EQ(paletteState.boldness, 6.0f / 7.0f);
    EXPECT_EQ(takeHint(), Hint::Light);
    EXPECT_GT(rebuilds, 0);  // boldChanged recoloured the brushes
}

TEST_F(CommandsTest, HeldIntensityKeyActsOnFirstAndThirdFrame) {
    commands.intensityLevel = 0.5f;
    hold(vk::Add);
    const float expected[] = {0.525f, 0.525f, 0.55f, 0.575f};
    for (float level : expected) {
        frame();
        EXPECT_NEAR(commands.intensityLevel, level, 1e-6f);
    }
    letGo(vk::Add);
    frame();
    hold(187);  // the main plus key; the count started again
    frame();
    EXPECT_NEAR(commands.intensityLevel, 0.6f, 1e-6f);
    letGo(187);
    frame();
    hold(189);  // minus wins over plus
    hold(107);
    frame();
    EXPECT_NEAR(commands.intensityLevel, 0.575f, 1e-6f);
    EXPECT_EQ(flash.cells, 41);  // truncate(1 / 0.025 + 1.5)
    EXPECT_EQ(flash.value, 23);
}

TEST_F(CommandsTest, IntensityCurveAndLimits) {
    hold(vk::Add);
    frame();
    EXPECT_EQ(commands.intensityLevel, 1.0f);
    EXPECT_EQ(particleIntensity, 1.0f);
    letGo(vk::Add);
    frame();
    commands.intensityLevel = 0.525f;
    hold(vk::Subtract);
    frame();
    EXPECT_NEAR(commands.intensityLevel, 0.5f, 1e-6f);
    EXPECT_NEAR(particleIntensity, 0.22f, 1e-6f);  // f = 1 − 0.5 / 0.625 = 0.2
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(commands.intensityLevel, 0.0f);
    EXPECT_NEAR(particleIntensity, 0.025f, 1e-7f);
}

TEST_F(CommandsTest, ZoomStopsAtItsLimitsAndDeleteRestoresIt) {
    hold(vk::Prior);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(zoom, 4.0f);
    letGo(vk::Prior);
    frame();
    EXPECT_EQ(takeHint(), Hint::Heavy);
    tap(vk::Delete);
    EXPECT_EQ(zoom, 1.0f);
    EXPECT_EQ(takeHint(), Hint::Heavy);
    hold(vk::Next);
    frame();
    EXPECT_FLOAT_EQ(zoom, 1.0f / 1.035f);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(zoom, 0.25f);
    letGo(vk::Next);
    frame();
    EXPECT_EQ(takeHint(), Hint::Light);
}

TEST_F(CommandsTest, FlightAcceleratesThenCoastsToAStop) {
    hold('W');
    // Acceleration 6 / 15 per frame: offsets −0.4, −1.2, −2.4.
    const float driven[] = {-0.4f, -1.2f, -2.4f};
    for (float v : driven) {
        frame();
        EXPECT_NEAR(flyOffset, v, 1e-5f);
    }
    letGo('W');
    frame();  // the release frame coasts: speed 1.2 − 0.4
    EXPECT_EQ(takeHint(), Hint::Heavy);
    EXPECT_NEAR(flyOffset, -3.2f, 1e-5f);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_NEAR(flyOffset, -3.6f, 1e-5f);
    EXPECT_EQ(commands.flight.moving, 0);
    hold('S');
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_LE(commands.flight.velocity, 6.0f);  // held at the maximum speed
    EXPECT_NEAR(commands.flight.velocity, 6.0f, 1e-5f);
    letGo('S');
    frame();
    EXPECT_EQ(takeHint(), Hint::Light);
    tap('Q');
    EXPECT_EQ(takeHint(), Hint::Heavy);
    EXPECT_LT(std::fabs(flyOffset), 6.0f);  // reset, then still coasting from 0
}

TEST_F(CommandsTest, CentreShiftStaysInItsPlane) {
    hold('S');
    for (int i = 0; i < 3; ++i) frame();
    letGo('S');
    for (int i = 0; i < 20; ++i) frame();
    const float fly = flyOffset;
    ASSERT_NE(fly, 0.0f);
    hold(vk::Up);
    hold(vk::Right);
    frame();
    const float b = 8.0f / 15.0f;
    EXPECT_NEAR(moveCentre.x, b * 0.70710678f, 1e-5f);
    EXPECT_NEAR(moveCentre.y, -b * 0.70710678f, 1e-5f);
    EXPECT_EQ(flyOffset, fly);
    EXPECT_EQ(commands.moveMarkerDue, 1);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(length(commands.centre.velocity), 8.0f, 1e-4f);
    EXPECT_EQ(flyOffset, fly);
    letGo(vk::Up);
    letGo(vk::Right);
    commands.moveMarkerDue = 0;
    tap(vk::Insert);
    EXPECT_EQ(commands.moveMarkerDue, 1);
    EXPECT_LT(std::fabs(moveCentre.x), 8.0f);  // back at the centre, still coasting
    EXPECT_EQ(flyOffset, fly);
}

TEST_F(CommandsTest, SoftBoundsPullFivePercentOfTheExcess) {
    struct Case {
        float* value;
        float start, after;
    };
    viewWidth = 1024;  // horizontal limit 1024 × 477 / 768 = 636
    viewHeight = 768;
    const Case cases[] = {
        {&moveCentre.y, 600.0f, 593.85f}, {&moveCentre.y, -600.0f, -593.85f}, {&moveCentre.y, 477.0f, 477.0f},
        {&moveCentre.x, -736.0f, -731.0f}, {&moveCentre.x, 630.0f, 630.0f},
        {&flyOffset, 450.0f, 445.0f},      {&flyOffset, -350.0f, -350.0f},
    };
    for (const Case& c : cases) {
        clearFollowers();
        *c.value = c.start;
        frame();
        EXPECT_FLOAT_EQ(*c.value, c.after) << c.start;
    }
}

TEST_F(CommandsTest, RotationRelaxesToCruiseUnlessFree) {
    const float d = 0.03926991f;
    const float step = (d - kSceneTurn) / 15.0f;
    hold('D');
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_NEAR(commands.spinRate, kSceneTurn + 4 * step, 1e-6f);
    EXPECT_EQ(currentCamera->orbitAngle, commands.spinRate);
    letGo('D');
    int frames = 0;
    float last = commands.spinRate;
    while (commands.spinning && frames < 10) {
        frame();
        ++frames;
        EXPECT_LE(last - commands.spinRate, step * 1.0001f);  // no faster than spinStep
        last = commands.spinRate;
    }
    EXPECT_LE(frames, 5);
    EXPECT_EQ(commands.spinRate, kSceneTurn);
    EXPECT_EQ(currentCamera->orbitAngle, kSceneTurn);

    hold('D');
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(commands.spinRate, d);  // capped at the top rate
    tap('X');
    EXPECT_EQ(commands.freeRotation, 1);
    letGo('D');
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(currentCamera->orbitAngle, d);  // free: the rate stays
    tap('X');
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(currentCamera->orbitAngle, kSceneTurn);  // not free: back to cruise
}

TEST_F(CommandsTest, RotationKeepsTheCameraRateUntilSteered) {
    tap('X');
    tap('X');
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(currentCamera->orbitAngle, kSceneTurn);
    EXPECT_EQ(commands.spinning, 0);
}

TEST_F(CommandsTest, MultiscopeOwnsTheTrailsAndGivesThemBack) {
    tap('G');
    tap('G');
    tap('J');
    ASSERT_EQ(trailType, 1002);
    renderSettings.lowResolutionChoice = 0;
    tap('K');
    EXPECT_EQ(kaleidoscopeMode, 1);
    EXPECT_EQ(halfResolution, 1);
    EXPECT_EQ(commandsCarryOver(), 0);
    tap('M');
    EXPECT_EQ(trailType, 1003);
    EXPECT_EQ(echoPeriod, 0);
    EXPECT_EQ(trailStrong, 1);
    EXPECT_EQ(commandsPreClear(), 0);
    EXPECT_EQ(commandsCarryOver(), 1);
    tap('G');  // the ghost keys wait while multiscope runs
    EXPECT_EQ(commands.ghostLevel, 2);
    tap(190);
    tap(190);
    tap(190);
    EXPECT_EQ(commands.multiscopeDepth, 4);
    EXPECT_EQ(trailType, 1005);
    tap('K');
    EXPECT_EQ(kaleidoscopeMode, 0);
    EXPECT_EQ(halfResolution, 0);
    EXPECT_EQ(takeHint(), Hint::Heavy);
    EXPECT_EQ(trailType, 1002);
    EXPECT_EQ(echoPeriod, 1);
    EXPECT_EQ(trailStrong, 0);
    EXPECT_EQ(commands.savedTrailType, -1);
}

TEST_F(CommandsTest, KaleidoscopeViewsWrapAndAreRemembered) {
    tap('L');  // nothing while off
    EXPECT_EQ(commands.kaleidoscopeView, 1);
    tap('K');
    tap('L');
    EXPECT_EQ(kaleidoscopeMode, 4);
    EXPECT_EQ(flash.value, 3);
    tap(186);
    EXPECT_EQ(kaleidoscopeMode, 1);
    tap(186);
    tap('K');
    renderSettings.lowResolutionChoice = 1;
    tap('K');
    EXPECT_EQ(kaleidoscopeMode, 2);
    tap('K');
    EXPECT_EQ(halfResolution, 1);  // the remembered choice comes back
}

TEST_F(CommandsTest, SpeedAndHardnessSteps) {
    tap('4');
    tap('4');
    EXPECT_EQ(commands.hardness, 5);
    EXPECT_EQ(flash.value, 2);
    tap('3');
    tap('3');
    tap('3');
    EXPECT_EQ(commands.hardness, 25);
    EXPECT_EQ(flash.value, 0);
    const float table[] = {0.33f, 0.45f, 0.66f, 1.0f, 1.5f, 2.25f, 3.375f};
    for (int i = 0; i < 4; ++i) tap('1');
    EXPECT_EQ(commands.speedLevel, 0);
    for (int level = 0; level < 7; ++level) {
        EXPECT_EQ(commands.speedFactor, table[level]);
        tap('2');
    }
    EXPECT_EQ(commands.speedLevel, 6);
    EXPECT_EQ(commands.speedFactor, 3.375f);
}

TEST_F(CommandsTest, FrameHooks) {
    struct Case {
        int trail, mode, multiscope, switched;
        int preClear, carryOver;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1, 0}, {1003, 0, 0, 0, 0, 0}, {1003, 0, 0, 1, 0, 1},
        {0, 2, 1, 0, 0, 1}, {0, 0, 1, 0, 1, 0},    {0, 2, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        trailType = c.trail;
        kaleidoscopeMode = c.mode;
        commands.multiscope = c.multiscope;
        halfSwitchChanged = c.switched;
        EXPECT_EQ(commandsPreClear(), c.preClear) << c.trail << " " << c.mode << " " << c.multiscope;
        EXPECT_EQ(commandsCarryOver(), c.carryOver) << c.trail << " " << c.mode << " " << c.multiscope;
    }
}

}  // namespace
