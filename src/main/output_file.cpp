// output_file.cpp — temporary beside the final target, renamed into place when complete.
#include "main/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "main/output_target.h"

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>

#include "platform/common/utf8.h"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::wstring wide(const std::string& path) { return platform::common::fromUtf8(path); }
int processId() { return _getpid(); }
#else
int processId() { return static_cast<int>(getpid()); }
#endif

// The one line an error gives; standard output is no file name.
std::string cannotWrite(const std::string& path, int reason) {
    return (path == "-" ? std::string("cannot write to standard output") : "cannot write '" + path + "'") +
           (reason != 0 ? std::string(": ") + std::strerror(reason) : "");
}

// Created exclusively, so that a name someone else holds is never written into; `mode`
// is narrowed by the umask, as for any new file.
std::FILE* createNew(const std::string& path, int mode) {
#ifdef _WIN32
    (void)mode;
    const int fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _wfdopen(fd, L"wb");
    if (!file) _close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
#endif
    return file;
}

std::FILE* streamOn(int descriptor) {
#ifdef _WIN32
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) _close(descriptor);
#else
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) close(descriptor);
#endif
    return file;
}

// The new file gets the earlier one's owner where the user may give it (root may) and its
// mode but the set-id bits, which a write into the file would have cleared as well.
bool keepModeAndOwner(std::FILE* file, const OutputTarget& target) {
#ifdef _WIN32
    (void)file;
    (void)target;
    return true;
#else
    if (!target.exists) return true;
    const int fd = fileno(file);
    const auto owner = static_cast<uid_t>(target.owner);
    const auto group = static_cast<gid_t>(target.group);
    // Only root may give a file away; the group may still be one of the user's. Where
    // neither is allowed the file is the user's own, as any new file of theirs.
    if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) errno = 0;
    return fchmod(fd, static_cast<mode_t>(target.mode & 01777)) == 0;
#endif
}

void removeFile(const std::string& path) {
#ifdef _WIN32
    _wremove(wide(path).c_str());
#else
    unlink(path.c_str());
#endif
}

bool moveIntoPlace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The temporaries an end signal must take with it. Plain arrays and atomic flags: the
// handler may only read them and call unlink.
constexpr int kCleanupSlots = 4;
constexpr std::size_t kCleanupPathBytes = 4096;
char cleanupPaths[kCleanupSlots][kCleanupPathBytes];
std::atomic<int> cleanupUsed[kCleanupSlots];

int claimCleanup(const std::string& path) {
    if (path.size() >= kCleanupPathBytes) return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
        if (cleanupUsed[i].load() != 0) continue;
        std::memcpy(cleanupPaths[i], path.c_str(), path.size() + 1);
        cleanupUsed[i].store(1);
        return i;
    }
    return -1;
}

void releaseCleanup(int& slot) {
    if (slot >= 0) cleanupUsed[slot].store(0);
    slot = -1;
}

#ifndef _WIN32
// Appends text to a line being made in a signal handler (no allocation, no stdio).
std::size_t appendText(char* line, std::size_t used, std::size_t size, const char* text) {
    while (*text && used + 1 < size) line[used++] = *text++;
    return used;
}

// The run ends by the signal itself, so the shell reports it as usual (128 + its number);
// the one line says why the file the user asked for is not there.
extern "C" void removeTemporariesAndEnd(int signal) {
    bool removed = false;
    for (int i = 0; i < kCleanupSlots; ++i)
        if (cleanupUsed[i].load() != 0 && unlink(cleanupPaths[i]) == 0) removed = true;
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "a signal";
    char line[128];
    std::size_t used = appendText(line, 0, sizeof line, "glimmerset: stopped by ");
    used = appendText(line, used, sizeof line, name);
    if (removed) used = appendText(line, used, sizeof line, "; the unfinished file was removed");
    used = appendText(line, used, sizeof line, "\n");
    const ssize_t written = ::write(STDERR_FILENO, line, used);
    (void)written;  // nothing more can be done about a closed stderr here
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
#endif

std::filesystem::path pathOf(const std::string& utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    failed_ = false;
    failedErrno_ = 0;
    OutputTarget target;
    int reason = 0;
    if (!findOutputTarget(path, target, reason)) {
        error = cannotWrite(path, reason);
        return false;
    }
    if (target.descriptor >= 0) {
        file_ = streamOn(target.descriptor);
    } else {
        // A short name of its own, not the target's with a suffix: a name near the
        // system's length limit has no room left for one.
        target_ = target.file;
        const int mode = target.exists ? static_cast<int>(target.mode & 0777) : 0666;
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            temporary_ = folderOf(target_) + ".glimmerset-" + std::to_string(processId()) + "-" + std::to_string(attempt);
            file_ = createNew(temporary_, mode);
            if (!file_ && errno != EEXIST) break;
        }
        if (file_ && !keepModeAndOwner(file_, target)) {
            reason = errno;
            discard();
            errno = reason;
        }
        if (file_) cleanupSlot_ = claimCleanup(temporary_);
        else temporary_.clear();
    }
    if (!file_) {
        error = cannotWrite(path, errno);
        return false;
    }
    return true;
}

bool OutputFile::write(const void* bytes, std::size_t size) {
    if (!file_ || failed_) return false;
    if (size != 0 && std::fwrite(bytes, 1, size, file_) != size) {
        failed_ = true;
        failedErrno_ = errno;
    }
    return !failed_;
}

bool OutputFile::commit(std::string& error) {
    if (!file_) {
        error = cannotWrite(path_, 0);
        return false;
    }
    int reason = failedErrno_;
    bool good = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (!good && reason == 0) reason = errno;
#ifndef _WIN32
    // Some file systems only find out at the sync that the data has no room.
    if (good && !temporary_.empty() && fsync(fileno(file_)) != 0) {
        good = false;
        reason = errno;
    }
#endif
    if (std::fclose(file_) != 0 && good) {
        good = false;
        reason = errno;
    }
    file_ = nullptr;
    if (good && !temporary_.empty() && !moveIntoPlace(temporary_, target_)) {
        good = false;
        reason = errno;
    }
    if (!good) {
        error = cannotWrite(path_, reason);
        if (!temporary_.empty()) removeFile(temporary_);
    }
    temporary_.clear();
    releaseCleanup(cleanupSlot_);
    return good;
}

void OutputFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) removeFile(temporary_);
    temporary_.clear();
    releaseCleanup(cleanupSlot_);
}

void installOutputCleanup() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // Past a file-size limit a write must fail like any other, not kill the program with
    // its temporary left behind.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

namespace {

#ifdef _WIN32
// A name that exists and is not a plain file (NUL, a console): it takes both outputs.
bool isSpecialFile(const std::string& path) {
    struct _stat64 info;
    return _wstat64(wide(path).c_str(), &info) == 0 && (info.st_mode & _S_IFMT) != _S_IFREG;
}
#else
// What a name opens: standard output for "-", else what the name leads to now.
bool identify(const std::string& name, struct stat& info) {
    return name == "-" ? fstat(STDOUT_FILENO, &info) == 0 : stat(name.c_str(), &info) == 0;
}
#endif

}  // namespace

bool sameOutputFile(const std::string& a, const std::string& b) {
    if (a == "-" && b == "-") return true;  // one stream cannot carry two files
#ifdef _WIN32
    if (a == "-" || b == "-") return false;
    if (isSpecialFile(a)) return false;  // NUL takes both; nothing is replaced there
#else
    struct stat ia {}, ib {};
    const bool haveA = identify(a, ia), haveB = identify(b, ib);
    if (haveA || haveB) {
        // One object under two names, links and descriptors followed; a device such as
        // /dev/null (or a terminal) takes both.
        return haveA && haveB && ia.st_dev == ib.st_dev && ia.st_ino == ib.st_ino && !S_ISCHR(ia.st_mode);
    }
#endif
    // Neither is there yet: the names their links end at, spelled alike.
    std::error_code ec;
    const auto pa = pathOf(finalTarget(a)), pb = pathOf(finalTarget(b));
    if (std::filesystem::equivalent(pa, pb, ec) && !ec) return true;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(pa, ec), ec);
    if (ec) return pa.lexically_normal() == pb.lexically_normal();
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(pb, ec), ec);
    if (ec) return pa.lexically_normal() == pb.lexically_normal();
    return ca == cb;
}

int finishStandardOutput(int code) {
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return code;
    std::fprintf(stderr, "glimmerset: cannot write to standard output: %s\n", std::strerror(errno));
    return code == 0 ? 1 : code;
}
