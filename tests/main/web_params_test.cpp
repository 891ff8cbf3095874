// The page's address: tunings only as parser text, bounded sizes and frame counts, and the
// checksum both the page and the Linux renderer print.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/frame_checksum.h"
#include "main/web_params.h"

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

TEST(PageTuning, PlaysOnlyTextThatIsAllHeaderKeyNamesAndNumbers) {
    struct Case { const char* text; bool plays; const char* problem; };
    const Case cases[] = {
        {"randomSEED 7 K", true, ""},
        {"nameIS x musicIS song.mp3 randomSEED 7 w 200 W En", true, ""},
        {"randomSEED 7", true, ""},
        {"K\r\nL HIDE 20 SHOW EXIT", true, ""},
        {"randomSEED notanumber K", false, "'notanumber' is not a key name or a number"},
        {"randomSEED 7 kaleido", false, "'kaleido' is not a key name or a number"},
        {"K\nL", false, "'K\\nL' is not a key name or a number"},  // a bare line feed joins words
        {"K\x01L", false, "it holds a control character"},
        {" \r\n ", false, "it is empty"},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(checkTuningText(c.text, problem), c.plays) << c.text;
        EXPECT_EQ(problem, c.problem) << c.text;
    }
    std::string problem;
    EXPECT_FALSE(checkTuningText(std::string(16385, 'K'), problem));
    EXPECT_EQ(problem, "it is longer than 16384 characters");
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
    EXPECT_EQ(both.notice, "tuning not played: 'kaleido' is not a key name or a number (the default show plays); "
                           "frames 'x' is not a number of frames (the live show plays)");
}
