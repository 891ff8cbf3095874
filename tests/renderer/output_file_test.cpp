// Pictures and recordings are written whole or not at all: a failed write says so, leaves
// no cut-off file, and leaves an earlier file of the same name as it was.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <stdio.h>
#include <unistd.h>
#else
#include <process.h>
#define getpid _getpid
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/common/output_file.h"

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

#ifndef _WIN32
// Standard output pointed at a file of the fixture for one test, as a shell's `>` or `>>` does.
class StdoutInto {
public:
    StdoutInto(const std::string& file, int flags) {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | flags, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~StdoutInto() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

private:
    int saved_ = -1;
};

mode_t modeOf(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::vector<std::string> temporariesIn(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind(".glimmerset-", 0) == 0) out.push_back(entry.path().string());
    return out;
}

TEST_F(OutputFileTest, ALinkIsWrittenThroughAndStaysALink) {
    fs::create_directories(folder / "pictures");
    put(path("pictures/today.png"), "earlier");
    fs::create_symlink("pictures/today.png", path("today.png"));  // relative, as `ln -s` makes it
    fs::create_symlink("today.png", path("again.png"));           // a link to a link
    fs::create_symlink("pictures/new.png", path("dangling.png")); // its target not made yet
    for (const char* name : {"today.png", "again.png", "dangling.png"}) {
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(path(name), error)) << name << ": " << error;
        out.write(name, std::strlen(name));
        ASSERT_TRUE(out.commit(error)) << name << ": " << error;
    }
    EXPECT_TRUE(fs::is_symlink(path("today.png")));
    EXPECT_TRUE(fs::is_symlink(path("again.png")));
    EXPECT_TRUE(fs::is_symlink(path("dangling.png")));
    EXPECT_EQ(contents(path("pictures/today.png")), "again.png");
    EXPECT_EQ(contents(path("pictures/new.png")), "dangling.png");
    EXPECT_EQ(names().size(), 4u);  // pictures/ and the three links, no temporary
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "pictures"), fs::directory_iterator()), 2);
}

TEST_F(OutputFileTest, AnEarlierFilesModeIsKeptAndANewFileFollowsTheUmask) {
    std::vector<mode_t> modes{0600, 0640, 0604, 0755};
    if (::geteuid() == 0) modes.push_back(0444);  // root may replace it, as root's `>` may write it
    for (const mode_t mode : modes) {
        const std::string name = path("kept.png");
        put(name, "earlier");
        ::chmod(name.c_str(), mode);
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.open(name, error)) << std::oct << mode << ": " << error;
        out.write("new", 3);
        ASSERT_TRUE(out.commit(error)) << error;
        EXPECT_EQ(modeOf(name), mode) << std::oct << mode;
        EXPECT_EQ(contents(name), "new");
        fs::remove(name);
    }
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("fresh.png"), error)) << error;
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(modeOf(path("fresh.png")), 0666 & ~currentUmask()) << "as a shell's `>` makes it";
}

// The refusal a shell's `>` gives to a file its user may not write. Root may write it, so
// as root the check runs in a child that has become nobody.
TEST_F(OutputFileTest, AFileTheUserMayNotWriteIsRefusedAndLeftAlone) {
    const std::string name = path("locked.png");
    put(name, "earlier");
    ::chmod(name.c_str(), 0444);
    const auto attempt = [&] {
        OutputFile out;
        std::string error;
        if (out.open(name, error)) return 1;
        if (error.find("locked.png") == std::string::npos || error.find(std::strerror(EACCES)) == std::string::npos)
            return 2;
        return error.find('\n') == std::string::npos ? 0 : 3;
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(attempt(), 0);
    } else {
        // nobody's own folder: the refusal must come from the file, not from the folder
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped ? attempt() : 4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: opened, 2: the reason is not given, 3: not one line, 4: no nobody";
    }
    EXPECT_EQ(contents(name), "earlier");
    EXPECT_EQ(modeOf(name), 0444u);
    EXPECT_EQ(names(), std::vector<std::string>{"locked.png"});
}

TEST_F(OutputFileTest, ANameAsLongAsTheSystemAllowsIsWritten) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    const std::string name = (folder / std::string(static_cast<std::size_t>(longest), 'n')).string();
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(name, error)) << error;
    out.write("long", 4);
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(name), "long");
}

TEST_F(OutputFileTest, WhatCannotBeWrittenIsFoundAtOpen) {
    fs::create_directories(folder / "a-folder");
    fs::create_symlink("missing/a.png", path("to-nowhere.png"));
    const struct { const char* name; int reason; } cases[] = {{"a-folder", EISDIR}, {"to-nowhere.png", ENOENT}};
    for (const auto& c : cases) {
        OutputFile out;
        std::string error;
        EXPECT_FALSE(out.open(path(c.name), error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(c.reason)), std::string::npos) << error;
        EXPECT_TRUE(temporariesIn(folder.string()).empty()) << c.name;
    }
}

// Standard output and the names of an open descriptor are written through the descriptor
// the program was given, at its place and in its mode: after what a shell appended there,
// with no file named "-", and nothing made or replaced in /dev or /proc.
TEST_F(OutputFileTest, StandardOutputUnderEveryNameIsWrittenThroughItsDescriptor) {
    const bool devStdoutWasALink = fs::is_symlink("/dev/stdout");
    const auto here = fs::current_path();
    fs::current_path(folder);
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        put(path("out.png"), "header:");
        bool opened = false, committed = false;
        std::string error;
        {  // nothing may be reported while standard output is the fixture's file
            StdoutInto redirect(path("out.png"), O_APPEND);
            OutputFile out;
            opened = out.open(name, error);
            out.write("picture", 7);
            committed = opened && out.commit(error);
        }
        EXPECT_TRUE(opened && committed) << name << ": " << error;
        EXPECT_EQ(contents(path("out.png")), "header:picture") << name;
        EXPECT_EQ(names(), std::vector<std::string>{"out.png"}) << name;
    }
    fs::current_path(here);
    EXPECT_EQ(fs::is_symlink("/dev/stdout"), devStdoutWasALink);
    EXPECT_TRUE(temporariesIn("/dev").empty());
}

// How the temporary is made: unnamed where the file system and /proc allow it, else
// under a name of its own from the start (made so here by hiding /proc from the child).
enum class Temporary { Unnamed, Named };

// The names in `folder` that look like a temporary's: ".glimmerset-" and 16 hex digits.
int temporaryNamesIn(const std::string& folder) {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 28 && name.rfind(".glimmerset-", 0) == 0 &&
            name.find_first_not_of("0123456789abcdef", 12) == std::string::npos)
            ++found;
    }
    return found;
}

// A child that opens `kept`, writes half of it and is then ended by `signal`; its stderr
// goes into `stderrFile`. Returns its wait status (exit 6: /proc could not be hidden).
int statusOfARunEndedBy(const std::string& kept, const std::string& stderrFile, int signal,
                        Temporary kind = Temporary::Unnamed) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (kind == Temporary::Named && (::unshare(CLONE_NEWNS) != 0 ||
                                         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                         ::umount2("/proc", MNT_DETACH) != 0))
            ::_exit(6);
        const int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(5);
        ::close(err);
        installOutputCleanup();
        OutputFile out;
        std::string error;
        if (!out.open(kept, error)) ::_exit(3);
        const int named = kind == Temporary::Named ? 1 : 0;
        if (temporaryNamesIn(fs::path(kept).parent_path().string()) != named) ::_exit(7);
        out.write("half", 4);
        std::raise(signal);
        ::_exit(out.commit(error) ? 0 : 4);  // a signal that was ignored lets the run finish
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Whatever ends the run, the temporary goes with it and the earlier file stays; the shell
// sees the signal itself (143 for SIGTERM). A named temporary is only left by SIGKILL.
TEST_F(OutputFileTest, AnyEndingTakesTheTemporaryWithIt) {
    const struct {
        int signal;
        Temporary kind;
        const char* said;  // the line on stderr, or nullptr where none can be said
    } cases[] = {{SIGTERM, Temporary::Unnamed, "glimmerset: stopped by SIGTERM; the unfinished file was removed\n"},
                 {SIGUSR1, Temporary::Unnamed, "glimmerset: stopped by SIGUSR1; the unfinished file was removed\n"},
                 {SIGALRM, Temporary::Unnamed, "glimmerset: stopped by SIGALRM; the unfinished file was removed\n"},
                 {SIGKILL, Temporary::Unnamed, nullptr},
                 {SIGTERM, Temporary::Named, "glimmerset: stopped by SIGTERM; the unfinished file was removed\n"},
                 {SIGUSR2, Temporary::Named, "glimmerset: stopped by SIGUSR2; the unfinished file was removed\n"}};
    for (const auto& c : cases) {
        const bool named = c.kind == Temporary::Named;
        put(path("kept.png"), "earlier");
        const int status = statusOfARunEndedBy(path("kept.png"), path("stderr.txt"), c.signal, c.kind);
        if (named && WIFEXITED(status) && WEXITSTATUS(status) == 6 && ::geteuid() != 0) continue;  // root only
        const std::string what = std::string(strsignal(c.signal)) + (named ? ", named" : ", unnamed");
        ASSERT_TRUE(WIFSIGNALED(status)) << what << ": exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(contents(path("kept.png")), "earlier") << what;
        if (c.said) {
            EXPECT_EQ(contents(path("stderr.txt")), c.said);
        }
        auto left = names();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"kept.png", "stderr.txt"})) << what;
    }
}

// `nohup glimmerset --record …` ignores SIGHUP: a hangup later must not end the recording.
TEST_F(OutputFileTest, AnIgnoredSignalStaysIgnored) {
    put(path("kept.png"), "earlier");
    const auto earlier = std::signal(SIGHUP, SIG_IGN);  // the child inherits it, as from nohup
    const int status = statusOfARunEndedBy(path("kept.png"), path("stderr.txt"), SIGHUP);
    std::signal(SIGHUP, earlier);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(path("kept.png")), "half");
}

// A temporary's name is nobody's to guess: names made in advance in the folder block
// nothing, and the run leaves them alone.
TEST_F(OutputFileTest, NamesHeldInAdvanceBlockNothing) {
    for (int n = 0; n < 100; ++n) {
        put(path((".glimmerset-" + std::to_string(::getpid()) + "-" + std::to_string(n)).c_str()), "");
        put(path((".glimmerset-" + std::to_string(::getpid() + 1) + "-" + std::to_string(n)).c_str()), "");
    }
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(path("a.png"), error)) << error;
    out.write("new", 3);
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(contents(path("a.png")), "new");
    EXPECT_EQ(names().size(), 201u);
}

// The kernel's rule for links in shared folders, applied whatever fs.protected_symlinks
// says: in a sticky, world-writable folder, a link is followed only by its owner or when
// the folder's owner owns it too. Giving a link away takes root.
TEST_F(OutputFileTest, ALinkAnotherUserPlantedInASharedFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user takes root";
    const std::string target = path("target.png");
    const struct {
        mode_t folderMode;
        uid_t linkOwner;
        bool followed;
    } cases[] = {{01777, 65534, false}, {01777, 0, true}, {0777, 65534, true}, {01770, 65534, true}};
    for (const auto& c : cases) {
        const fs::path shared = folder / "shared";
        fs::remove_all(shared);
        fs::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const std::string link = (shared / "out.png").string();
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        put(target, "earlier");
        OutputFile out;
        std::string error;
        const bool opened = out.open(link, error);
        out.write("new", 3);
        const bool committed = opened && out.commit(error);
        const std::string what = std::to_string(c.folderMode) + " folder, link of " + std::to_string(c.linkOwner);
        EXPECT_EQ(committed, c.followed) << what << ": " << error;
        EXPECT_EQ(contents(target), c.followed ? "new" : "earlier") << what;
        EXPECT_TRUE(fs::is_symlink(link)) << what;
        if (!c.followed) {
            EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
        }
    }
}

// The name must still hold the file whose mode and owner were taken when the new one
// takes its place; a file put there by someone else meanwhile is left as it is.
TEST_F(OutputFileTest, ANameReplacedDuringTheRunIsLeftAlone) {
    const std::string name = path("out.png");
    put(name, "earlier");
    OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open(name, error)) << error;
    out.write("new", 3);
    put(path("theirs.png"), "theirs");
    fs::rename(path("theirs.png"), name);
    EXPECT_FALSE(out.commit(error));
    EXPECT_NE(error.find("replaced"), std::string::npos) << error;
    EXPECT_EQ(contents(name), "theirs");
    EXPECT_EQ(names(), std::vector<std::string>{"out.png"});
}

// Another user keeps swapping a name in a shared sticky folder (as /tmp is) between a link
// to the victim's file and a plain file of their own, mode 0666, while the name is written
// again and again: as root (the victim's file is root's), and as an ordinary user (the
// victim's file is that user's own, as ~/.profile is). Neither the victim's file nor its
// mode, owner or folder may change, and a run never writes through that link.
TEST_F(OutputFileTest, AnotherUserSwappingTheNameReachesNoOtherFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "two users are needed: runs as root only";
    constexpr uid_t kAttacker = 65534, kUser = 65533;
    constexpr int kRuns = 2000;
    const fs::path shared = folder / "shared", home = folder / "home";
    fs::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    for (const uid_t victim : {uid_t{0}, kUser}) {
        fs::remove_all(home);
        fs::create_directories(home);
        const std::string secret = (home / "secret").string(), name = (shared / "NAME.png").string();
        put(secret, "secret");
        ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        ASSERT_EQ(::chown(home.c_str(), victim, victim), 0);
        ASSERT_EQ(::chown(secret.c_str(), victim, victim), 0);
        const pid_t attacker = ::fork();
        ASSERT_GE(attacker, 0);
        if (attacker == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0) ::_exit(2);
            const std::string other = (shared / "other").string();
            ::unlink(name.c_str());
            ::unlink(other.c_str());
            if (::symlink(secret.c_str(), name.c_str()) != 0) ::_exit(3);
            const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0 || ::fchmod(fd, 0666) != 0) ::_exit(4);
            ::close(fd);
            for (;;) ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        }
        const pid_t renderer = ::fork();
        ASSERT_GE(renderer, 0);
        if (renderer == 0) {
            if (victim != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(victim) != 0 || ::setuid(victim) != 0))
                ::_exit(2);
            for (int run = 0; run < kRuns; ++run) {
                OutputFile out;
                std::string error;
                if (!out.open(name, error)) continue;  // refused: fine, as long as nothing else changed
                out.write("picture", 7);
                out.commit(error);
            }
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(renderer, &status, 0);
        ::kill(attacker, SIGKILL);
        ::waitpid(attacker, nullptr, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the renderer as " << victim << " failed";
        struct stat info {};
        ASSERT_EQ(::lstat(secret.c_str(), &info), 0);
        EXPECT_EQ(contents(secret), "secret") << "as " << victim;
        EXPECT_EQ(info.st_mode & 07777, 0600u) << "as " << victim;
        EXPECT_EQ(info.st_uid, victim);
        EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1) << "as " << victim;
        EXPECT_TRUE(temporariesIn(shared.string()).empty()) << "as " << victim;
        fs::remove(shared / "NAME.png");
        fs::remove(shared / "other");
    }
}
#endif

TEST_F(OutputFileTest, SameFileUnderTwoSpellings) {
    fs::create_directories(folder / "sub");
    EXPECT_TRUE(sameOutputFile(path("a.png"), path("sub/../a.png")));  // not yet there
    put(path("b.png"), "");
    EXPECT_FALSE(sameOutputFile(path("a.png"), path("b.png")));
#ifndef _WIN32
    fs::create_symlink(path("b.png"), path("link.png"));
    EXPECT_TRUE(sameOutputFile(path("b.png"), path("link.png")));
    fs::create_symlink("c.png", path("dangling.png"));
    EXPECT_TRUE(sameOutputFile(path("c.png"), path("dangling.png")));  // the link's target, once made
    EXPECT_FALSE(sameOutputFile("/dev/null", "/dev/null"));  // a sink takes both
    // Standard output is one place under all its names, and the file a shell sent it to.
    bool same[4] = {};
    {
        StdoutInto redirect(path("out.png"), O_TRUNC);
        same[0] = sameOutputFile("-", "-");
        same[1] = sameOutputFile("-", "/dev/stdout");
        same[2] = sameOutputFile(path("out.png"), "-");
        same[3] = sameOutputFile("-", path("b.png"));
    }
    EXPECT_TRUE(same[0] && same[1] && same[2]) << same[0] << same[1] << same[2];
    EXPECT_FALSE(same[3]);
#endif
}

}  // namespace
