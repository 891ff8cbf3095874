// The page's address: tunings read as every text from outside and played as the desktop
// plays them, bounded sizes and frame counts, and the checksum both the page and the Linux
// renderer print.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "input/key_names.h"
#include "main/web_params.h"
#include "renderer/frame_checksum.h"

namespace {
const std::optional<std::string> none;
std::optional<std::string> given(const char* text) { return std::string(text); }
}  // namespace

TEST(FrameChecksum, IsFnv1a64OfTheRgbBytesFromTheTop) {
    EXPECT_EQ(checksumText(frameChecksum(nullptr, 0)), "cbf29ce484222325");  // the offset basis
    // The alpha byte is not part of the picture; the bytes are R, G, B: "abc" in ASCII.
    const std::uint32_t abc[] = {0xFF616263u};
    const std::uint32_t abcNoAlpha[] = {0x00616263u};
    EXPECT_EQ(checksumText(frameChecksum(abc, 1)), "e71fa2190541574b");  // FNV-1a 64 of "abc"
    EXPECT_EQ(frameChecksum(abc, 1), frameChecksum(abcNoAlpha, 1));
    const std::uint32_t two[] = {1u, 2u}, swapped[] = {2u, 1u};
    EXPECT_NE(frameChecksum(two, 2), frameChecksum(swapped, 2));
}

TEST(PageTuning, RefusesOnlyWhatTheDesktopCannotPlayEither) {
    const char* const playable[] = {
        "randomSEED 7 K",
        "randomSEED 7 kaleido",  // a word that names no key: skipped, as on the desktop
        "K\x01L",                // a control character is part of a word
        " \r\n ",                // empty: the show without a tuning
    };
    for (const char* text : playable) {
        std::string problem;
        EXPECT_TRUE(checkTuningText(text, problem)) << text;
        EXPECT_EQ(problem, "") << text;
    }
    std::string problem;
    EXPECT_TRUE(checkTuningText(std::string(16384, 'K'), problem));
    EXPECT_FALSE(checkTuningText(std::string(16385, 'K'), problem));
    EXPECT_EQ(problem, "it is longer than 16384 characters");
}

TEST(PageTuning, TheNoticeNamesTheWordsThatNameNoKeyWithTheKeyMeant) {
    struct Case { const char* text; const char* remarks; };
    const Case cases[] = {
        {"randomSEED 7 K", ""},
        {"nameIS x musicIS song.mp3 randomSEED 7 w 200 W En", ""},
        {"randomSEED 7", ""},
        {"K\r\nL HIDE 20 SHOW REPEAT EXIT 0 -0 0.0", ""},  // a zero is a wait, not a word
        {"nameIS", ""},                                    // a header field without its value
        {"randomSEED 13 G G J 30 En \\ 40 K pd 10 Pd",
         "words that name no key are skipped, a frame each: '\\' (bslash?)"},
        {"randomSEED notanumber K", "words that name no key are skipped, a frame each: 'notanumber'"},
        {"randomSEED 7 kaleido Enter kaleido ENTER ESC sP",
         "words that name no key are skipped, a frame each: 'kaleido', 'Enter' (enter?), 'ENTER' (enter?), "
         "'ESC' (Esc or esc?), 'sP' (Sp?)"},
        {"/ ' ; , . [ ] + - hide Exit",
         "words that name no key are skipped, a frame each: '/' (slash?), ''' (quote?), ';' (colon?), "
         "',' (lcorner?), '.' (rcorner?), '[' (lbracket?) and 5 more"},
        {"K\x01L \xA0", "words that name no key are skipped, a frame each: 'K\\x01L', '\\xA0'"},
        {" \r\n ", "the tuning is empty (the show plays without one)"},
    };
    for (const Case& c : cases) EXPECT_EQ(tuningRemarks(c.text), c.remarks) << c.text;
}

TEST(PageTuning, EverySuggestedNameIsAKeyName) {
    resetKeyNames();
    installKeyNameReplacements();
    const char* const close[] = {"\\", "|", "/", "?", "'", "\"", ";", ":", ",", "<", ".", ">",
                                 "[", "{", "]", "}", "+", "=", "-", "_", "Enter", "hide", "Exit"};
    for (const char* word : close) {
        const std::string meant = keyNameSuggestion(word);
        ASSERT_NE(meant, "") << word;
        EXPECT_NE(lookupKeyName(meant.c_str()).code, 0) << word << ": " << meant;
    }
    EXPECT_EQ(keyNameSuggestion("\\"), "bslash");
    EXPECT_EQ(keyNameSuggestion("ENTER"), "enter");
    EXPECT_EQ(keyNameSuggestion("hide"), "HIDE");
    EXPECT_EQ(keyNameSuggestion("kaleido"), "");
    EXPECT_EQ(keyNameSuggestion("REPEAT!"), "");
    resetKeyNames();
}

TEST(PageRequest, ReadsRenderModeAndBoundsWhatTheAddressAsks) {
    const PageRequest plain = readPageRequest(none, none, none);
    EXPECT_FALSE(plain.render);
    EXPECT_FALSE(plain.hasTuning);
    EXPECT_EQ(plain.notice, "");

    const PageRequest render = readPageRequest(given("randomSEED 7 K"), given("320x240"), given("150"));
    EXPECT_TRUE(render.render);
    EXPECT_TRUE(render.hasTuning);
    EXPECT_EQ(render.tuning, "randomSEED 7 K");
    EXPECT_EQ(render.width, 320);
    EXPECT_EQ(render.height, 240);
    EXPECT_EQ(render.frames, 150);
    EXPECT_EQ(render.notice, "");

    struct Case { const char* size; const char* frames; bool render; int width, height, frames_; const char* notice; };
    const Case cases[] = {
        {"100000x100000", "2", true, 2880, 2880, 2, "size 100000x100000 is out of bounds (rendering 2880x2880)"},
        {"8x4000", "5", true, 16, 4000, 5, "size 8x4000 is out of bounds (rendering 16x4000)"},
        {"3840x2160", "99999999", true, 3840, 2160, kPageRenderMaxFrames, "frames capped at 20000"},
        {"wide", "10", true, 640, 480, 10, "size 'wide' is not WIDTHxHEIGHT (using 640x480)"},
        {"-5x10", "10", true, 640, 480, 10, "size '-5x10' is not WIDTHxHEIGHT (using 640x480)"},
        {nullptr, "0", false, 640, 480, 0, "frames '0' is not a number of frames (the live show plays)"},
        {"320x200", nullptr, false, 640, 480, 0, "size applies only with frames=N (the live show fills the page)"},
    };
    for (const Case& c : cases) {
        const PageRequest r = readPageRequest(none, c.size ? given(c.size) : none, c.frames ? given(c.frames) : none);
        EXPECT_EQ(r.render, c.render) << c.size;
        EXPECT_EQ(r.width, c.width) << c.size;
        EXPECT_EQ(r.height, c.height) << c.size;
        EXPECT_EQ(r.frames, c.frames_) << c.size;
        EXPECT_EQ(r.notice, c.notice) << c.size;
    }
}

TEST(PageRequest, ABrokenTuningFallsBackToTheDefaultShowWithOneNotice) {
    const PageRequest snowman = readPageRequest(given("randomSEED 7 \xE2\x98\x83"), none, none);  // U+2603
    EXPECT_FALSE(snowman.hasTuning);
    EXPECT_EQ(snowman.notice, "tuning not played: the character U+2603 cannot be part of a tuning (the default show plays)");
    // A character beyond the basic plane is named whole, where wchar_t has 16 bits too.
    const PageRequest smile = readPageRequest(given("K \xF0\x9F\x98\x80"), none, none);  // U+1F600
    EXPECT_EQ(smile.notice, "tuning not played: the character U+1F600 cannot be part of a tuning (the default show plays)");
    // Latin-1 letters are 8-bit text; they reach the parser as single bytes.
    const PageRequest latin1 = readPageRequest(given("nameIS Caf\xC3\xA9 K"), none, none);
    EXPECT_TRUE(latin1.hasTuning);
    EXPECT_EQ(latin1.tuning, "nameIS Caf\xE9 K");
    const PageRequest both = readPageRequest(given("kaleido"), none, given("x"));
    EXPECT_TRUE(both.hasTuning);
    EXPECT_EQ(both.notice, "words that name no key are skipped, a frame each: 'kaleido'; "
                           "frames 'x' is not a number of frames (the live show plays)");
    const PageRequest tooLong = readPageRequest(std::string(16385, 'K'), none, none);
    EXPECT_FALSE(tooLong.hasTuning);
    EXPECT_EQ(tooLong.notice, "tuning not played: it is longer than 16384 characters (the default show plays)");
}

TEST(PageRequest, TheTuningIsReadAsEveryTextFromOutsideBeforeItsCharactersAre) {
    // Line feeds and tabs separate words; a byte-order mark (in UTF-8, as the address has
    // it) is dropped before the text becomes 8-bit; everything else is kept as it is.
    const PageRequest r = readPageRequest(given("\xEF\xBB\xBFrandomSEED 7\nK\t30\r\nk Caf\xC3\xA9"), none, none);
    EXPECT_TRUE(r.hasTuning);
    EXPECT_EQ(r.tuning, "randomSEED 7 K 30\r k Caf\xE9");
    EXPECT_EQ(r.notice, "words that name no key are skipped, a frame each: 'Caf\xC3\xA9'");
    // Only at the very start: a mark further on is a character beyond 8 bits.
    const PageRequest later = readPageRequest(given("K \xEF\xBB\xBF"), none, none);
    EXPECT_FALSE(later.hasTuning);
    EXPECT_EQ(later.notice, "tuning not played: the character U+FEFF cannot be part of a tuning (the default show plays)");
}
