// native_threads.cpp — threads, thread ids and the process's immediate end, from the
// operating system (see native_threads.h).
#include "platform/common/native_threads.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#endif

namespace platform::common {

#ifdef _WIN32

namespace {

DWORD WINAPI threadTrampoline(LPVOID parameter) {
    reinterpret_cast<void (*)()>(parameter)();
    return 0;
}

}  // namespace

bool startDetachedThread(void (*body)()) {
    if (body == nullptr) return false;
    const HANDLE thread = CreateThread(nullptr, 0, threadTrampoline, reinterpret_cast<LPVOID>(body), 0, nullptr);
    if (thread == nullptr) return false;
    CloseHandle(thread);  // the thread runs on; only our handle to it goes
    return true;
}

std::uint64_t currentThreadId() { return GetCurrentThreadId(); }  // never 0 for a thread

void endProcessAtOnce(int code, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    OutputDebugStringA((line + "\n").c_str());
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));  // only if the call above could not end us
}

#else

bool startDetachedThread(void (*body)()) {
    if (body == nullptr) return false;
    try {
        std::thread(body).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// pthread_t is the address of the thread's control block, never null: an integer on glibc,
// a pointer on emscripten (whose one thread has one too); the cast takes either.
std::uint64_t currentThreadId() { return (std::uintptr_t)pthread_self(); }

void endProcessAtOnce(int code, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    _exit(code);
}

#endif

}  // namespace platform::common
