// output_file.h — a picture or a recording that is written whole or not at all.
//
// A failed write must never look like a success nor leave a cut-off file behind that a
// viewer or a video tool would take for the real thing. So an output that is, or will
// be, a plain file is written into a temporary in the folder of its final target
// (symbolic links followed; made before the run, which also tells at once whether the
// folder takes files) and only put in place of that target once every byte is written,
// flushed and closed; any failure removes the temporary and leaves an earlier file of
// that name as it was. The new file keeps the earlier one's mode; an existing file the
// user may not write is refused. Standard output ("-"), the program's own descriptors
// by name (/dev/stdout, /dev/fd/N), devices such as /dev/null or /dev/full and pipes are
// written directly, and their errors are reported all the same (output_target.h says
// which name leads where).
//
// On Linux the temporary has no name at all while the run goes on (O_TMPFILE): nothing
// can block it or be left of it, whatever ends the program, SIGKILL and crashes included.
// It gets a name nobody can guess only for the moment of the rename, made through the
// final folder's descriptor once that folder's name still holds the inode whose mode was
// taken. Where the file system has no such files, the temporary is a file of that
// unguessable name from the start, removed by the end signals (installOutputCleanup).
#pragma once

#include <atomic>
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
    bool makeTemporary(int mode, int& reason);
    bool putInPlace(int& reason, std::string& why);
    void forgetTarget();

    std::FILE* file_ = nullptr;
    std::string path_;       // as given: what errors name
    std::string target_;     // the plain file put in place: path_ with its links followed
    std::string temporary_;  // its name; empty when writing straight into a descriptor
                             // (and, on Linux, while the temporary has no name yet)
    bool direct_ = true;     // written straight into a descriptor
#ifndef _WIN32
    int folder_ = -1;        // the final folder, held open
    std::string name_;       // the final name in it
    bool exists_ = false;    // an earlier file was there: it must still be at the rename
    unsigned long long device_ = 0, inode_ = 0;
    bool unnamed_ = false;   // the temporary is an O_TMPFILE, named only at the rename
    int cleanupSlot_ = -1;   // where the end signals find the temporary
#endif
    bool failed_ = false;
    int failedErrno_ = 0;    // the reason of the first failed write
};

// For an end signal while a file is open (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM...): removes every named temporary, says so, then ends as that signal
// would. A signal that was ignored (nohup) stays ignored.
void installOutputCleanup();
// What the end signal's line writes first, while a line on standard error must be taken
// off before it (a progress bar's); null when none is up. Whoever draws that line sets it
// and clears it: the handler may only read it.
extern std::atomic<const char*> endSignalLineClear;

// Removes every named temporary at once, taking no lock and allocating nothing: for an end
// that cannot wait for the files' own clean-up (out of memory, on any thread).
void removeOutputTemporaries();

// True when two names given on the command line would write into the same place, one
// over or into the other: one file, links and "-" followed, or one pipe (a device such as
// /dev/null, or a terminal, takes both).
bool sameOutputFile(const std::string& a, const std::string& b);

// The exit code once standard output is flushed: `code`, or 1 with a line on stderr when
// anything written there was lost (a full disk, a closed pipe), which must not end as a
// success.
int finishStandardOutput(int code);
