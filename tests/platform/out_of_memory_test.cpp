// Out of memory ends the program with one line and code 1, on any thread: a std::bad_alloc
// or a thread the system would not start that nothing caught, and the show's own allocator
// once the program has set its report.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/common/out_of_memory.h"
#include "shell/aligned_memory.h"
#include "shell/errors.h"

namespace oom = platform::common;

namespace {

#ifdef _WIN32
#define TIMES "x"  // the console's code page may not be UTF-8
#else
#define TIMES "\xC3\x97"
#endif

void sayCleanedUp() { std::fputs("cleaned up\n", stderr); }

enum class Thrown { OutOfMemory, NoThread, Other };

void throwOnAThread(Thrown thrown) {
    oom::installOutOfMemoryEnd(sayCleanedUp);
    oom::noteFrameSize(16384, 16384);
    std::thread([thrown] {
        if (thrown == Thrown::OutOfMemory) throw std::bad_alloc();
        // What std::thread throws when the system will not start one.
        if (thrown == Thrown::NoThread)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        throw std::runtime_error("not about memory");
    }).join();
}

void allocateTooMuchForTheShow() {
    oom::noteFrameSize(0, 0);
    outOfMemoryReport = [] { oom::endOutOfMemory(); };
    alignedAlloc16(SIZE_MAX - 8, 0);  // more than the address space: refused before malloc
    std::fputs("went on\n", stderr);
    std::_Exit(0);
}

TEST(OutOfMemory, AnUncaughtBadAllocOnAnyThreadIsOneLineAndCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(throwOnAThread(Thrown::OutOfMemory), ::testing::ExitedWithCode(1),
                "^cleaned up\nglimmerset: not enough memory for a 16384 " TIMES " 16384 frame\n$");
    EXPECT_EXIT(throwOnAThread(Thrown::NoThread), ::testing::ExitedWithCode(1),
                "^cleaned up\nglimmerset: cannot start a thread: Resource temporarily unavailable\n$");
#ifndef _WIN32
    // Any other exception nothing caught still aborts: only memory is turned into a message.
    EXPECT_EXIT(throwOnAThread(Thrown::Other), ::testing::KilledBySignal(SIGABRT), "not about memory");
#endif
    EXPECT_EXIT(allocateTooMuchForTheShow(), ::testing::ExitedWithCode(1), "^glimmerset: not enough memory\n$");
}

}  // namespace
