// output_target.cpp — standard output, descriptors, devices and plain files behind links.
#include "platform/common/output_target.h"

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

#include <utility>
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

// A descriptor closed when it goes out of scope, unless given away.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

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

bool onProcFs(int folder) {
    struct statfs info {};
    return fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// The text of the link `link` (an O_PATH descriptor on the link itself, so the text read
// is that of the link whose owner was checked).
bool readLink(int link, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlinkat(link, "", buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The kernel's rule for links in shared folders (fs.protected_symlinks): a link in a
// sticky, world-writable folder is followed only by its owner, or when the folder's owner
// owns it too. Applied whatever that setting says: a render as root must not be a way
// into files the user never named.
bool mayFollow(int folder, const struct stat& link) {
    struct stat info {};
    if (fstat(folder, &info) != 0) return false;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

// "a/b/c" is "a/b" and "c"; "/c" is "/" and "c"; "c" is "." and "c"; "a/" is "a" and "".
struct SplitName {
    std::string folder, name;
};
SplitName splitName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(1, '.'), path};
    return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

// The folder `folder`, read from `at` as the kernel reads a name, held as a path
// descriptor; 0 or the errno value that refuses it.
int openFolder(int at, const std::string& folder, Descriptor& out) {
    out.reset(openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return out.get() < 0 ? errno : 0;
}

// Where the links from `path` end: a folder held open and a name in it that is no link
// (or nothing yet). A relative link is read from the link's own folder, as the kernel
// reads it: the folder part of a link's text is handed to the kernel, never tidied here.
struct LinkWalk {
    Descriptor folder;        // the last folder reached
    std::string name;         // the last name in it
    std::string end;          // the same place as a name, for messages and comparisons
    int descriptor = -1;      // the walk reached one of the program's descriptors
    bool throughProc = false; // it reached a link in /proc, whose target is no name to replace
    int reason = 0;           // an unreadable, refused or endless chain
};

LinkWalk walkLinks(const std::string& path) {
    LinkWalk walk;
    walk.end = path;
    if (path.empty()) {
        walk.reason = ENOENT;
        return walk;
    }
    SplitName split = splitName(path);
    walk.name = split.name;
    int folderError = openFolder(AT_FDCWD, split.folder, walk.folder);
    for (int links = 0;; ++links) {
        walk.descriptor = descriptorNamed(walk.end);
        if (walk.descriptor >= 0) return walk;
        if (folderError != 0) {
            walk.reason = folderError;
            return walk;
        }
        if (walk.name.empty()) {  // a name ending in '/' names a folder
            walk.reason = EISDIR;
            return walk;
        }
        const Descriptor link(openat(walk.folder.get(), walk.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (link.get() < 0 || fstat(link.get(), &info) != 0) {
            if (errno != ENOENT) walk.reason = errno;
            return walk;  // a new file, or one the caller's open refuses
        }
        if (!S_ISLNK(info.st_mode)) return walk;
        if (onProcFs(walk.folder.get())) {
            walk.throughProc = true;
            return walk;
        }
        std::string next;
        if (links == kMaxLinks) {
            walk.reason = ELOOP;
            return walk;
        }
        if (!mayFollow(walk.folder.get(), info)) {
            walk.reason = EACCES;  // what the kernel answers for such a link
            return walk;
        }
        if (!readLink(link.get(), next)) {
            walk.reason = errno;
            return walk;
        }
        if (next.empty()) {  // no file of any name
            walk.reason = ENOENT;
            return walk;
        }
        walk.end = next.front() == '/' ? next : folderOf(walk.end) + next;
        split = splitName(next);
        walk.name = split.name;
        Descriptor nextFolder;
        folderError = openFolder(walk.folder.get(), split.folder, nextFolder);
        walk.folder = std::move(nextFolder);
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
    // A name that turns into a link between the walk and the open is walked again: its
    // mode and owner must come from the inode that is really replaced.
    for (int attempt = 0;; ++attempt) {
        LinkWalk walk = walkLinks(path);
        if (walk.descriptor >= 0) return duplicate(walk.descriptor, target, reason);
        if (walk.reason != 0) {
            reason = walk.reason;
            return false;
        }
        // Opened, not created nor truncated: the kernel says whether this user may write it
        // (as for a shell's `>`), and the descriptor says what it is.
        const int follow = walk.throughProc ? 0 : O_NOFOLLOW;
        Descriptor fd(openat(walk.folder.get(), walk.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | follow));
        if (fd.get() < 0) {
            reason = errno;
            if (reason == ELOOP && !walk.throughProc && attempt < kMaxLinks) continue;
            if (reason != ENOENT || walk.throughProc) return false;
            target.file = walk.end;  // a new file; its folder is tried when the temporary is made
            target.name = walk.name;
            target.folder = walk.folder.release();
            return true;
        }
        struct stat info {};
        if (fstat(fd.get(), &info) != 0) {
            reason = errno;
            return false;
        }
        if (walk.throughProc || !S_ISREG(info.st_mode)) {
            // Another process's descriptor found through /proc is written as a shell's `>`
            // would write it: from the start, with nothing of the earlier content after it.
            if (S_ISREG(info.st_mode) && ftruncate(fd.get(), 0) != 0) {
                reason = errno;
                return false;
            }
            target.descriptor = fd.release();
            return true;
        }
        target.file = walk.end;
        target.name = walk.name;
        target.folder = walk.folder.release();
        target.exists = true;
        target.mode = info.st_mode & 07777;
        target.owner = info.st_uid;
        target.group = info.st_gid;
        target.device = info.st_dev;
        target.inode = info.st_ino;
        return true;
    }
}

#endif
