// The Linux program's options and its one-line errors.
#include <gtest/gtest.h>

#include "main/options.h"

namespace {

TEST(LinuxOptions, RenderArgumentsAndTheWindowsStyleRest) {
    LinuxOptions o;
    std::string error;
    ASSERT_TRUE(parseLinuxOptions({"--render", "a.png", "--size", "1024x768", "--frames", "300", "--seed", "7"}, o, error));
    EXPECT_TRUE(o.render);
    EXPECT_EQ(o.renderOut, "a.png");
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.frames, 300);
    EXPECT_TRUE(o.haveSeed);
    EXPECT_EQ(o.seed, 7u);

    LinuxOptions w;
    ASSERT_TRUE(parseLinuxOptions({"--window", "/s", "--help"}, w, error));
    EXPECT_TRUE(w.window);
    EXPECT_FALSE(w.help);  // after the first Windows-style argument nothing is an option
    EXPECT_EQ(w.rest, (std::vector<std::string>{"/s", "--help"}));
}

TEST(LinuxOptions, BadArgumentsAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> bad = {
        {"--render"},
        {"--render", "a.png"},
        {"--render", "a.png", "--size", "1024", "--frames", "3"},
        {"--render", "a.png", "--size", "0x768", "--frames", "3"},
        {"--render", "a.png", "--size", "99999x768", "--frames", "3"},
        {"--render", "a.png", "--size", "64x64", "--frames", "-3"},
        {"--render", "a.png", "--size", "64x64", "--frames", "0"},
        {"--render", "a.png", "--size", "64x64", "--frames", "3", "--seed", "x"},
        {"--render", "a.png", "--size", "64x64", "--frames", "3", "--window"},
        {"--frames", "3"},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        LinuxOptions o;
        std::string error;
        EXPECT_FALSE(parseLinuxOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
