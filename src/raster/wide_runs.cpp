// wide_runs.cpp — the AVX2 run loops, one target-attributed function per operation.
//
// The arithmetic is blend_ops.h's SSE2 arithmetic on twice the lanes: byte operations
// (saturating add and subtract, rounding average, maximum) act per byte, and the 16-bit
// forms unpack and pack within each 128-bit half, so every pixel stays in its place.
#include "raster/wide_runs.h"

#include "raster/blend_ops.h"

#if defined(GLIMMERSET_WIDE_RUNS)
#include <immintrin.h>

// Helpers are inlined into the one AVX2 loop, so their vector arguments never cross a call:
// the ABI note about AVX arguments does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#define WIDE_AVX2 __attribute__((target("avx2"), always_inline))

namespace wide_runs {

namespace {

bool detectAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

using W = __m256i;

WIDE_AVX2 inline W load8(const Pixel* p) { return _mm256_loadu_si256(reinterpret_cast<const W*>(p)); }
WIDE_AVX2 inline void store8(Pixel* p, W v) { _mm256_storeu_si256(reinterpret_cast<W*>(p), v); }
WIDE_AVX2 inline W lerpLanes(W d, W s, W a) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a)), 8);
}
WIDE_AVX2 inline W spreadAlpha(W s) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

template <class Op>
struct Eight;
template <>
struct Eight<blendops::Normal> {
    WIDE_AVX2 static W apply(W, W s) { return s; }
};
template <>
struct Eight<blendops::Add> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_adds_epu8(d, s); }
};
template <>
struct Eight<blendops::Subtract> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_subs_epu8(d, s); }
};
template <>
struct Eight<blendops::Average> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_avg_epu8(d, s); }
};
template <>
struct Eight<blendops::ThreeQuarters> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_avg_epu8(_mm256_avg_epu8(d, s), s); }
};
template <>
struct Eight<blendops::OneQuarter> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_avg_epu8(_mm256_avg_epu8(s, d), d); }
};
template <>
struct Eight<blendops::Lighten> {
    WIDE_AVX2 static W apply(W d, W s) { return _mm256_max_epu8(d, s); }
};
template <>
struct Eight<blendops::Alpha> {
    WIDE_AVX2 static W apply(W d, W s) {
        const W zero = _mm256_setzero_si256();
        const W sLow = _mm256_unpacklo_epi8(s, zero), sHigh = _mm256_unpackhi_epi8(s, zero);
        const W low = lerpLanes(_mm256_unpacklo_epi8(d, zero), sLow, spreadAlpha(sLow));
        const W high = lerpLanes(_mm256_unpackhi_epi8(d, zero), sHigh, spreadAlpha(sHigh));
        return _mm256_packus_epi16(low, high);
    }
};
template <>
struct Eight<blendops::Multiply> {
    WIDE_AVX2 static W apply(W d, W s) {
        const W zero = _mm256_setzero_si256();
        const W low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(s, zero)), 8);
        const W high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(s, zero)), 8);
        return _mm256_packus_epi16(low, high);
    }
};

}  // namespace

bool processorHasAvx2() {
    static const bool has = detectAvx2();  // a fact about the machine, not show state
    return has;
}

bool useAvx2 = processorHasAvx2();

namespace {
template <class Op>
__attribute__((target("avx2"))) void runEight(Pixel* dst, Pixel colour, std::size_t count) {
    const W wide = _mm256_set1_epi32(static_cast<int>(colour));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) store8(dst + i, Eight<Op>::apply(load8(dst + i), wide));
    blendops::fillRunSse2<Op>(dst + i, colour, count - i);  // the last 0..7
}
}  // namespace

// Declared without a target (the header is read by SSE2-only code); the work is in runEight.
template <class Op>
void fillRunAvx2(Pixel* dst, Pixel colour, std::size_t count) {
    runEight<Op>(dst, colour, count);
}

template void fillRunAvx2<blendops::Normal>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Alpha>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Add>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Subtract>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Multiply>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Average>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::ThreeQuarters>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::OneQuarter>(Pixel*, Pixel, std::size_t);
template void fillRunAvx2<blendops::Lighten>(Pixel*, Pixel, std::size_t);

}  // namespace wide_runs
#endif
