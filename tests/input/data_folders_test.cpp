// Folders around the program, data marker files and the music launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/data_folders.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "show/process_main.h"
#include "support/frame_fixture.h"

namespace headless = platform::headless;
namespace fs = std::filesystem;

namespace {

TEST(DataFolders, FoldersFromTheProgramPath) {
    struct Case { const wchar_t* path; const wchar_t* program; const wchar_t* parent; };
    const Case cases[] = {
        {L"C:\\Shows\\Saver\\show.scr", L"C:\\Shows\\Saver\\", L"C:\\Shows\\"},
        {L"C:\\Saver\\show.scr", L"C:\\Saver\\", L"C:\\"},
        {L"C:\\show.scr", L"C:\\", L"C:\\"},
        {L"/opt/shows/saver/glimmerset", L"/opt/shows/saver/", L"/opt/shows/"},
        {L"saver.scr", L"", L""},
    };
    for (const Case& c : cases) {
        programPath = c.path;
        deriveFolders();
        EXPECT_EQ(dataFolders.programFolder, c.program) << c.path;
        EXPECT_EQ(dataFolders.parentFolder, c.parent) << c.path;
    }
    programPath.clear();
    resetDataFolders();
}

TEST(DataFolders, MarkerNamesCarryTwoNumbers) {
    struct Case { const wchar_t* name; int first, second; };
    const Case cases[] = {
        {L"Record Aspect 16 9", 16, 9},
        {L"Render Size 800 600.txt", 800, 600},
        {L"Render Size 800.600", 800, 600},
        {L"Render Size 800", 800, 0},
        {L"Render Size x", 0, 0},
        {L"Render Size 99999999999 5", 2147483647, 5},
    };
    for (const Case& c : cases) {
        const MarkerNumbers m = markerNumbersOf(c.name);
        EXPECT_EQ(m.first, c.first) << c.name;
        EXPECT_EQ(m.second, c.second) << c.name;
    }
}

// A program folder Shows/Saver inside a temporary folder; markers in Shows/Engine/Data.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetMacroPlayer();
        resetTuning();
        resetDataFolders();
        root_ = fs::temp_directory_path() /
                ("glimmerset-input-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Shows" / "Saver");
        fs::create_directories(root_ / "Shows" / "Engine" / "Data");
        fs::create_directories(root_ / "Shows" / "Music");
        programPath = (root_ / "Shows" / "Saver" / "glimmerset").wstring();
        deriveFolders();
        savedWidth_ = app.windowWidth;
        savedHeight_ = app.windowHeight;
    }
    void TearDown() override {
        fs::remove_all(root_);
        programPath.clear();
        resetDataFolders();
        resetMacroPlayer();
        resetTuning();
        app.windowWidth = savedWidth_;
        app.windowHeight = savedHeight_;
    }
    void touch(const fs::path& relative, const std::string& content = "") {
        std::ofstream(root_ / "Shows" / relative, std::ios::binary) << content;
    }
    void marker(const std::string& name) { touch(fs::path("Engine") / "Data" / name); }
    struct View { int left, top, right, bottom; };
    View markersOn(int w, int h) {
        testing_support::TestFrame frame(w, h);
        app.windowWidth = w;
        app.windowHeight = h;
        applyMarkers();
        return View{viewLeft, viewTop, viewRight, viewBottom};
    }
    void expectView(View v, int l, int t, int r, int b) {
        EXPECT_EQ(v.left, l);
        EXPECT_EQ(v.top, t);
        EXPECT_EQ(v.right, r);
        EXPECT_EQ(v.bottom, b);
    }

    fs::path root_;
    int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(ProgramFolderTest, RecordAspectBand) {
    marker("Record Aspect 16 9");
    marker("Render Size 800 600");
    expectView(markersOn(1280, 1024), 0, 152, 1279, 871);
    // A screen already wide enough keeps the whole view, and Render Size still does not count.
    expectView(markersOn(1920, 1080), 0, 0, 1919, 1079);
    EXPECT_TRUE(dataMarkers.recordAspect.found);
    EXPECT_FALSE(dataMarkers.renderSize.found);
}

TEST_F(ProgramFolderTest, RenderSizeCentredWhenItFits) {
    marker("Render Size 800 600.txt");
    marker("Record Size 1920 1080");
    expectView(markersOn(1024, 768), 112, 84, 911, 683);
    EXPECT_EQ(dataMarkers.recordSize.first, 1920);
    EXPECT_EQ(dataMarkers.recordSize.second, 1080);
    expectView(markersOn(640, 480), 0, 0, 639, 479);
}

TEST_F(ProgramFolderTest, MarkersThatReadAsZeroAreIgnored) {
    marker("Record Aspect 16");   // no second number: would divide by zero
    marker("Render Size 0 0");    // would be an empty view
    expectView(markersOn(1024, 768), 0, 0, 1023, 767);
    fs::remove(root_ / "Shows" / "Engine" / "Data" / "Render Size 0 0");
    marker("Render Size 512 384");
    expectView(markersOn(1024, 768), 256, 192, 767, 575);
}

TEST_F(ProgramFolderTest, MusicBesideTheProgramThenInTheMusicFolder) {
    touch(fs::path("Saver") / "here.mp3");
    touch(fs::path("Music") / "shared.mp3");
    touch(fs::path("Music") / "show.mp3path", "/media/tracks/show.ogg\nignored");
    headless::setOpenResult(true);
    struct Case { const char* name; std::wstring opened; };
    const Case cases[] = {
        {"here.mp3", (root_ / "Shows" / "Saver" / "here.mp3").wstring()},
        {"shared.mp3", (root_ / "Shows" / "Music" / "shared.mp3").wstring()},
        {"show.mp3path", L"/media/tracks/show.ogg\nignored"},
    };
    for (const Case& c : cases) {
        headless::reset();
        headless::setOpenResult(true);
        loadTuningText(std::string("musicIS ") + c.name + " a");
        launchMusic();
        ASSERT_EQ(headless::openedPaths().size(), 1u) << c.name;
        EXPECT_EQ(headless::openedPaths()[0], c.opened) << c.name;
        EXPECT_EQ(platform::milliseconds(), 1000u) << c.name;  // the player gets a second
    }
}

TEST_F(ProgramFolderTest, NoMusicWithoutFileTuningOrLaunch) {
    touch(fs::path("Saver") / "here.mp3");
    loadTuningText("musicIS missing.mp3 a");  // no such file
    launchMusic();
    loadTuningText("musicIS here.mp3 a");
    macro.macroPlaying = nullptr;             // no tuning plays
    launchMusic();
    EXPECT_TRUE(headless::openedPaths().empty());
    // A failed launch does not wait.
    loadTuningText("musicIS here.mp3 a");
    launchMusic();
    EXPECT_EQ(headless::openedPaths().size(), 1u);
    EXPECT_EQ(platform::milliseconds(), 0u);
}

}  // namespace
