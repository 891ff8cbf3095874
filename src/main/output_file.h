// output_file.h — a picture or a recording that is written whole or not at all.
//
// A failed write must never look like a success nor leave a cut-off file behind that a
// viewer or a video tool would take for the real thing. So an output that is, or will
// be, a plain file is written under a short temporary name in the folder of its final
// target (symbolic links followed; made before the run, which also tells at once whether
// the folder takes files) and only renamed over that target once every byte is written,
// flushed and closed; any failure removes the temporary and leaves an earlier file of
// that name as it was. The new file keeps the earlier one's mode; an existing file the
// user may not write is refused. Standard output ("-"), the program's own descriptors
// by name (/dev/stdout, /dev/fd/N), devices such as /dev/null or /dev/full and pipes are
// written directly, and their errors are reported all the same (output_target.h says
// which name leads where).
//
// The headless renderer's temporaries are also removed when SIGINT, SIGTERM or SIGHUP
// end the program during a long run (installOutputCleanup).
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // Opens `path` (UTF-8; "-" is standard output) for writing; false with a one-line
    // reason in `error`.
    bool open(const std::string& path, std::string& error);
    std::FILE* stream() const { return file_; }
    bool write(const void* bytes, std::size_t size);  // false once any write failed
    // Flushes, closes and puts the file in place; false (and nothing left) on any failure.
    bool commit(std::string& error);
    void discard();  // closes and removes the temporary; nothing once committed

private:
    std::FILE* file_ = nullptr;
    std::string path_;       // as given: what errors name
    std::string target_;     // the plain file put in place: path_ with its links followed
    std::string temporary_;  // empty when writing straight into a descriptor
    bool failed_ = false;
    int failedErrno_ = 0;    // the reason of the first failed write
    int cleanupSlot_ = -1;
};

// Removes every open temporary when an end signal arrives, then ends as that signal would.
void installOutputCleanup();

// True when two names given on the command line would write into the same place, one
// over or into the other: one file, links and "-" followed, or one pipe (a device such as
// /dev/null, or a terminal, takes both).
bool sameOutputFile(const std::string& a, const std::string& b);

// The exit code once standard output is flushed: `code`, or 1 with a line on stderr when
// anything written there was lost (a full disk, a closed pipe), which must not end as a
// success.
int finishStandardOutput(int code);
