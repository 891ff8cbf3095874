// out_of_memory.cpp — the one line and code 1 when memory runs out, and the terminate
// handler that turns an uncaught std::bad_alloc (or a thread the system would not start)
// into them.
#include "platform/common/out_of_memory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace platform::common {

namespace {

std::atomic<int> notedWidth{0}, notedHeight{0};
std::atomic<bool> ending{false};
void (*cleanupBeforeEnd)() = nullptr;
std::terminate_handler earlierHandler = nullptr;

#ifdef _WIN32
constexpr const char* timesSign = "x";  // the console's code page may not be UTF-8
#else
constexpr const char* timesSign = "\xC3\x97";  // U+00D7
#endif

// One line, once, even from several threads at a time, then code 1.
[[noreturn]] void endWithLine(const char* line, const char* more) {
    // A second thread that comes here while the first is ending waits for the end.
    if (ending.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    if (cleanupBeforeEnd != nullptr) cleanupBeforeEnd();
    // stderr is unbuffered: the line goes out whole, without an allocation.
    std::fprintf(stderr, "%s%s\n", line, more);
    std::_Exit(1);
}

[[noreturn]] void endOnUncaught() {
    if (const std::exception_ptr pending = std::current_exception()) {
        try {
            std::rethrow_exception(pending);
        } catch (const std::bad_alloc&) {
            endOutOfMemory();
        } catch (const std::system_error& error) {
            // The one the program can meet: a thread the system would not start (std::thread),
            // for want of address space for its stack or of processes.
            const std::error_code code = error.code();
            if (code == std::errc::resource_unavailable_try_again || code == std::errc::not_enough_memory)
                endWithLine("glimmerset: cannot start a thread: ", code.message().c_str());
        } catch (...) {
        }
    }
    if (earlierHandler != nullptr) earlierHandler();
    std::abort();
}

}  // namespace

void noteFrameSize(int width, int height) {
    notedWidth.store(width);
    notedHeight.store(height);
}

const char* outOfMemoryLine(int width, int height, char* buffer, unsigned size) {
    if (width > 0 && height > 0)
        std::snprintf(buffer, size, "glimmerset: not enough memory for a %d %s %d frame", width, timesSign, height);
    else
        std::snprintf(buffer, size, "glimmerset: not enough memory");
    return buffer;
}

void endOutOfMemory() { endOutOfMemory(notedWidth.load(), notedHeight.load()); }

void endOutOfMemory(int width, int height) {
    char line[96];
    endWithLine(outOfMemoryLine(width, height, line, sizeof line), "");
}

void installOutOfMemoryEnd(void (*cleanup)()) {
    cleanupBeforeEnd = cleanup;
    earlierHandler = std::set_terminate(endOnUncaught);
}

}  // namespace platform::common
