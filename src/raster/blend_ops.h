// blend_ops.h — one small operation type per blend mode, and the run loops built on them.
//
// Each operation has a one-pixel form (`apply`, straight from pixel_ops.h) and, where the
// processor has SSE2, a four-pixel form (`apply4`) in 8- and 16-bit lanes that gives the
// same bits. The loops are templates over the operation, so the mode is chosen once per
// run, row block or span and never tested per pixel; with SSE2 even the last pixels of a
// run and the short rows of small discs go through `apply4`, one pixel in a vector, as
// that is far quicker than the one-pixel form's channel-by-channel work. Internal to the
// raster module.
#pragma once

#include <cstddef>

#include "raster/pixel_ops.h"
#include "raster/wide_runs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blendops {

#if defined(__SSE2__)
using Wide = __m128i;

inline Wide load4(const Pixel* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(Pixel* p, Wide v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// lerp in 16-bit lanes: ((d << 8) + (s − d) × a) >> 8, wrapping exactly as the scalar form
// says (the true sum stays within 0..65280, so the wrap never shows).
inline Wide lerpLanes(Wide d, Wide s, Wide a) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), a)), 8);
}
// Copies each pixel's alpha lane to its other three lanes (two pixels in 16-bit lanes).
inline Wide spreadAlpha(Wide s) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
inline Wide widen(Pixel p) { return _mm_cvtsi32_si128(static_cast<int>(p)); }
inline Pixel narrow(Wide v) { return static_cast<Pixel>(_mm_cvtsi128_si32(v)); }
#endif

// --- one pixel in vector lanes: the bits of pixel_ops.h without a loop over channels -------
// Used for the partly covered pixels at the ends of disc rows.
inline Pixel addOne(Pixel d, Pixel s) {
#if defined(__SSE2__)
    return narrow(_mm_adds_epu8(widen(d), widen(s)));
#else
    return addPixel(d, s);
#endif
}
inline Pixel subOne(Pixel d, Pixel s) {
#if defined(__SSE2__)
    return narrow(_mm_subs_epu8(widen(d), widen(s)));
#else
    return subPixel(d, s);
#endif
}
inline Pixel lerpOne(Pixel d, Pixel s, unsigned t) {  // t in 0..255
#if defined(__SSE2__)
    const Wide zero = _mm_setzero_si128();
    const Wide lanes = lerpLanes(_mm_unpacklo_epi8(widen(d), zero), _mm_unpacklo_epi8(widen(s), zero),
                                 _mm_set1_epi16(static_cast<short>(t)));
    return narrow(_mm_packus_epi16(lanes, zero));
#else
    return lerpPixel(d, s, t);
#endif
}
inline Pixel scaleOne(Pixel c, unsigned k) {  // k in 0..255, alpha scaled too
#if defined(__SSE2__)
    const Wide zero = _mm_setzero_si128();
    const Wide product = _mm_mullo_epi16(_mm_unpacklo_epi8(widen(c), zero), _mm_set1_epi16(static_cast<short>(k)));
    return narrow(_mm_packus_epi16(_mm_srli_epi16(product, 8), zero));
#else
    return scalePixel(c, k);
#endif
}
inline Pixel mulOne(Pixel d, Pixel s) {
#if defined(__SSE2__)
    const Wide zero = _mm_setzero_si128();
    const Wide product = _mm_mullo_epi16(_mm_unpacklo_epi8(widen(d), zero), _mm_unpacklo_epi8(widen(s), zero));
    return narrow(_mm_packus_epi16(_mm_srli_epi16(product, 8), zero));
#else
    return mulPixel(d, s);
#endif
}

struct Normal {
    static Pixel apply(Pixel, Pixel s) { return s; }
#if defined(__SSE2__)
    static Wide apply4(Wide, Wide s) { return s; }
#endif
};

struct Alpha {  // toward s by s's own alpha, all four channels
    static Pixel apply(Pixel d, Pixel s) { return lerpPixel(d, s, alphaOf(s)); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) {
        const Wide zero = _mm_setzero_si128();
        const Wide sLow = _mm_unpacklo_epi8(s, zero), sHigh = _mm_unpackhi_epi8(s, zero);
        const Wide low = lerpLanes(_mm_unpacklo_epi8(d, zero), sLow, spreadAlpha(sLow));
        const Wide high = lerpLanes(_mm_unpackhi_epi8(d, zero), sHigh, spreadAlpha(sHigh));
        return _mm_packus_epi16(low, high);
    }
#endif
};

struct Add {
    static Pixel apply(Pixel d, Pixel s) { return addPixel(d, s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_adds_epu8(d, s); }
#endif
};

struct Subtract {
    static Pixel apply(Pixel d, Pixel s) { return subPixel(d, s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_subs_epu8(d, s); }
#endif
};

struct Multiply {
    static Pixel apply(Pixel d, Pixel s) { return mulPixel(d, s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) {
        const Wide zero = _mm_setzero_si128();
        // d × s ≤ 65025 fits an unsigned 16-bit lane, so the low half of the product is exact.
        const Wide low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero)), 8);
        const Wide high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero)), 8);
        return _mm_packus_epi16(low, high);
    }
#endif
};

struct Average {
    static Pixel apply(Pixel d, Pixel s) { return avgPixel(d, s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_avg_epu8(d, s); }  // (d + s + 1) >> 1
#endif
};

struct ThreeQuarters {
    static Pixel apply(Pixel d, Pixel s) { return avgPixel(avgPixel(d, s), s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_avg_epu8(_mm_avg_epu8(d, s), s); }
#endif
};

struct OneQuarter {
    static Pixel apply(Pixel d, Pixel s) { return avgPixel(avgPixel(s, d), d); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_avg_epu8(_mm_avg_epu8(s, d), d); }
#endif
};

struct Lighten {
    static Pixel apply(Pixel d, Pixel s) { return maxPixel(d, s); }
#if defined(__SSE2__)
    static Wide apply4(Wide d, Wide s) { return _mm_max_epu8(d, s); }
#endif
};

// --- run loops: four pixels per step, then the last 0..3 one at a time ------------------
template <class Op>
inline void blendRun(Pixel* dst, const Pixel* src, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= count; i += 4) store4(dst + i, Op::apply4(load4(dst + i), load4(src + i)));
#endif
    for (; i < count; ++i) dst[i] = Op::apply(dst[i], src[i]);
}

// The plain reference: one pixel at a time.
template <class Op>
inline void fillRunPlain(Pixel* dst, Pixel colour, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) dst[i] = Op::apply(dst[i], colour);
}

// Four pixels per step (SSE2), then the last 0..3 one at a time, each in a vector of its
// own (one lane holds a pixel's bytes whole; the plain form goes channel by channel).
template <class Op>
inline void fillRunSse2(Pixel* dst, Pixel colour, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const Wide wide = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= count; i += 4) store4(dst + i, Op::apply4(load4(dst + i), wide));
    for (; i < count; ++i) dst[i] = narrow(Op::apply4(widen(dst[i]), wide));
#else
    for (; i < count; ++i) dst[i] = Op::apply(dst[i], colour);
#endif
}

// Runs of 16 pixels and more go eight at a time where the processor has AVX2: the choice
// is one test per run, never per pixel.
constexpr std::size_t kWideRunMinimum = 16;
template <class Op>
inline void fillRun(Pixel* dst, Pixel colour, std::size_t count) {
#if defined(GLIMMERSET_WIDE_RUNS)
    if (count >= kWideRunMinimum && wide_runs::useAvx2) {
        wide_runs::fillRunAvx2<Op>(dst, colour, count);
        return;
    }
#endif
    fillRunSse2<Op>(dst, colour, count);
}

// A disc row: `count` (≥ 3) pixels from p, the first and the last blended with `edge`, the
// ones between with `colour`, the ends riding in the same vectors as the inside. Rows of up
// to 12 pixels are three vectors at most, the last overlapping the one before: all of them
// are read before any is written, as a read of pixels just written in part waits for the
// write to reach the cache, and the shared lanes come out the same from either vector (the
// same pixels under the same inside colour).
template <class Op>
inline void edgedRun(Pixel* p, std::size_t count, Pixel colour, Pixel edge) {
#if defined(__SSE2__)
    if (count >= 5) {
        Pixel* const tail = p + count - 4;
        // Lane 0 is the lowest address: first = edge, colour, colour, colour; last the other way.
        const Wide inside = _mm_set1_epi32(static_cast<int>(colour));
        const Wide first = _mm_castps_si128(_mm_move_ss(_mm_castsi128_ps(inside), _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(edge)))));
        const Wide last = _mm_shuffle_epi32(first, _MM_SHUFFLE(0, 1, 1, 1));
        if (count <= 12) {
            const Wide head = load4(p), end = load4(tail);
            if (count > 8) {
                const Wide middle = load4(p + 4);
                store4(p + 4, Op::apply4(middle, inside));
            }
            store4(p, Op::apply4(head, first));
            store4(tail, Op::apply4(end, last));
            return;
        }
        store4(p, Op::apply4(load4(p), first));
        fillRun<Op>(p + 4, colour, count - 8);
        store4(tail, Op::apply4(load4(tail), last));
        return;
    }
    // Three or four pixels (the small discs): each in a vector of its own, as one lane
    // holds a pixel's bytes whole, where the plain form takes them channel by channel.
    const Wide inside = widen(colour), ends = widen(edge);
    p[0] = narrow(Op::apply4(widen(p[0]), ends));
    for (std::size_t i = 1; i + 1 < count; ++i) p[i] = narrow(Op::apply4(widen(p[i]), inside));
    p[count - 1] = narrow(Op::apply4(widen(p[count - 1]), ends));
#else
    p[0] = Op::apply(p[0], edge);
    for (std::size_t i = 1; i + 1 < count; ++i) p[i] = Op::apply(p[i], colour);
    p[count - 1] = Op::apply(p[count - 1], edge);
#endif
}

// Rows `strideBytes` apart (signed: view rows run upward in memory).
inline Pixel* stepBytes(Pixel* p, std::ptrdiff_t bytes) {
    return reinterpret_cast<Pixel*>(reinterpret_cast<char*>(p) + bytes);
}
inline const Pixel* stepBytes(const Pixel* p, std::ptrdiff_t bytes) {
    return reinterpret_cast<const Pixel*>(reinterpret_cast<const char*>(p) + bytes);
}

}  // namespace blendops
