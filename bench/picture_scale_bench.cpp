// picture_scale_bench.cpp — how long one frame takes to fit another monitor: a 4K show on a
// 1080p monitor (area averaging) and a 1080p show on a 1440p monitor (bilinear), per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/common/picture_scale.h"

namespace {

void scalePicture(benchmark::State& state) {
    const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
    const int tw = static_cast<int>(state.range(2)), th = static_cast<int>(state.range(3));
    std::vector<std::uint32_t> source(std::size_t(sw) * sh), target(std::size_t(tw) * th);
    std::uint32_t colour = 12345;
    for (std::uint32_t& p : source) p = (colour = colour * 214013u + 2531011u) >> 8;
    const platform::common::PictureScaler scaler(sw, sh, tw, th);
    for (auto _ : state) {
        // Bottom-up on both sides, as the Windows frame and DIB sections are.
        scaler.scale(source.data() + std::size_t(sh - 1) * sw, -sw, target.data() + std::size_t(th - 1) * tw, -tw);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{tw} * th);
}

BENCHMARK(scalePicture)->Args({3840, 2160, 1920, 1080})->Args({1920, 1080, 2560, 1440})->Unit(benchmark::kMillisecond);

}  // namespace
