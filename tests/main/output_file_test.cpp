// Pictures and recordings are written whole or not at all: a failed write says so, leaves
// no cut-off file, and leaves an earlier file of the same name as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#else
#include <process.h>
#define getpid _getpid
#endif

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/output_file.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("glimmerset-output-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string path(const char* name) const { return (folder / name).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
        return out;
    }
    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    fs::path folder;
};

TEST_F(OutputFileTest, TheNameAppearsOnlyWhenEverythingIsWritten) {
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("a.png"), error)) << error;
    EXPECT_FALSE(fs::exists(path("a.png"))) << "a reader must not find half a file under the name";
    ASSERT_TRUE(out.write("picture", 7));
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(path("a.png")), "picture");
    EXPECT_EQ(names(), std::vector<std::string>{"a.png"});
}

TEST_F(OutputFileTest, ADiscardedWriteLeavesTheEarlierFileAndNoTemporary) {
    put(path("kept.png"), "earlier");
    {
        OutputFile out;  // given up: the destructor takes the temporary away
        std::string error;
        ASSERT_TRUE(out.open(path("kept.png"), error));
        out.write("half", 4);
    }
    EXPECT_EQ(contents(path("kept.png")), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"kept.png"});
}

#ifndef _WIN32
TEST_F(OutputFileTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
    put(path("kept.png"), "earlier");
    // A file-size limit makes the write fail the way a full disk does.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    OutputFile out;
    std::string error;
    const bool opened = out.open(path("kept.png"), error);
    const std::string big(64 * 1024, 'x');
    out.write(big.data(), big.size());
    const bool committed = out.commit(error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_NE(error.find("kept.png"), std::string::npos) << error;
    EXPECT_EQ(contents(path("kept.png")), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"kept.png"});
}

TEST_F(OutputFileTest, DevicesAreWrittenDirectlyAndTheirErrorsReported) {
    std::string error;
    OutputFile sink;
    ASSERT_TRUE(sink.open("/dev/null", error)) << error;
    sink.write("x", 1);
    EXPECT_TRUE(sink.commit(error)) << error;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    OutputFile full;
    ASSERT_TRUE(full.open("/dev/full", error)) << error;
    full.write("x", 1);
    EXPECT_FALSE(full.commit(error));
    EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
}

#endif

TEST_F(OutputFileTest, AFolderThatTakesNoFileIsFoundAtOpen) {
    OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(path("missing/a.png"), error));
    EXPECT_NE(error.find("missing/a.png"), std::string::npos) << error;
}

TEST_F(OutputFileTest, SameFileUnderTwoSpellings) {
    fs::create_directories(folder / "sub");
    EXPECT_TRUE(sameOutputFile(path("a.png"), path("sub/../a.png")));  // not yet there
    put(path("b.png"), "");
    EXPECT_FALSE(sameOutputFile(path("a.png"), path("b.png")));
#ifndef _WIN32
    fs::create_symlink(path("b.png"), path("link.png"));
    EXPECT_TRUE(sameOutputFile(path("b.png"), path("link.png")));
    EXPECT_FALSE(sameOutputFile("/dev/null", "/dev/null"));  // a sink takes both
#endif
}

}  // namespace
