// A tuning file from the command line: a file that is no text is refused, a file that
// cannot be read says why, and the words a tuning skips are named as the page names them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/tuning_file.h"

namespace fs = std::filesystem;

namespace {

class TuningFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("glimmerset-tuning-file-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }

    // As the program opens it: the error is the open's, or the read's.
    bool read(const std::string& path, std::string& text, std::string& error) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        const int openError = errno;
        return readTuningFile(file, openError, "t", text, error);
    }

    fs::path folder;
};

TEST_F(TuningFileTest, AFileThatIsNoTextIsRefusedTextIsNotAndOneThatCannotBeReadSaysWhy) {
    std::string picture("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    std::string program("\x7F" "ELF\x02\x01\x01", 7);
    program += std::string(64, '\0');
    const std::string utf16("\xFF\xFEK\0 \0k\0", 8);  // Notepad's "Unicode"
    const std::string controls = "K " + std::string(40, '\x01') + "\x1B\x1B";  // no zero byte, mostly controls
    const std::string notText = "tuning file 't' is not text (a tuning is words and numbers)";
    struct Case { const char* name; std::string bytes; std::string error; };
    const Case cases[] = {
        {"cloud.png", picture, notText},
        {"true", program, notText},
        {"utf16.txt", utf16, notText},
        {"controls.txt", controls, notText},
        {"big.txt", std::string((1 << 20) + 1, 'K'), "tuning file 't' is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        EXPECT_FALSE(read(write(c.name, c.bytes), text, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Control bytes in a text are part of its words, letters of any code page too: only a
    // file that is mostly control bytes is refused. Line feeds and tabs become spaces.
    const char* const playable[] = {"randomSEED 7\tK\n30 k\r\n", "K\x01L Caf\xC3\xA9 \xE9t\xE9", "", " \n"};
    for (const std::string bytes : playable) {
        std::string text, error;
        EXPECT_TRUE(read(write("ok.txt", bytes), text, error)) << bytes << ": " << error;
        std::string expected = bytes;
        for (char& c : expected)
            if (c == '\n' || c == '\t') c = ' ';
        EXPECT_EQ(text, expected);
    }
#ifdef _WIN32
    const std::string folderReason = "Permission denied";  // Windows opens no folder as a file
#else
    const std::string folderReason = "Is a directory";
#endif
    std::string text, error;
    EXPECT_FALSE(read((folder / "nothing-here").string(), text, error));
    EXPECT_EQ(error, "cannot read tuning file 't': No such file or directory");
    EXPECT_FALSE(read(folder.string(), text, error));
    EXPECT_EQ(error, "cannot read tuning file 't': " + folderReason);
    // As root no file is out of reach, so the open's own answer stands in for one.
    EXPECT_FALSE(readTuningFile(nullptr, EACCES, "t", text, error));
    EXPECT_EQ(error, "cannot read tuning file 't': Permission denied");
}

TEST(TuningFileRemarks, EachSkippedWordOnceWithTheKeyMeantAsThePageNamesIt) {
    struct Case { const char* text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"randomSEED 7 K 20 k HIDE 0", {}},
        {"nameIS x musicIS a.mp3 randomSEED notanumber K", {"tuning file 't': 'notanumber' names no key, skipped"}},
        {"randomSEED 7 K Enter \\ bogusword Enter \\ ESC",
         {"tuning file 't': 'Enter' (enter?) names no key, skipped", "tuning file 't': '\\' (bslash?) names no key, skipped",
          "tuning file 't': 'bogusword' names no key, skipped", "tuning file 't': 'ESC' (Esc or esc?) names no key, skipped"}},
        // A word from a file must not drive the terminal: control bytes and bytes that are
        // no UTF-8 character are spelled out, UTF-8 letters kept.
        {"\x1B[2J Caf\xC3\xA9 \xE9t\xE9 \xC2\x9B",
         {"tuning file 't': '\\x1B[2J' names no key, skipped", "tuning file 't': 'Caf\xC3\xA9' names no key, skipped",
          "tuning file 't': '\\xE9t\\xE9' names no key, skipped", "tuning file 't': '\\xC2\\x9B' names no key, skipped"}},
        {" \r ", {"tuning file 't' is empty (the show plays without one)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tuningFileRemarks(c.text, "t"), c.lines) << c.text;

    std::string many;
    for (int i = 0; i < 25; ++i) many += "word" + std::to_string(i) + " ";
    const std::vector<std::string> lines = tuningFileRemarks(many, "t");
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[19], "tuning file 't': 'word19' names no key, skipped");
    EXPECT_EQ(lines[20], "tuning file 't': and 5 more words that name no key, skipped");
}

}  // namespace
