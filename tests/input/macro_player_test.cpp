// Key names, the macro grammar and the one-event-per-frame player.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "controls/commands.h"
#include "controls/overlays.h"
#include "input/macro_player.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "shell/timer_slots.h"
#include "show/process_main.h"
#include "support/frame_fixture.h"

namespace headless = platform::headless;

namespace {

class MacroPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetInputState();
        resetMacroPlayer();
        resetKeyNames();
        installKeyNameReplacements();
        setUpPolledKeys();
    }
    void TearDown() override {
        resetMacroPlayer();
        resetKeyNames();
        resetInputState();
    }

    void play(const std::string& text) {
        text_ = text;
        setMacroText(text_.c_str(), text_.size());
        macro.macroPlaying = macro.macroText;
    }

    // Runs frames as the frame step does and notes the first frame (1-based) in which the
    // key showed as released and as down; 0 when never.
    struct Seen { int pressedAt = 0, releasedAt = 0; };
    Seen runFrames(int key, int frames) {
        Seen seen;
        for (int f = 1; f <= frames; ++f) {
            macroStep();
            if (input.down[key] && !seen.pressedAt) seen.pressedAt = f;
            if (input.released[key] && !seen.releasedAt) seen.releasedAt = f;
            endFrame();
        }
        return seen;
    }

    std::vector<std::string> tokens() {
        std::vector<std::string> out;
        while (nextToken()) out.emplace_back(macro.token);
        return out;
    }

    std::string text_;
};

TEST_F(MacroPlayerTest, KeyNameTables) {
    struct Case { const char* name; int code; int isRelease; };
    const Case cases[] = {
        {"A", 65, 1}, {"a", 65, 0}, {"Z", 90, 1}, {"N0", 48, 1}, {"n9", 57, 0},
        {"F1", 112, 1}, {"f12", 123, 0}, {"REPEAT", 8, 1}, {"backsp", 8, 0},
        {"Tb", 9, 1}, {"enter", 13, 0}, {"Sh", 16, 1}, {"sh", 16, 0}, {"Ct", 17, 1},
        {"At", 18, 1}, {"EXIT", 19, 1}, {"break", 19, 0}, {"Esc", 27, 1}, {"Sp", 32, 1},
        {"space", 32, 0}, {"pu", 33, 0}, {"Pd", 34, 1}, {"SHOW", 35, 1}, {"end", 35, 0},
        {"HIDE", 36, 1}, {"home", 36, 0}, {"CL", 37, 1}, {"cd", 40, 0}, {"In", 45, 1},
        {"del", 46, 0}, {"Pl", 107, 1}, {"pl", 107, 0}, {"Mn", 109, 1}, {"mn", 109, 0},
        {"Cn", 186, 1}, {"colon", 186, 0}, {"Lc", 188, 1}, {"rcorner", 190, 0},
        {"Sl", 191, 1}, {"Lb", 219, 1}, {"BSl", 220, 1}, {"rbracket", 221, 0},
        {"Qo", 222, 1}, {"quote", 222, 0},
        // Names in neither table: case matters, and no table holds these.
        {"qo", 0, 0}, {"Home", 0, 0}, {"", 0, 0}, {"0", 0, 0}, {"F13", 0, 0}, {"AA", 0, 0},
    };
    for (const Case& c : cases) {
        const KeyNameMatch m = lookupKeyName(c.name);
        EXPECT_EQ(m.code, c.code) << c.name;
        if (c.code) {
            EXPECT_EQ(m.isRelease, c.isRelease) << c.name;
        }
    }
    // No name presses Ctrl or Alt.
    for (int k = 0; k < 256; ++k)
        for (const char* n : {keyNames.release[k], keyNames.press[k]})
            if (n) {
                const KeyNameMatch m = lookupKeyName(n);
                EXPECT_FALSE((m.code == 17 || m.code == 18) && !m.isRelease) << n;
            }
    // The set-up supplies the release names: before it, "Qo" names nothing.
    resetKeyNames();
    EXPECT_EQ(lookupKeyName("Qo").code, 0);
    EXPECT_EQ(lookupKeyName("quote").code, 222);
}

TEST_F(MacroPlayerTest, LineEndsAndSeparators) {
    play("a\r\nb  c \nd\ne\r\r\n\nf");
    // CR-LF and space-LF separate; a bare line feed is part of a token.
    EXPECT_EQ(tokens(), (std::vector<std::string>{"a", "b", "c", "d\ne", "\nf"}));
    // The end of the text puts the read position back to the start.
    EXPECT_EQ(macro.readPos, 0u);
    EXPECT_EQ(nextToken(), 1);
    EXPECT_STREQ(macro.token, "a");
}

TEST_F(MacroPlayerTest, LongRunsAreCutAt1023Characters) {
    play(std::string(1023, 'x') + " a " + std::string(2047, 'y'));
    const auto t = tokens();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], std::string(1023, 'x'));
    EXPECT_EQ(t[1], "a");
    EXPECT_EQ(t[2].size(), 1023u);
    EXPECT_EQ(t[3].size(), 1023u);
    EXPECT_EQ(t[4], "y");
}

TEST_F(MacroPlayerTest, NumberClassification) {
    struct Case { const char* token; int isNumber; std::int64_t number; };
    const Case cases[] = {
        {"10", 1, 10}, {"2.7", 1, 2}, {"12.5", 1, 12}, {"0.6", 1, 1}, {"0.4", 1, 0},
        {"-0.5", 1, -1}, {"-3", 1, -3}, {"1e3", 1, 1}, {".5", 1, 1},
        {"0", 0, 0}, {"0.0", 0, 0}, {"abc", 0, 0}, {"Qo", 0, 0}, {"0x10", 0, 0},
        {"99999999999999999999", 1, std::numeric_limits<std::int64_t>::max()},
        {"0.1e999", 1, std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        play(c.token);
        ASSERT_EQ(nextToken(), 1) << c.token;
        EXPECT_EQ(macro.tokenIsNumber, c.isNumber) << c.token;
        if (c.isNumber) {
            EXPECT_EQ(macro.tokenNumber, c.number) << c.token;
        }
    }
}

TEST_F(MacroPlayerTest, OneKeyEventPerFrameAndNumbersWait) {
    play("a A");
    Seen s = runFrames('A', 5);
    EXPECT_EQ(s.pressedAt, 1);
    EXPECT_EQ(s.releasedAt, 2);

    resetMacroPlayer();
    play("a 10 A");
    s = runFrames('A', 20);
    EXPECT_EQ(s.pressedAt, 1);
    EXPECT_EQ(s.releasedAt, 12);  // 11 frames after the press

    // 0.4 rounds to no wait and names nothing: one frame. 2.7 waits two.
    resetMacroPlayer();
    play("0.4 A");
    EXPECT_EQ(runFrames('A', 5).releasedAt, 2);
    resetMacroPlayer();
    play("2.7 A");
    EXPECT_EQ(runFrames('A', 6).releasedAt, 3);

    // Bare line feeds run the names together: nothing is pressed.
    resetMacroPlayer();
    play("a\nA");
    s = runFrames('A', 4);
    EXPECT_EQ(s.pressedAt + s.releasedAt, 0);
    resetMacroPlayer();
    play("a\r\nA");
    EXPECT_EQ(runFrames('A', 4).releasedAt, 2);
}

TEST_F(MacroPlayerTest, PolledKeysStayDownUntilReleased) {
    play("w 50 W");
    int framesDown = 0;
    for (int f = 0; f < 60; ++f) {
        macroStep();
        framesDown += input.down['W'];
        endFrame();
    }
    EXPECT_EQ(framesDown, 51);  // the press frame and the 50 waiting frames
    EXPECT_EQ(input.down['W'], 0);
}

TEST_F(MacroPlayerTest, EndOfTextStopsOnceAndForAll) {
    play("En");
    EXPECT_EQ(macroStep(), 1);
    EXPECT_EQ(input.released[13], 1);
    endFrame();
    EXPECT_EQ(macroStep(), 0);
    EXPECT_FALSE(macroIsPlaying());
    EXPECT_EQ(macro.stopRequested, 1);  // the frame step shows the end of the tuning
    endFrame();
    EXPECT_EQ(macroStep(), 0);
    EXPECT_EQ(macro.stopRequested, 0);
    EXPECT_EQ(input.released[13], 0);  // never read twice

    // A stop request from outside (Break) ends a waiting macro at the next step.
    play("100 A");
    EXPECT_EQ(macroStep(), 1);
    macro.stopRequested = 1;
    EXPECT_EQ(macroStep(), 0);
    EXPECT_FALSE(macroIsPlaying());
}

TEST_F(MacroPlayerTest, NegativeDelaysNeverRunOut) {
    play("-1 A");
    EXPECT_EQ(runFrames('A', 200).releasedAt, 0);
    EXPECT_TRUE(macroIsPlaying());
    macro.delayLeft = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(macroStep(), 1);
    EXPECT_EQ(macro.delayLeft, std::numeric_limits<std::int64_t>::min());  // no wrap-round
}

TEST_F(MacroPlayerTest, ControlWordsAreReportedWithTheirRelease) {
    play("HIDE SHOW REPEAT EXIT home Qo");
    const ControlWord expected[] = {ControlWord::Hide, ControlWord::Show, ControlWord::Repeat,
                                    ControlWord::Exit, ControlWord::None, ControlWord::None};
    const int codes[] = {36, 35, 8, 19, 36, 222};
    for (int i = 0; i < 6; ++i) {
        macroStep();
        EXPECT_EQ(macro.stepEvent.controlWord, expected[i]) << i;
        EXPECT_EQ(macro.stepEvent.code, codes[i]) << i;
        if (i < 4) {
            EXPECT_EQ(input.released[codes[i]], 1) << i;
        }
        endFrame();
    }
}

TEST_F(MacroPlayerTest, ViewerKeysAreDeferredWhileAMacroStepsAFrame) {
    play("100");
    keyDown('E', 0);  // before the step: dropped with the frame's flags
    macroStep();
    EXPECT_EQ(input.down['E'], 0);
    keyUp(27, 0);     // Esc during the macro frame: replayed at the frame's end
    EXPECT_EQ(input.released[27], 0);
    endFrame();
    EXPECT_EQ(input.released[27], 1);
    // The macro's own key events are never deferred.
    resetMacroPlayer();
    play("En");
    macroStep();
    EXPECT_EQ(input.released[13], 1);
    EXPECT_EQ(input.deferredCount, 0);
}

TEST_F(MacroPlayerTest, InputSetUp) {
    testing_support::TestFrame frame(1024, 768);
    resetKeyNames();
    resetTimerSlots();
    resetProcessState();
    resetOverlayState();  // a show run before may have left its key hints off
    for (int k = 0; k < 256; ++k) input.polled[k] = 0;
    input.deferralEnabled = 0;
    commands.flight.velocity = 3.0f;
    commands.centre.planar = 0;
    inputSetup();
    EXPECT_EQ(commands.flight.velocity, 0.0f);
    EXPECT_EQ(commands.centre.planar, 1);
    EXPECT_EQ(timerSlots.timerPhase[3], 1);
    EXPECT_EQ(timerSlots.timerOneShot[3], 1);
    EXPECT_EQ(lookupKeyName("EXIT").code, 19);
    EXPECT_EQ(input.polled[87], 1);
    EXPECT_EQ(input.polled[69], 0);
    EXPECT_EQ(input.deferralEnabled, 1);
    EXPECT_FLOAT_EQ(aspectFactor, 0.9375f);
    resetProcessState();
    resetCommandState();
}

}  // namespace
