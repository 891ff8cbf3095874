// Tuning sources, header fields and seeding.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "input/data_folders.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/input_state.h"
#include "show/process_main.h"
#include "space/random.h"

namespace headless = platform::headless;

namespace {

int firstDrawAfter(unsigned seed) {
    seedRandom(seed);
    return randomNext();
}

class TuningTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetInputState();
        resetMacroPlayer();
        resetKeyNames();
        installKeyNameReplacements();
        resetTuning();
        resetDataFolders();
        resetProcessState();
        deriveModuleName(L"C:\\Shows\\Glimmerset.scr");
        resetRandom();
    }
    void TearDown() override {
        resetTuning();
        resetMacroPlayer();
        resetRandom();
        resetProcessState();
        deriveModuleName(L"");
    }
    // The first draw tells which seed the load used.
    void expectSeeded(unsigned seed) {
        const int draw = randomNext();
        EXPECT_EQ(draw, firstDrawAfter(seed));
    }
    std::string nextMacroToken() { return nextToken() ? std::string(macro.token) : std::string("<end>"); }
};

TEST_F(TuningTest, ShippedBlockPlaysAndTheClipboardIsNotRead) {
    platform::writeClipboardText("Glimmerset randomSEED 7 En");
    loadPreset();
    ASSERT_TRUE(macroIsPlaying());
    EXPECT_EQ(hiddenPlayback, 0);
    expectSeeded(34664);
    for (int f = 0; f < 4; ++f) {
        macroStep();
        EXPECT_EQ(input.released[222], 1) << f;  // "Qo": one palette back per frame
        endFrame();
    }
    EXPECT_EQ(macroStep(), 0);
}

TEST_F(TuningTest, ClipboardSourceNeedsTheModuleNameExactly) {
    std::memcpy(embeddedTuning, "PlayBuffer", 11);
    platform::writeClipboardText("Glimmerset randomSEED 7 En");
    loadPreset();
    ASSERT_TRUE(macroIsPlaying());
    expectSeeded(7);
    macroStep();
    EXPECT_EQ(input.released[13], 1);

    for (const char* text : {"glimmerset randomSEED 7 En", "GlimmersetX randomSEED 7 En", "randomSEED 7 En", ""}) {
        resetRandom();
        resetMacroPlayer();
        headless::reset();
        hiddenPlayback = 1;
        platform::writeClipboardText(text);
        loadPreset();
        EXPECT_FALSE(macroIsPlaying()) << text;
        EXPECT_EQ(hiddenPlayback, 0) << text;
        expectSeeded(1);  // not seeded at all
    }
}

TEST_F(TuningTest, HeaderFieldsInTheirOrder) {
    struct Case { const char* text; const char* music; long seed; const char* firstMacroToken; };
    const Case cases[] = {
        {"nameIS Dawn musicIS dawn.mp3 randomSEED 5 a", "dawn.mp3", 5, "a"},
        {"musicIS dawn.mp3 a", "dawn.mp3", -1, "a"},
        {"randomSEED 12.5 a", "", 12, "a"},
        {"randomSEED 0.6 a", "", 1, "a"},
        {"randomSEED 4294967301 a", "", 5, "a"},                  // low 32 bits
        {"randomSEED 5 musicIS dawn.mp3", "", 5, "musicIS"},     // out of order: a word
        {"musicIS dawn.mp3 nameIS Dawn", "dawn.mp3", -1, "nameIS"},
        {"randomSEED abc a", "", -1, "abc"},                     // put back for the macro
        {"randomSEED 0 a", "", -1, "0"},                         // 0 is a word
        {"nameis x a", "", -1, "nameis"},                        // case matters
        {"nameIS", "", -1, "<end>"},                             // header never replayed
        {"nameIS x musicIS", "", -1, "<end>"},
        {"randomSEED", "", -1, "<end>"},
        {"", "", -1, "<end>"},
    };
    for (const Case& c : cases) {
        resetRandom();
        headless::reset();
        platform::sleepMilliseconds(40000);  // the clock seed is 40000 & 0x7fff
        EXPECT_TRUE(loadTuningText(c.text)) << c.text;
        EXPECT_STREQ(tuning.musicName, c.music) << c.text;
        expectSeeded(c.seed < 0 ? (40000u & 0x7FFFu) : static_cast<unsigned>(c.seed));
        EXPECT_EQ(nextMacroToken(), c.firstMacroToken) << c.text;
    }
    // The seed -1 asks for the clock.
    headless::reset();
    platform::sleepMilliseconds(1234);
    loadTuningText("randomSEED -1");
    expectSeeded(1234);
}

// The renderer's choice: the seed a tuning leaves to the clock comes from the machine's,
// so that it differs from run to run, while the virtual clock that paces the show stays.
TEST_F(TuningTest, TheClockSeedMayComeFromTheMachine) {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    for (const char* text : {"randomSEED -1 K", "K 20"}) {
        headless::reset();
        headless::setMachineTickCount(true);
        platform::sleepMilliseconds(1234);
        const long long before = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        loadTuningText(text);
        const int draw = randomNext();
        const long long after = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        bool seededThen = false;
        for (long long t = before; t <= after && !seededThen; ++t)
            seededThen = draw == firstDrawAfter(static_cast<unsigned>(t) & 0x7FFFu);
        EXPECT_TRUE(seededThen) << text;
        EXPECT_EQ(platform::milliseconds(), 1234u) << text;  // the show's time is the virtual one
        headless::reset();  // and a new machine counts virtual ticks again
        platform::sleepMilliseconds(1234);
        loadTuningText(text);
        expectSeeded(1234);
    }
}

TEST_F(TuningTest, MusicNameIsCutTo255Characters) {
    loadTuningText("musicIS " + std::string(600, 'm') + " a");
    EXPECT_EQ(std::strlen(tuning.musicName), 255u);
    EXPECT_EQ(nextMacroToken(), "a");
}

TEST_F(TuningTest, TextsAreReadOnlyWithinTheirBounds) {
    // A block written to its last byte has no terminating zero.
    std::memset(embeddedTuning, 'q', embeddedTuningSize);
    loadPreset();
    ASSERT_TRUE(macroIsPlaying());
    std::size_t total = 0;
    int count = 0;
    while (nextToken()) {
        total += static_cast<std::size_t>(macro.tokenLength);
        ++count;
    }
    EXPECT_EQ(total, embeddedTuningSize);  // 16 × 1023 + 16
    EXPECT_EQ(count, 17);

    // A zero byte inside a clipboard text ends it.
    std::memcpy(embeddedTuning, "PlayBuffer", 11);
    platform::writeClipboardText(std::string("Glimmerset a\0 A", 15));
    loadPreset();
    ASSERT_TRUE(macroIsPlaying());
    EXPECT_EQ(nextMacroToken(), "a");
    EXPECT_EQ(nextMacroToken(), "<end>");
}

TEST_F(TuningTest, SuppliedTextTakesThePlaceOfTheBlock) {
    setTuningText("randomSEED 99 En");
    loadPreset();
    ASSERT_TRUE(macroIsPlaying());
    expectSeeded(99);
    EXPECT_EQ(nextMacroToken(), "En");
    // A REPEAT hands the whole text on, header included.
    EXPECT_EQ(copyTuningToClipboard(), 1);
    EXPECT_EQ(headless::clipboard(), "randomSEED 99 En");
}

}  // namespace
