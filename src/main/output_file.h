// output_file.h — a picture or a recording that is written whole or not at all.
//
// A failed write must never look like a success nor leave a cut-off file behind that a
// viewer or a video tool would take for the real thing. So an output that is, or will
// be, a plain file is written under a temporary name in the same folder (made before the
// run, which also tells at once whether the folder takes files) and only renamed over
// the name asked for once every byte is written, flushed and closed; any failure removes
// the temporary and leaves an earlier file of that name as it was. An existing name that
// is no plain file (a device such as /dev/null or /dev/full, a pipe) is written directly,
// and its errors are reported all the same.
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

    // Opens `path` (UTF-8) for writing; false with a one-line reason in `error`.
    bool open(const std::string& path, std::string& error);
    std::FILE* stream() const { return file_; }
    bool write(const void* bytes, std::size_t size);  // false once any write failed
    // Flushes, closes and puts the file in place; false (and nothing left) on any failure.
    bool commit(std::string& error);
    void discard();  // closes and removes the temporary; nothing once committed

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;  // empty when writing straight to path_
    bool failed_ = false;
    int failedErrno_ = 0;    // the reason of the first failed write
    int cleanupSlot_ = -1;
};

// Removes every open temporary when an end signal arrives, then ends as that signal would.
void installOutputCleanup();

// True when two names given on the command line would write the same plain file, one
// over the other (a device such as /dev/null may take both).
bool sameOutputFile(const std::string& a, const std::string& b);

// The exit code once standard output is flushed: `code`, or 1 with a line on stderr when
// anything written there was lost (a full disk, a closed pipe), which must not end as a
// success.
int finishStandardOutput(int code);
