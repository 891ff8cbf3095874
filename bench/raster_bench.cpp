// raster_bench.cpp — how fast the software raster draws discs and handles whole views.
//
// Discs are counted per second (items_per_second) for the two particle modes over the
// radii particles actually have. Whole-view operations on a 1920 × 1080 view are timed
// against a plain memset of the same buffer in the same iterations: the counter
// x_memset is (operation time) / (memset time), so it stays comparable on a noisy machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "frame/view.h"
#include "raster/blocks.h"
#include "raster/disc.h"
#include "raster/trails.h"
#include "raster/view_fill.h"
#include "shell/aligned_memory.h"

namespace {

constexpr int benchWidth = 1920, benchHeight = 1080;

// Installs an aligned 1920 × 1080 buffer as the frame buffer, whole buffer as view.
struct BenchFrame {
    Pixel* pixels;
    BenchFrame() {
        pixels = static_cast<Pixel*>(alignedAlloc16(std::size_t{benchWidth} * benchHeight * 4, 1));
        bufferBase = pixels;
        bufferWidth = benchWidth;
        bufferHeight = benchHeight;
        viewNotify = 0;
        setView(-1, 0, 0, 0, false);
        fillPixels(pixels, 0xFF000000u, std::int64_t{benchWidth} * benchHeight);
    }
    ~BenchFrame() {
        releaseEchoBuffer();
        bufferBase = nullptr;
        resetViewState();
        alignedFree(pixels);
    }
    std::size_t bytes() const { return std::size_t{benchWidth} * benchHeight * 4; }
};

using Clock = std::chrono::steady_clock;

// Times `operation` and a memset of the same buffer in every iteration; reports the
// operation's time and its ratio to the memset.
template <class Operation>
void againstMemset(benchmark::State& state, BenchFrame& frame, Operation operation) {
    double operationSeconds = 0.0, memsetSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        operation();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        std::memset(frame.pixels, 0, frame.bytes());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        const double seconds = std::chrono::duration<double>(t1 - t0).count();
        operationSeconds += seconds;
        memsetSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(seconds);
    }
    state.counters["x_memset"] = memsetSeconds > 0 ? operationSeconds / memsetSeconds : 0.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.bytes()));
}

void Memset(benchmark::State& state) {
    BenchFrame frame;
    againstMemset(state, frame, [&] { std::memset(frame.pixels, 0, frame.bytes()); });
}
BENCHMARK(Memset)->UseManualTime()->Unit(benchmark::kMicrosecond);

void ClearFrame(benchmark::State& state) {
    BenchFrame frame;
    backgroundColour = 0xFF102030u;
    againstMemset(state, frame, [] { clearFrame(); });
}
BENCHMARK(ClearFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Argument: trail level × 10 + strong; one of each fill kind (Alpha, Average, OneQuarter).
void FadeTrails(benchmark::State& state) {
    BenchFrame frame;
    backgroundColour = 0xFF102030u;
    trailType = static_cast<int>(state.range(0) / 10);
    trailStrong = static_cast<int>(state.range(0) % 10);
    echoPeriod = 0;
    const TrailFill fill = trailFill(trailType, trailStrong, backgroundColour);
    state.SetLabel(fill.mode == blend::Alpha ? "Alpha" : fill.mode == blend::Average ? "Average" : "OneQuarter");
    againstMemset(state, frame, [] { fadeTrails(); });
    resetTrailState();
}
BENCHMARK(FadeTrails)->Arg(10040)->Arg(10021)->Arg(10020)->UseManualTime()->Unit(benchmark::kMicrosecond);

void SaveView(benchmark::State& state) {
    BenchFrame frame;
    std::vector<Pixel> saved(frame.bytes() / 4);
    againstMemset(state, frame, [&] { saveView(saved.data(), -1); });
}
BENCHMARK(SaveView)->UseManualTime()->Unit(benchmark::kMicrosecond);

void RestoreView(benchmark::State& state) {
    BenchFrame frame;
    std::vector<Pixel> saved(frame.bytes() / 4, 0xFF445566u);
    againstMemset(state, frame, [&] { restoreView(saved.data()); });
}
BENCHMARK(RestoreView)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Arguments: blend mode, radius × 10. Centres spread over the whole view, so a few discs
// take the clipped path as they do in the show.
void Discs(benchmark::State& state) {
    BenchFrame frame;
    const BlendMode mode = static_cast<BlendMode>(state.range(0));
    const float r = static_cast<float>(state.range(1)) / 10.0f;
    constexpr int batch = 4096;
    std::mt19937 random(42);
    std::vector<int> xs(batch), ys(batch);
    for (int i = 0; i < batch; ++i) {
        xs[i] = static_cast<int>(random() % benchWidth);
        ys[i] = static_cast<int>(random() % benchHeight);
    }
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) drawDisc(xs[i], ys[i], r, 0x00050403u, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * batch);
    state.SetLabel(mode == blend::Add ? "Add" : "Subtract");
}
BENCHMARK(Discs)
    ->ArgsProduct({{blend::Add, blend::Subtract}, {5, 10, 25, 50, 200}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
