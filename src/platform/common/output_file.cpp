// output_file.cpp — a temporary in the final target's folder, put in place when complete.
#include "platform/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/common/output_target.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include "platform/common/utf8.h"
#else
#include <unistd.h>
#endif

std::atomic<const char*> endSignalLineClear{nullptr};

namespace {

#ifdef _WIN32
std::wstring wide(const std::string& path) { return platform::common::fromUtf8(path); }
#endif

// The one line an error gives; standard output is no file name.
std::string cannotWrite(const std::string& path, int reason, const std::string& why = std::string()) {
    return (path == "-" ? std::string("cannot write to standard output") : "cannot write '" + path + "'") +
           (reason != 0 ? std::string(": ") + std::strerror(reason) : why.empty() ? "" : ": " + why);
}

// A temporary's name: sixteen hex digits from the system's random source, so that nobody
// can guess it to hold the name in advance or to reach the file through it.
constexpr std::size_t kTemporaryNameBytes = 32;  // ".glimmerset-" and the digits, with room
std::string unguessableName() {
    std::random_device source;
    const unsigned long long value = (static_cast<unsigned long long>(source()) << 32) ^ source();
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", value);
    return std::string(".glimmerset-") + digits;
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

#ifndef _WIN32
// The temporaries an end signal must take with it: a folder's descriptor and a name in
// it, or no name for a temporary the kernel drops by itself. Plain arrays and atomic
// flags: the handler may only read them and call unlinkat. Each slot is filled before it
// is marked used, so the handler never reads half a name.
constexpr int kCleanupSlots = 4;  // the picture and the recording, each named once at its rename
struct CleanupSlot {
    std::atomic<int> used{0};
    int folder = -1;
    char name[kTemporaryNameBytes] = {};
};
CleanupSlot cleanupSlots[kCleanupSlots];

int claimCleanup(int folder, const std::string& name) {
    if (name.size() >= kTemporaryNameBytes) return -1;
    for (int i = 0; i < kCleanupSlots; ++i) {
        CleanupSlot& slot = cleanupSlots[i];
        if (slot.used.load() != 0) continue;
        slot.folder = folder;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.used.store(1);
        return i;
    }
    return -1;
}

void releaseCleanup(int& slot) {
    if (slot >= 0) cleanupSlots[slot].used.store(0);
    slot = -1;
}

// Gives the new file the earlier one's owner where the user may give it (root may) and its
// mode but the set-id bits, which a write into the file would have cleared as well. Both
// come from the inode the final name held when it was opened.
bool keepModeAndOwner(std::FILE* file, const OutputTarget& target) {
    if (!target.exists) return true;
    const int fd = fileno(file);
    const auto owner = static_cast<uid_t>(target.owner);
    const auto group = static_cast<gid_t>(target.group);
    // Only root may give a file away; the group may still be one of the user's. Where
    // neither is allowed the file is the user's own, as any new file of theirs.
    if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) errno = 0;
    return fchmod(fd, static_cast<mode_t>(target.mode & 01777)) == 0;
}

// The end signals whose default is to end the program: each takes the temporaries with it.
constexpr struct {
    int number;
    const char* name;
} kEndSignals[] = {{SIGINT, "SIGINT"},   {SIGTERM, "SIGTERM"},   {SIGHUP, "SIGHUP"},   {SIGQUIT, "SIGQUIT"},
                   {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},   {SIGALRM, "SIGALRM"}, {SIGVTALRM, "SIGVTALRM"},
                   {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}};

// Appends text to a line being made in a signal handler (no allocation, no stdio).
std::size_t appendText(char* line, std::size_t used, std::size_t size, const char* text) {
    while (*text && used + 1 < size) line[used++] = *text++;
    return used;
}

// The run ends by the signal itself, so the shell reports it as usual (128 + its number);
// the one line says why the file the user asked for is not there.
bool removeNamedTemporaries() {
    bool removed = false;
    for (CleanupSlot& slot : cleanupSlots) {
        if (slot.used.load() == 0) continue;
        if (slot.name[0] == '\0' || unlinkat(slot.folder, slot.name, 0) == 0) removed = true;
    }
    return removed;
}

extern "C" void removeTemporariesAndEnd(int signal) {
    const bool removed = removeNamedTemporaries();
    const char* name = "a signal";
    for (const auto& known : kEndSignals)
        if (known.number == signal) name = known.name;
    char line[128];
    std::size_t used = 0;
    // The line takes the progress bar's place (and that of the ^C the terminal echoed).
    if (const char* clear = endSignalLineClear.load()) used = appendText(line, used, sizeof line, clear);
    used = appendText(line, used, sizeof line, "glimmerset: stopped by ");
    used = appendText(line, used, sizeof line, name);
    if (removed) used = appendText(line, used, sizeof line, "; the unfinished file was removed");
    used = appendText(line, used, sizeof line, "\n");
    const ssize_t written = ::write(STDERR_FILENO, line, used);
    (void)written;  // nothing more can be done about a closed stderr here
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The kernel gives an O_TMPFILE a name through the descriptor's entry in /proc; where
// either is missing, the temporary is named from the start.
bool unnamedFilesUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }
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
    direct_ = true;
    OutputTarget target;
    int reason = 0;
    if (!findOutputTarget(path, target, reason)) {
        error = cannotWrite(path, reason);
        return false;
    }
    if (target.descriptor >= 0) {
        file_ = streamOn(target.descriptor);
        reason = errno;
    } else {
        direct_ = false;
        target_ = target.file;
#ifndef _WIN32
        folder_ = target.folder;
        name_ = target.name;
        exists_ = target.exists;
        device_ = target.device;
        inode_ = target.inode;
#endif
        const int mode = target.exists ? static_cast<int>(target.mode & 0777) : 0666;
        if (makeTemporary(mode, reason)) {
#ifndef _WIN32
            if (!keepModeAndOwner(file_, target)) {
                reason = errno;
                discard();
            }
#endif
        } else {
            forgetTarget();
        }
    }
    if (!file_) {
        error = cannotWrite(path, reason);
        return false;
    }
    return true;
}

// Created exclusively in the final folder, so that a name someone else holds is never
// written into; `mode` is narrowed by the umask, as for any new file.
bool OutputFile::makeTemporary(int mode, int& reason) {
#ifdef _WIN32
    (void)mode;
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = folderOf(target_) + unguessableName();
        const int fd = _wopen(wide(temporary_).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) file_ = streamOn(fd);
        else if (errno != EEXIST) break;
    }
    reason = errno;
    if (!file_) temporary_.clear();
    return file_ != nullptr;
#else
    if (access("/proc/self/fd", X_OK) == 0) {
        const int fd = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            unnamed_ = true;
            file_ = streamOn(fd);
            reason = errno;
            if (file_) cleanupSlot_ = claimCleanup(folder_, "");  // only for the signal's word
            return file_ != nullptr;
        }
        if (!unnamedFilesUnsupported(errno)) {  // the folder refused it: it would refuse any file
            reason = errno;
            return false;
        }
    }
    for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
        temporary_ = unguessableName();
        const int fd = openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0) file_ = streamOn(fd);
        else if (errno != EEXIST) break;
    }
    reason = errno;
    if (!file_) {
        temporary_.clear();
        return false;
    }
    cleanupSlot_ = claimCleanup(folder_, temporary_);
    return true;
#endif
}

bool OutputFile::write(const void* bytes, std::size_t size) {
    if (!file_ || failed_) return false;
    if (size != 0 && std::fwrite(bytes, 1, size, file_) != size) {
        failed_ = true;
        failedErrno_ = errno;
    }
    return !failed_;
}

// The complete temporary takes the final name. On Linux, through the folder held since the
// open, and only while that name still holds the inode whose mode and owner were taken.
bool OutputFile::putInPlace(int& reason, std::string& why) {
#ifdef _WIN32
    (void)why;
    if (MoveFileExW(wide(temporary_).c_str(), wide(target_).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    reason = errno;
    return false;
#else
    if (exists_) {
        struct stat now {};
        if (fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != device_ ||
            now.st_ino != inode_) {
            why = "it was replaced by another file during the run; left as it is";
            return false;
        }
    }
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) return true;
    reason = errno;
    return false;
#endif
}

bool OutputFile::commit(std::string& error) {
    if (!file_) {
        error = cannotWrite(path_, 0);
        return false;
    }
    int reason = failedErrno_;
    std::string why;
    bool good = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0;
    if (!good && reason == 0) reason = errno;
#ifndef _WIN32
    // Some file systems only find out at the sync that the data has no room.
    if (good && !direct_ && fsync(fileno(file_)) != 0) {
        good = false;
        reason = errno;
    }
    // The unnamed temporary outlives its stream through a second descriptor until it has
    // a name; the stream's close still reports what it reports.
    const int kept = good && unnamed_ ? fcntl(fileno(file_), F_DUPFD_CLOEXEC, 0) : -1;
    if (good && unnamed_ && kept < 0) {
        good = false;
        reason = errno;
    }
#endif
    if (std::fclose(file_) != 0 && good) {
        good = false;
        reason = errno;
    }
    file_ = nullptr;
#ifndef _WIN32
    if (kept >= 0) {
        const std::string entry = "/proc/self/fd/" + std::to_string(kept);
        for (int attempt = 0; good && attempt < 100; ++attempt) {
            temporary_ = unguessableName();
            if (linkat(AT_FDCWD, entry.c_str(), folder_, temporary_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            temporary_.clear();
            if (errno != EEXIST || attempt == 99) {
                good = false;
                reason = errno;
            }
        }
        close(kept);
        // Named now: a signal before the rename takes the name away again.
        const int named = temporary_.empty() ? -1 : claimCleanup(folder_, temporary_);
        releaseCleanup(cleanupSlot_);
        cleanupSlot_ = named;
    }
#endif
    if (good && !direct_ && !putInPlace(reason, why)) good = false;
    if (!good) {
        error = cannotWrite(path_, reason, why);
        discard();
        return false;
    }
    temporary_.clear();
    forgetTarget();
    return true;
}

void OutputFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
#ifdef _WIN32
        _wremove(wide(temporary_).c_str());
#else
        unlinkat(folder_, temporary_.c_str(), 0);
#endif
    }
    temporary_.clear();
    forgetTarget();
}

void OutputFile::forgetTarget() {
#ifndef _WIN32
    releaseCleanup(cleanupSlot_);
    if (folder_ >= 0) close(folder_);
    folder_ = -1;
    name_.clear();
    exists_ = false;
    unnamed_ = false;
#endif
}

void removeOutputTemporaries() {
#ifndef _WIN32
    removeNamedTemporaries();
#endif
}

void installOutputCleanup() {
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = removeTemporariesAndEnd;
    sigemptyset(&action.sa_mask);
    for (const auto& signal : kEndSignals) {
        struct sigaction earlier {};
        // nohup and the like leave a signal ignored on purpose: it must not end the run.
        if (sigaction(signal.number, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
        sigaction(signal.number, &action, nullptr);
    }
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
