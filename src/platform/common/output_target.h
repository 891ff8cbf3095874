// output_target.h — where a name given to --render or --record leads, found before the run.
//
// The decision is made on what the name opens, not on how it is spelled:
// - "-", /dev/stdout, /dev/stderr and the names of one of the program's own descriptors
//   (/dev/fd/N, /proc/self/fd/N) lead to that descriptor, which is written directly, at
//   its offset and in its mode (a shell's `>>` appends), whatever it is: a pipe, a
//   terminal, or a file the shell opened. Its name in /dev or /proc is never replaced.
// - A device, a pipe, or whatever a link through /proc leads to, is written directly too.
// - Anything else is a plain file, there or not yet: symbolic links are followed to their
//   final target, whose folder gets the temporary and whose name is replaced, so a link
//   stays a link. An existing file the user may not write is refused, as a shell's `>`
//   refuses it; the new file takes the earlier one's mode.
//
// Another user may change the names while we look (a link in /tmp swapped for a file of
// theirs and back). So on Linux every step acts on what it opened, never on a name looked
// up twice: the links are read through descriptors, the final folder is held open, the
// final name is opened without following a link, and its mode and owner come from that
// very inode, whose device and inode numbers the rename checks again. A link the kernel
// itself would refuse to follow (one in a shared sticky folder such as /tmp, owned by
// someone else than both the user and the folder's owner) is refused here as well, even
// where the kernel's own protection is switched off.
#pragma once

#include <string>

struct OutputTarget {
    int descriptor = -1;  // >= 0: written directly; the caller owns and closes it
    std::string file;     // else the plain file to put in place, links followed (its name as spelled)
    bool exists = false;  // that file is there: the new one keeps its mode and owner
    unsigned mode = 0;    // its permission bits
    long long owner = -1, group = -1;
#ifndef _WIN32
    int folder = -1;      // the final folder, held open (O_PATH); the caller owns and closes it
    std::string name;     // the final name inside it
    unsigned long long device = 0, inode = 0;  // the inode found there, when `exists`
#endif
};

// Fills `target` for the UTF-8 name `path`; false with the errno value that refuses it.
bool findOutputTarget(const std::string& path, OutputTarget& target, int& reason);

// Where the symbolic links from `path` end, as a name ("" never); for comparing names only.
std::string finalTarget(const std::string& path);

// The folder a temporary for `file` goes into, ending in a separator ("" for the current one).
std::string folderOf(const std::string& file);
