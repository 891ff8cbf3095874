// frame_bench.cpp — what one frame of the default show costs, phase by phase.
//
// Renders the default scene on the headless platform at 1920 × 1080 and 3840 × 2160 and
// prints the median milliseconds per frame of each phase, then the whole frame (its
// present included: headless, the present copies the finished frame out as a window copy
// would) as a ratio to one plain fill of the same buffer, measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "display/frame_buffer.h"
#include "display/half_resolution.h"
#include "display/process_main.h"
#include "display/show_reset.h"
#include "display/view.h"
#include "particles/scene.h"
#include "platform/headless/headless_backend.h"
#include "raster/blocks.h"
#include "raster/trails.h"
#include "shell/app.h"
#include "shell/window.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Result {
    double simulation, cache, clearFade, draw, frame, fill;
};

Result measure(int width, int height, int frames) {
    platform::headless::reset();
    platform::headless::setScreenSize(width, height);
    initialiseApplication(nullptr);
    resetShowState();
    platform::WindowSpec spec{platform::WindowKind::FullScreen, L"bench", 0, 0, width, height, 0, windowProcedure, 1};
    mainWindow = platform::createMainWindow(spec);
    windowDC = platform::windowDeviceContext(mainWindow);
    if (!createFrameBuffer()) {
        std::fprintf(stderr, "bench: no frame buffer\n");
        std::exit(1);
    }
    setDrawingDefaults();
    buildScene();

    std::vector<double> sim, cache, clearFade, draw, frame, fill;
    const int warmUp = 5;
    for (int f = 0; f < frames + warmUp; ++f) {
        const auto t0 = Clock::now();
        reseedHomes(100);
        updateCameras();
        updateWanderers();
        simulateSystems();
        const auto t1 = Clock::now();
        prepareProjection();
        updateParticleCache(depthSort);
        const auto t2 = Clock::now();
        beginHalfFrame();
        clearFrame();
        fadeTrails();
        const auto t3 = Clock::now();
        drawParticles();
        const auto t4 = Clock::now();
        endHalfFrame();
        present();
        const auto t5 = Clock::now();
        fillPixels(bufferBase, 0xFF000000u, static_cast<std::int64_t>(bufferWidth) * bufferHeight);
        const auto t6 = Clock::now();
        if (f < warmUp) continue;
        sim.push_back(ms(t0, t1));
        cache.push_back(ms(t1, t2));
        clearFade.push_back(ms(t2, t3));
        draw.push_back(ms(t3, t4));
        frame.push_back(ms(t0, t5));
        fill.push_back(ms(t5, t6));
    }
    destroyFrameBuffer();
    return Result{median(sim), median(cache), median(clearFade), median(draw), median(frame), median(fill)};
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    createObjectPools();
    std::printf("%-10s %10s %10s %12s %10s %10s %10s %9s\n", "size", "simulate", "cache", "clear+fade",
                "draw", "frame", "fill", "frame/fill");
    const int sizes[2][2] = {{1920, 1080}, {3840, 2160}};
    Result last{};
    for (const auto& s : sizes) {
        last = measure(s[0], s[1], frames);
        std::printf("%4dx%-5d %10.3f %10.3f %12.3f %10.3f %10.3f %10.3f %8.1fx\n", s[0], s[1], last.simulation,
                    last.cache, last.clearFade, last.draw, last.frame, last.fill, last.frame / last.fill);
    }
    std::printf("(median milliseconds per frame over %d frames; 17000 particles)\n", frames);
    std::printf("frame 3840x2160: %.2f ms, %.1fx fill\n", last.frame, last.frame / last.fill);
    return 0;
}
