// A tuning from outside (a file, a clipboard, the page) is read one way: line feeds and
// tabs separate words as spaces do, a byte-order mark is dropped, and a text that already
// follows the player's rules reads exactly as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/macro_player.h"
#include "platform/common/tuning_text.h"

namespace {

std::vector<std::string> words(const std::string& text) {
    resetMacroPlayer();
    setMacroText(text.c_str(), text.size());
    std::vector<std::string> out;
    while (nextToken()) out.emplace_back(macro.token, static_cast<std::size_t>(macro.tokenLength));
    resetMacroPlayer();
    return out;
}

TEST(OutsideTuningText, EveryLineEndAndTabSeparatesWords) {
    const std::vector<std::string> expected{"randomSEED", "7", "K", "30", "k"};
    const char* const texts[] = {
        "randomSEED 7 K 30 k",
        "randomSEED 7 K\n30 k\n",              // written by echo on Linux
        "randomSEED 7 K\r\n30 k\r\n",          // written on Windows
        "randomSEED\t7\tK\n\n30\t \tk",        // tabs, blank lines
        "\xEF\xBB\xBFrandomSEED 7 K\n30 k",    // a byte-order mark from an editor
        "\n\n  randomSEED 7 K\r30 k \n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(words(outsideTuningText(text)), expected);
    }
}

TEST(OutsideTuningText, OnlyLineFeedsTabsAndALeadingMarkChange) {
    const std::string crlf = "nameIS x\r\nrandomSEED 3 a\r\nA";
    EXPECT_EQ(words(outsideTuningText(crlf)), words(crlf));
    EXPECT_EQ(outsideTuningText("a\xEF\xBB\xBF b \xE9"), "a\xEF\xBB\xBF b \xE9");  // a mark later is kept
    EXPECT_EQ(outsideTuningText(std::string("a\0b\n", 4)), std::string("a\0b ", 4));
    EXPECT_EQ(outsideTuningText("\xEF\xBB"), "\xEF\xBB");
    EXPECT_EQ(outsideTuningText(""), "");
}

}  // namespace
