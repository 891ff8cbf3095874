// output_file.cpp — temporary beside the target, renamed into place when complete.
#include "main/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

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

// A name that exists and is not a plain file: written directly, never replaced.
bool isSpecialFile(const std::string& path) {
#ifdef _WIN32
    struct _stat64 info;
    if (_wstat64(wide(path).c_str(), &info) != 0) return false;
#else
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
#endif
    return (info.st_mode & S_IFMT) != S_IFREG;
}

// Created exclusively, so that a name someone else holds is never written into.
std::FILE* createNew(const std::string& path) {
#ifdef _WIN32
    const int fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _wfdopen(fd, L"wb");
    if (!file) _close(fd);
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
#endif
    return file;
}

std::FILE* openExisting(const std::string& path) {
#ifdef _WIN32
    return _wfopen(wide(path).c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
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
extern "C" void removeTemporariesAndEnd(int signal) {
    for (int i = 0; i < kCleanupSlots; ++i)
        if (cleanupUsed[i].load() != 0) unlink(cleanupPaths[i]);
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
    if (isSpecialFile(path)) {
        file_ = openExisting(path);
    } else {
        for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
            char suffix[48];
            std::snprintf(suffix, sizeof suffix, ".part-%d-%d", processId(), attempt);
            temporary_ = path + suffix;
            file_ = createNew(temporary_);
            if (!file_ && errno != EEXIST) break;
        }
        if (file_) cleanupSlot_ = claimCleanup(temporary_);
        else temporary_.clear();
    }
    if (!file_) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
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
        error = "cannot write '" + path_ + "'";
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
    if (good && !temporary_.empty() && !moveIntoPlace(temporary_, path_)) {
        good = false;
        reason = errno;
    }
    if (!good) {
        error = "cannot write '" + path_ + "'" + (reason != 0 ? std::string(": ") + std::strerror(reason) : "");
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

bool sameOutputFile(const std::string& a, const std::string& b) {
    if (isSpecialFile(a)) return false;  // /dev/null takes both; nothing is replaced there
    std::error_code ec;
    const auto pa = pathOf(a), pb = pathOf(b);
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
