// A close the desktop window's procedure handles while the worker waits for the
// user-interface thread: the procedure waits for the worker (stopProcess waits for its
// next wait point), so the worker's call must be released, never left queued behind it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_state.h"

namespace {

namespace sdl = platform::sdl;
using namespace std::chrono_literals;

struct CloseRecord {
    std::atomic<bool> workerCallQueued{false};
    std::atomic<bool> workerCallReturned{false};
    bool workerReleasedInClose = false;
};
CloseRecord closeRecord;

// As the show's procedure: a close waits for the worker before the window goes. The wait
// is bounded only so that a failure ends the test instead of hanging it.
std::intptr_t waitingProcedure(platform::WindowHandle window, unsigned message, platform::WParam w,
                               platform::LParam l) {
    if (message != msg::Close) return 0;
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (!closeRecord.workerCallReturned && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    closeRecord.workerReleasedInClose = closeRecord.workerCallReturned.load();
    return sdl::defaultWindowProcedure(window, message, w, l);
}

TEST(SdlClose, ASentCloseReleasesTheWorkerWaitingForANewFrameSurface) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // a window without a display
    ASSERT_TRUE(sdl::ensureVideo());
    sdl::resetDesktopBackend();
    closeRecord.workerCallQueued = closeRecord.workerCallReturned = false;
    const platform::WindowSpec spec{platform::WindowKind::Captioned, L"t", 0, 0, 64, 48, 0, waitingProcedure, 1};
    const platform::WindowHandle window = sdl::createMainWindow(spec);
    ASSERT_NE(window, 0u);

    // A frame surface made after a resize asks the user-interface thread for the window's
    // pixels; the close comes while that call waits (Alt+F4, the display-change notice).
    platform::Surface surface = 0;
    std::thread worker([&] {
        closeRecord.workerCallQueued = true;
        std::uint32_t* pixels = nullptr;
        surface = sdl::createSurface(sdl::windowDeviceContext(window), 64, 48, &pixels);
        closeRecord.workerCallReturned = true;
    });
    while (!closeRecord.workerCallQueued) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);  // the call is queued by now (refused is as good)
    sdl::sendMessage(window, msg::Close, 0, 0);
    worker.join();

    EXPECT_TRUE(closeRecord.workerReleasedInClose);
    EXPECT_NE(surface, 0u);  // a frame block of its own instead of the window's pixels
    EXPECT_FALSE(sdl::isOurWindow(window));  // the close went through
    sdl::destroySurface(surface);
    sdl::resetDesktopBackend();
}

}  // namespace
