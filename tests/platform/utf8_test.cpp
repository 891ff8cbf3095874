// utf8_test.cpp — wide strings and UTF-8 both ways, on 16-bit wchar_t (Windows: UTF-16 with
// surrogate pairs) and 32-bit wchar_t (Linux, the browser): every character whole, and
// U+FFFD for whatever cannot be one.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/common/utf8.h"

using platform::common::codePoints;
using platform::common::fromUtf8;
using platform::common::toUtf8;

namespace {

constexpr bool wideIsUtf16 = sizeof(wchar_t) == 2;

// The wide form of a character as this platform writes it.
std::wstring wideOf(char32_t c) {
    if (wideIsUtf16 && c > 0xFFFF)
        return {static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
    return std::wstring(1, static_cast<wchar_t>(c));
}

std::wstring wideOf(const std::u32string& text) {
    std::wstring out;
    for (const char32_t c : text) out += wideOf(c);
    return out;
}

std::string hex(const std::string& bytes) {
    std::string out;
    char part[4];
    for (const char b : bytes) {
        std::snprintf(part, sizeof part, "%02X ", static_cast<unsigned char>(b));
        out += part;
    }
    return out;
}

}  // namespace

TEST(Utf8, EveryPlaneTravelsWholeBothWays) {
    struct Case { const char* bytes; char32_t c; };
    const Case cases[] = {
        {"A", 0x41},
        {"\xC3\xA9", 0xE9},                  // é
        {"\xDF\xBF", 0x7FF},                 // the last two-byte character
        {"\xE2\x82\xAC", 0x20AC},            // €
        {"\xEF\xBF\xBF", 0xFFFF},            // the last of the basic plane
        {"\xF0\x90\x80\x80", 0x10000},       // the first beyond it
        {"\xF0\x9F\x98\x80", 0x1F600},       // 😀
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},      // the last code point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(codePoints(c.bytes), std::u32string(1, c.c));
        EXPECT_EQ(fromUtf8(c.bytes), wideOf(c.c));
        EXPECT_EQ(toUtf8(wideOf(c.c)), c.bytes);
    }
    // A file name as it arrives on either system, and back.
    const std::string name = "Glimmer-\xC3\xB8-\xE5\x90\x8D-\xF0\x9F\x98\x80-\xF0\x9F\x8E\x86.png";
    EXPECT_EQ(toUtf8(fromUtf8(name)), name);
    EXPECT_EQ(fromUtf8(name).size(), wideIsUtf16 ? 21u : 19u);
}

TEST(Utf8, BytesThatAreNoCharacterGiveOneReplacementPerFault) {
    constexpr char32_t R = 0xFFFD;
    struct Case { std::string bytes; std::u32string expected; };
    const std::vector<Case> cases = {
        {"\x80", {R}},                                   // a continuation byte alone
        {"\xBF" "A", {R, U'A'}},
        {"\xC0\xAF", {R, R}},                            // '/' overlong in two bytes
        {"\xC1\xBF", {R, R}},
        {"\xE0\x80\xAF", {R, R, R}},                     // overlong in three
        {"\xF0\x80\x80\xAF", {R, R, R, R}},              // and in four
        {"\xED\xA0\x80", {R, R, R}},                     // a surrogate written in UTF-8
        {"\xED\xB0\x80", {R, R, R}},
        {"\xF4\x90\x80\x80", {R, R, R, R}},              // above U+10FFFF
        {"\xF5\x80\x80\x80", {R, R, R, R}},
        {"\xFE\xFF", {R, R}},
        {"\xE2\x82", {R}},                               // cut at the end
        {"\xE2\x82" "A", {R, U'A'}},                     // cut before another character
        {"\xF0\x9F\x98\xF0\x9F\x98\x80", {R, 0x1F600}},  // a cut one before a whole one
        {"\xC3", {R}},
        {std::string("a\0b", 3), {U'a', 0, U'b'}},       // a zero byte is a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bytes));
        EXPECT_EQ(codePoints(c.bytes), c.expected);
        EXPECT_EQ(fromUtf8(c.bytes), wideOf(c.expected));
    }
}

TEST(Utf8, WideTextThatIsNoCharacterBecomesTheReplacement) {
    const std::string R = "\xEF\xBF\xBD", smile = "\xF0\x9F\x98\x80";
    struct Case { std::wstring wide; std::string utf16, utf32; };
    const std::vector<Case> cases = {
        // As UTF-16 the pair is one character; in 32-bit text two surrogates are two faults.
        {{wchar_t(0xD83D), wchar_t(0xDE00)}, smile, R + R},
        {{wchar_t(0xD83D)}, R, R},                                  // a high surrogate at the end
        {{wchar_t(0xD83D), L'x'}, R + "x", R + "x"},                // followed by no low one
        {{wchar_t(0xDE00), L'x'}, R + "x", R + "x"},                // a low one alone
        {{wchar_t(0xDE00), wchar_t(0xD83D)}, R + R, R + R},         // the pair reversed
        {{wchar_t(0xD83D), wchar_t(0xD83D), wchar_t(0xDE00)}, R + smile, R + R + R},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.wide));
        EXPECT_EQ(toUtf8(c.wide), wideIsUtf16 ? c.utf16 : c.utf32);
    }
    if constexpr (!wideIsUtf16) {
        // 32-bit values that are no code point at all.
        EXPECT_EQ(toUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), R);
        EXPECT_EQ(toUtf8(std::wstring(1, static_cast<wchar_t>(-1))), R);
    }
}

// Random bytes, heavy in lead and continuation bytes: the result is always text that reads
// back as itself, with no surrogate and nothing above U+10FFFF in it.
TEST(Utf8, AnyBytesGiveTextThatReadsBackUnchanged) {
    std::mt19937 random(2024);
    const unsigned char alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0,
                                      0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 9, '\0');
        for (char& b : bytes) b = static_cast<char>(alphabet[random() % sizeof alphabet]);
        const std::u32string characters = codePoints(bytes);
        for (const char32_t c : characters)
            ASSERT_TRUE(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) << hex(bytes);
        const std::string text = toUtf8(fromUtf8(bytes));
        ASSERT_EQ(codePoints(text), characters) << hex(bytes);
        ASSERT_EQ(toUtf8(fromUtf8(text)), text) << hex(bytes);
    }
}
