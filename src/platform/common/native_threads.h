// native_threads.h — the worker's thread, the calling thread's id and the end of the whole
// process, as the operating system itself gives them: CreateThread, GetCurrentThreadId and
// TerminateProcess on Windows; a detached std::thread, pthread_self and _exit elsewhere.
//
// Windows gets the system's own calls, never the C++ runtime's thread emulation: the
// saver's worker is a CreateThread thread, and the tests' headless platform starts its
// workers the same way, so what they test is what the saver runs. The id of a thread is
// the system's, read without any thread-local storage of a library. The backends' threads
// group forwards here (win32, headless, the Linux backends' POSIX clock, the web page).
#pragma once

#include <cstdint>
#include <string>

namespace platform::common {

// Starts body on a thread of its own that nobody joins; false when none could be made.
bool startDetachedThread(void (*body)());
// The calling thread's id: never 0, and no two threads that are running share one (a
// thread that has ended may give its id to a later one).
std::uint64_t currentThreadId();
// Writes `line` (one line, without its end) to standard error (on Windows also to the
// debugger's output: a screen saver has no console), then ends every thread of the
// process at once with `code`, running no static destructor and no library's exit or
// detach code: a thread that could not be stopped may hold any lock. Never returns.
[[noreturn]] void endProcessAtOnce(int code, const std::string& line);

}  // namespace platform::common
