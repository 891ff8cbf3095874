// show_run.h — one whole show on the headless platform, as the renderer runs it, and a
// checksum of the picture it leaves in the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/tuning_control.h"
#include "input/tuning.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/render_pool.h"
#include "show/process_main.h"
#include "show/show_reset.h"

namespace testing_support {

// FNV-1a, 64 bits, over the pixels as little-endian bytes (alpha included).
inline std::uint64_t pictureChecksum(const std::vector<std::uint32_t>& pixels) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (p >> shift) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    return h;
}

// Runs `frames` frame steps of the tuning at width × height with `threads` render threads
// (1: the plain single-threaded path) and returns the window's last picture. `direct`
// gives the core a top-down frame buffer that the window shows as it is, with no copy.
inline platform::headless::WindowImage renderShow(const std::string& tuningText, int width, int height,
                                                  int frames, int threads = 1, bool direct = false) {
    platform::headless::reset();
    platform::headless::setScreenSize(width, height);
    platform::headless::setDirectSurfaces(direct);
    initialiseApplication(processMain);
    resetShowState();
    renderThreadSetting = threads;
    frameStepLimit = frames;
    startSeed = -1;  // no seed from outside: one a test before set must not carry over
    unattendedRun = 1;
    if (!tuningText.empty()) setTuningText(tuningText);
    runEntry({L"/opt/glimmerset/glimmerset"}, 1);
    renderThreadSetting = 1;
    return platform::headless::windowImage();
}

}  // namespace testing_support
