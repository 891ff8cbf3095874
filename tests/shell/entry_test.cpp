// Run modes and module names from the command line.
#include <gtest/gtest.h>

#include "shell/app.h"

namespace {

struct RunModeCase {
    std::vector<std::wstring> args;
    bool goesOn;
    RunMode mode;
    platform::WindowHandle parent;
    platform::WindowHandle owner = 0;  // of the settings window
};

TEST(RunModes, ChosenFromTheFirstArgument) {
    const RunModeCase cases[] = {
        {{L"saver.scr"}, true, RunMode::Run, 0},
        {{L"saver.scr", L"/s"}, true, RunMode::Run, 0},
        {{L"saver.scr", L"/S"}, true, RunMode::Run, 0},
        {{L"saver.scr", L"/s", L"/p", L"12"}, true, RunMode::Run, 0},
        {{L"saver.scr", L"/p", L"0"}, false, RunMode::Run, 0},
        {{L"saver.scr", L"/p", L"abc"}, false, RunMode::Run, 0},
        {{L"saver.scr", L"/P", L"123abc"}, true, RunMode::Preview, 123},
        {{L"saver.scr", L"/p"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/c"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/c:1234"}, true, RunMode::Settings, 0, 1234},
        {{L"saver.scr", L"/C:77", L"/s"}, true, RunMode::Settings, 0, 77},
        {{L"saver.scr", L"/c:"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/c:abc"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/c:-5"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/a:1234"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"/a"}, true, RunMode::Settings, 0},
        {{L"saver.scr", L"-s"}, true, RunMode::Settings, 0},
    };
    for (const auto& c : cases) {
        previewParent = 0;
        EXPECT_EQ(chooseRunMode(c.args), c.goesOn) << c.args.size();
        if (c.goesOn) {
            EXPECT_EQ(runMode, c.mode);
        }
        EXPECT_EQ(previewParent, c.parent);
        EXPECT_EQ(settingsOwner, c.owner);
    }
}

TEST(ModuleName, FileNameUpToTheFirstFullStop) {
    deriveModuleName(L"saver.scr");
    EXPECT_STREQ(moduleName, L"saver");
    deriveModuleName(L"C:\\x\\my.saver.scr");
    EXPECT_STREQ(moduleName, L"my");
    EXPECT_STREQ(moduleNameNarrow, "my");
    deriveModuleName(L"/opt/glimmerset/bin/glimmerset");
    EXPECT_STREQ(moduleName, L"glimmerset");

    std::wstring longName(300, L'a');
    deriveModuleName(L"C:\\" + longName + L".scr");
    EXPECT_EQ(std::wstring(moduleName), std::wstring(255, L'a'));
    EXPECT_EQ(std::string(moduleNameNarrow), std::string(255, 'a'));

    // The narrow name keeps the low byte of each character, with no code-page conversion.
    deriveModuleName(L"\x0141\x00E9.scr");
    EXPECT_EQ(static_cast<unsigned char>(moduleNameNarrow[0]), 0x41);
    EXPECT_EQ(static_cast<unsigned char>(moduleNameNarrow[1]), 0xE9);
}

}  // namespace
