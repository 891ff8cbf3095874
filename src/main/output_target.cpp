// output_target.cpp — standard output, descriptors, devices and plain files behind links.
#include "main/output_target.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/common/utf8.h"
#else
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>
#endif

#ifdef _WIN32

std::string folderOf(const std::string& file) {
    const std::size_t end = file.find_last_of("/\\:");
    return end == std::string::npos ? std::string() : file.substr(0, end + 1);
}

std::string finalTarget(const std::string& path) { return path; }

bool findOutputTarget(const std::string& path, OutputTarget& target, int& reason) {
    target = OutputTarget{};
    if (path == "-") {
        _setmode(_fileno(stdout), _O_BINARY);
        target.descriptor = _dup(_fileno(stdout));
        if (target.descriptor < 0) reason = errno;
        return target.descriptor >= 0;
    }
    const std::wstring name = platform::common::fromUtf8(path);
    struct _stat64 info;
    if (_wstat64(name.c_str(), &info) != 0) {
        target.file = path;  // a new file; its folder is tried when the temporary is made
        return true;
    }
    if ((info.st_mode & _S_IFMT) != _S_IFREG) {  // NUL, a console, a pipe
        target.descriptor = _wopen(name.c_str(), _O_WRONLY | _O_BINARY);
        if (target.descriptor < 0) reason = errno;
        return target.descriptor >= 0;
    }
    if (_waccess(name.c_str(), 2) != 0) {  // read-only: refused, as the command prompt's `>` refuses it
        reason = errno;
        return false;
    }
    target.file = path;
    target.exists = true;
    return true;
}

#else

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit, after which ELOOP

// N when `name` is one of this program's descriptors by name, else -1. /dev/stdout and
// /dev/stderr are taken at their word even where they are not the usual links.
int descriptorNamed(const std::string& name) {
    if (name == "/dev/stdout") return STDOUT_FILENO;
    if (name == "/dev/stderr") return STDERR_FILENO;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::atoi(digits.c_str());
    }
    return -1;
}

// A duplicate of descriptor `n`, which must be open for writing.
bool duplicate(int n, OutputTarget& target, int& reason) {
    const int flags = fcntl(n, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        reason = flags < 0 ? errno : EBADF;
        return false;
    }
    target.descriptor = fcntl(n, F_DUPFD_CLOEXEC, 0);
    if (target.descriptor < 0) reason = errno;
    return target.descriptor >= 0;
}

bool onProcFs(const std::string& folder) {
    struct statfs info {};
    return statfs(folder.empty() ? "." : folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

bool readLink(const std::string& link, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Where the links from `path` end. A relative link is read from the link's own folder, as
// the kernel reads it: the joined name is handed to the kernel, never tidied here.
struct LinkWalk {
    std::string end;          // the last name reached
    int descriptor = -1;      // the walk reached one of the program's descriptors
    bool throughProc = false; // it reached a link in /proc, whose target is no name to replace
    int reason = 0;           // an unreadable or endless chain
};

LinkWalk walkLinks(const std::string& path) {
    LinkWalk walk;
    walk.end = path;
    for (int links = 0;; ++links) {
        walk.descriptor = descriptorNamed(walk.end);
        if (walk.descriptor >= 0) return walk;
        struct stat info {};
        if (lstat(walk.end.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return walk;
        const std::string folder = folderOf(walk.end);
        if (onProcFs(folder)) {
            walk.throughProc = true;
            return walk;
        }
        std::string next;
        if (links == kMaxLinks) {
            walk.reason = ELOOP;
            return walk;
        }
        if (!readLink(walk.end, next)) {
            walk.reason = errno;
            return walk;
        }
        if (next.empty()) {  // no file of any name
            walk.reason = ENOENT;
            return walk;
        }
        walk.end = next.front() == '/' ? next : folder + next;
    }
}

}  // namespace

std::string folderOf(const std::string& file) {
    const std::size_t end = file.rfind('/');
    return end == std::string::npos ? std::string() : file.substr(0, end + 1);
}

std::string finalTarget(const std::string& path) { return walkLinks(path).end; }

bool findOutputTarget(const std::string& path, OutputTarget& target, int& reason) {
    target = OutputTarget{};
    if (path == "-") return duplicate(STDOUT_FILENO, target, reason);
    const LinkWalk walk = walkLinks(path);
    if (walk.descriptor >= 0) return duplicate(walk.descriptor, target, reason);
    if (walk.reason != 0) {
        reason = walk.reason;
        return false;
    }
    // Opened, not created nor truncated: the kernel says whether this user may write it
    // (as for a shell's `>`), and the descriptor says what it is.
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = errno;
        if (reason != ENOENT || walk.throughProc) return false;
        target.file = walk.end;  // a new file; its folder is tried when the temporary is made
        return true;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        reason = errno;
        close(fd);
        return false;
    }
    if (walk.throughProc || !S_ISREG(info.st_mode)) {
        // Another process's descriptor found through /proc is written as a shell's `>`
        // would write it: from the start, with nothing of the earlier content after it.
        if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            reason = errno;
            close(fd);
            return false;
        }
        target.descriptor = fd;
        return true;
    }
    close(fd);
    target.file = walk.end;
    target.exists = true;
    target.mode = info.st_mode & 07777;
    target.owner = info.st_uid;
    target.group = info.st_gid;
    return true;
}

#endif
