// frame_bench.cpp — what one frame of the default show costs, phase by phase.
//
// Renders the default scene on the headless platform at 1920 × 1080, 3840 × 2160 and
// 7680 × 4320, with 1, 2 and 4 render threads and with one per core, and prints the
// median wall milliseconds per frame of each phase, the median processor milliseconds per
// frame (all threads added up) and its ratio to the one-thread row of the same size (what
// the extra threads cost), and the whole frame as a ratio to one plain fill of the same
// buffer, measured in the same run. The frame is drawn as the renderer and the X hack
// draw it, straight into the window's picture, so its present has nothing to copy; the
// copy column gives what a present that copies the frame out (the desktop window's) adds.
//   glimmerset_frame_bench [FRAMES [WIDTH [THREADS]]]: WIDTH one size only, THREADS one
//   thread row beside the one-thread row (for a profiler).
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/view.h"
#include "particles/scene.h"
#include "platform/headless/headless_backend.h"
#include "raster/band_work.h"
#include "raster/blocks.h"
#include "raster/half_resolution.h"
#include "raster/trails.h"
#include "raster/view_fill.h"
#include "shell/app.h"
#include "shell/frame_buffer.h"
#include "shell/render_pool.h"
#include "shell/window.h"
#include "show/frame_allocation.h"
#include "show/process_main.h"
#include "show/show_reset.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the whole process, every thread added up.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct Result {
    double simulation, cache, draw, finish, present, frame, cpu, fill, copy;
};

Result measure(int width, int height, int frames) {
    platform::headless::reset();
    platform::headless::setScreenSize(width, height);
    platform::headless::setDirectSurfaces(true);  // as the renderer draws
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

    std::vector<double> sim, cache, draw, finish, copyOut, frame, cpu, fill, copy;
    const int warmUp = 5;
    for (int f = 0; f < frames + warmUp; ++f) {
        const double c0 = cpuMs();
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
        holdBandWork();  // as the frame loop does: the clear rides along with the discs
        clearFrame();
        fadeTrails();
        drawParticles();
        releaseBandWork();
        const auto t4 = Clock::now();
        endHalfFrame();
        const auto t5 = Clock::now();
        present();
        const auto t6 = Clock::now();
        const double c1 = cpuMs();
        if (f < warmUp) continue;
        sim.push_back(ms(t0, t1));
        cache.push_back(ms(t1, t2));
        draw.push_back(ms(t2, t4));
        finish.push_back(ms(t4, t5));
        copyOut.push_back(ms(t5, t6));
        frame.push_back(ms(t0, t6));
        cpu.push_back(c1 - c0);
    }
    // The fills and copies run back to back on this thread after the frames, so none of
    // them pays for lines the frame's other threads still hold. The copy is what a present
    // that copies the frame out (the desktop window's) adds to a frame.
    const std::size_t pixels = static_cast<std::size_t>(bufferWidth) * bufferHeight;
    std::vector<std::uint32_t> window(pixels);
    for (int f = 0; f < frames + warmUp; ++f) {
        const auto t0 = Clock::now();
        fillPixels(bufferBase, 0xFF000000u, static_cast<std::int64_t>(pixels));
        const auto t1 = Clock::now();
        std::memcpy(window.data(), bufferBase, pixels * 4);
        const auto t2 = Clock::now();
        if (f < warmUp) continue;
        fill.push_back(ms(t0, t1));
        copy.push_back(ms(t1, t2));
    }
    destroyFrameBuffer();
    return Result{median(sim),   median(cache), median(draw), median(finish),
                  median(copyOut), median(frame), median(cpu),  median(fill), median(copy)};
}

void printRow(int width, int height, int threads, const Result& r, double oneThreadCpu) {
    std::printf("%4dx%-5d %3d %9.3f %7.3f %12.3f %7.3f %8.3f %8.3f %8.3f %6.2fx %7.3f %7.3f %8.1fx\n", width,
                height, threads, r.simulation, r.cache, r.draw, r.finish, r.present, r.frame, r.cpu,
                r.cpu / oneThreadCpu, r.fill, r.copy, r.frame / r.fill);
    std::fflush(stdout);
}

// The thread counts measured: 1, 2, 4 and one per core, each once and none above the cores.
std::vector<int> threadRows(int cores) {
    std::vector<int> rows;
    for (const int n : {1, 2, 4, cores})
        if (n <= cores && std::find(rows.begin(), rows.end(), n) == rows.end()) rows.push_back(n);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
    // A second argument, a width such as 1920, measures that size only, and a third one
    // thread count only besides the one-thread row: a profiler then sees one case.
    const int onlyWidth = argc > 2 ? std::atoi(argv[2]) : 0;
    const int onlyThreads = argc > 3 ? std::atoi(argv[3]) : 0;
    createObjectPools();
    const int cores = configureRenderPool(0);
    std::printf("%-10s %3s %9s %7s %12s %7s %8s %8s %8s %7s %7s %7s %9s\n", "size", "thr", "simulate", "cache",
                "clear+discs", "finish", "present", "frame", "cpu", "cpu/1", "fill", "copy", "frame/fill");
    const int sizes[3][2] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
    Result at4k{};
    for (const auto& s : sizes) {
        if (onlyWidth != 0 && s[0] != onlyWidth) continue;
        // The largest picture costs four times the middle one: fewer frames keep the run short.
        const int n = s[0] > 4000 ? std::max(5, frames / 2) : frames;
        double oneThreadCpu = 0.0;
        for (const int threads : threadRows(cores)) {
            if (onlyThreads != 0 && threads != 1 && threads != onlyThreads) continue;
            configureRenderPool(threads);
            const Result r = measure(s[0], s[1], n);
            if (threads == 1) oneThreadCpu = r.cpu;
            printRow(s[0], s[1], threads, r, oneThreadCpu);
            if (s[0] == 3840 && threads == cores) at4k = r;
        }
    }
    std::printf("(median wall milliseconds per frame by phase over %d frames, %d at 7680x4320; 17000 particles;\n"
                " clear+discs = the clear done band by band with the discs; cpu = processor milliseconds per\n"
                " frame of all threads; cpu/1 = that against the one-thread row of the same size; fill = one plain single-threaded fill of the same buffer in the same run;\n"
                " copy = one plain copy of the frame into a window picture, which a copying present adds)\n",
                frames, std::max(5, frames / 2));
    if (at4k.fill > 0.0) std::printf("frame 3840x2160: %.2f ms, %.1fx fill\n", at4k.frame, at4k.frame / at4k.fill);
    stopRenderPool();
    return 0;
}
