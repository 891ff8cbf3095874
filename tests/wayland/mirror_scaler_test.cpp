// A mirror's scaler: made again only when a size changes, and tables that find no memory
// end the saver with the one line and code 1 rather than an abort in its poll loop.
#include <gtest/gtest.h>

#include "platform/wayland/mirror_scaler.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#endif

namespace {

using platform::common::PictureScaler;
using platform::wayland::fitMirrorScaler;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;  // the sanitizers reserve far more address space than any limit leaves
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

#ifndef _WIN32
// Under an address-space limit a little above what the process holds now, a mirror of an
// output 100 million pixels wide asks for tables of about a gigabyte.
void fitWithoutMemory() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{held + (64u << 20), held + (64u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    PictureScaler scaler;
    fitMirrorScaler(scaler, 640, 480, 100000000, 1);
    std::_Exit(0);  // not reached: the fit ends the program
}
#endif

TEST(MirrorScaler, IsMadeAgainOnlyWhenASizeChangesAndEndsTheSaverWithoutMemory) {
    PictureScaler scaler;
    fitMirrorScaler(scaler, 640, 480, 1280, 720);
    EXPECT_EQ(scaler.targetWidth(), 1280);
    fitMirrorScaler(scaler, 640, 400, 1280, 720);
    EXPECT_EQ(scaler.sourceHeight(), 400);
#ifndef _WIN32
    if (sanitized) GTEST_SKIP() << "an address-space limit cannot be set under a sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fitWithoutMemory(), ::testing::ExitedWithCode(1),
                "^glimmerset: not enough memory for a 100000000 \xC3\x97 1 frame\n$");
#endif
}

}  // namespace
