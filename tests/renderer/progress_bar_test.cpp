// The renderer's progress line: its words, when it shows, and that it clears before a message.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/output_file.h"
#include "renderer/progress_bar.h"

namespace {

TEST(ProgressBar, TheLineSaysStepsTimeTakenAndTimeLeft) {
    struct Case {
        int steps, total;
        long long elapsedMs;
        const char* says;     // a part of the line
        const char* saysNot;  // and one that must not be there ("" for none)
    };
    const Case cases[] = {
        {0, 400, 0, "] 0/400  0:00", "left"},
        {40, 400, 900, "] 40/400  0:00", "left"},  // the first second is set-up: no estimate yet
        {100, 400, 2000, "] 100/400  0:02, about 0:06 left", ""},
        {399, 400, 61000, "  1:01, about 0:00 left", "taken"},
        {400, 400, 65000, "] 400/400  1:05 taken", "left"},
        {5, 10000000, 3723000, "] 5/10000000  1:02:03, about ", ""},
    };
    for (const Case& c : cases) {
        const std::string line = progressBarLine(c.steps, c.total, c.elapsedMs);
        EXPECT_NE(line.find(c.says), std::string::npos) << line;
        if (*c.saysNot) {
            EXPECT_EQ(line.find(c.saysNot), std::string::npos) << line;
        }
        EXPECT_EQ(line.rfind("rendering [", 0), 0u) << line;
        EXPECT_LE(line.size(), static_cast<std::size_t>(kProgressBarColumns)) << line;
    }
    // The bar fills with the steps.
    const std::string half = progressBarLine(200, 400, 1000);
    const std::size_t open = half.find('['), close = half.find(']');
    const std::string inside = half.substr(open + 1, close - open - 1);
    EXPECT_EQ(inside.find_first_not_of('#'), inside.size() / 2) << half;
}

TEST(ProgressBar, ShowsOnlyOnATerminalForALongRun) {
    EXPECT_FALSE(startProgressBar(10000, false));  // a file or a pipe
    EXPECT_FALSE(startProgressBar(kProgressBarLeast - 1, true));
    EXPECT_TRUE(startProgressBar(kProgressBarLeast, true));
    testing::internal::CaptureStderr();
    drawProgressBar(kProgressBarLeast);  // the last step ends the line: nothing left to clear
    const std::string finished = testing::internal::GetCapturedStderr();
    EXPECT_EQ(finished.back(), '\n');
    EXPECT_EQ(endSignalLineClear.load(), nullptr);
}

// A message written while the bar is up would be glued onto it: clearing takes the bar off
// its line, once.
TEST(ProgressBar, ClearingTakesTheBarOffItsLine) {
    ASSERT_TRUE(startProgressBar(400, true));
    testing::internal::CaptureStderr();
    drawProgressBar(4);
    const std::string drawn = testing::internal::GetCapturedStderr();
    EXPECT_EQ(drawn.rfind("\rrendering [", 0), 0u) << drawn;
    EXPECT_STREQ(endSignalLineClear.load(), kProgressBarClear);
    testing::internal::CaptureStderr();
    clearProgressBar();
    clearProgressBar();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kProgressBarClear);
    EXPECT_EQ(endSignalLineClear.load(), nullptr);
    startProgressBar(0, false);
}

}  // namespace
