// pixel_ops.h — the exact channel and pixel arithmetic of every blend, one pixel at a time.
//
// Pure functions, no global state: they are the reference the wide (SSE2) loops must
// match bit for bit, and the form the loops use for their last few pixels. Every formula
// keeps the 16-bit-lane shape the wide code has (products shifted right by 8, never a
// division by 255), which is why lerp(0, 255, 255) is 254 and mul(255, 255) is 254.
//
// A Pixel is 0xAARRGGBB; all four bytes are treated as independent channels, alpha too.
#pragma once

#include <cstdint>

#include "raster/blend_modes.h"

using Pixel = std::uint32_t;

namespace channel {
// ((d × 256) + (s − d) × a) >> 8 in a 16-bit lane; for a in 0..256 the sum never leaves
// 0..65280, so it equals floor((d × (256 − a) + s × a) / 256).
constexpr unsigned lerp(unsigned d, unsigned s, unsigned a) { return (d * (256 - a) + s * a) >> 8; }
constexpr unsigned add(unsigned d, unsigned s) { return d + s > 255 ? 255 : d + s; }
constexpr unsigned sub(unsigned d, unsigned s) { return d > s ? d - s : 0; }
constexpr unsigned mul(unsigned d, unsigned s) { return (d * s) >> 8; }
constexpr unsigned avg(unsigned d, unsigned s) { return (d + s + 1) >> 1; }  // rounds up
constexpr unsigned scale(unsigned c, unsigned k) { return (c * k) >> 8; }
constexpr unsigned max(unsigned d, unsigned s) { return d > s ? d : s; }
}  // namespace channel

namespace pixel_detail {
constexpr unsigned byteAt(Pixel p, int shift) { return (p >> shift) & 0xFFu; }

// Applies a two-channel operation to all four channel pairs of a and b.
template <class Op>
constexpr Pixel eachChannel(Pixel a, Pixel b, Op op) {
    Pixel result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= static_cast<Pixel>(op(byteAt(a, shift), byteAt(b, shift)) & 0xFFu) << shift;
    return result;
}
}  // namespace pixel_detail

// --- whole pixels -----------------------------------------------------------------------
constexpr Pixel lerpPixel(Pixel a, Pixel b, unsigned t) {  // t in 0..255
    return pixel_detail::eachChannel(a, b, [t](unsigned x, unsigned y) { return channel::lerp(x, y, t); });
}
constexpr Pixel addPixel(Pixel d, Pixel s) { return pixel_detail::eachChannel(d, s, channel::add); }
constexpr Pixel subPixel(Pixel d, Pixel s) { return pixel_detail::eachChannel(d, s, channel::sub); }
constexpr Pixel mulPixel(Pixel d, Pixel s) { return pixel_detail::eachChannel(d, s, channel::mul); }
constexpr Pixel avgPixel(Pixel d, Pixel s) { return pixel_detail::eachChannel(d, s, channel::avg); }
constexpr Pixel maxPixel(Pixel d, Pixel s) { return pixel_detail::eachChannel(d, s, channel::max); }
constexpr Pixel scalePixel(Pixel c, unsigned k) {  // k in 0..255, alpha scaled too
    return pixel_detail::eachChannel(c, 0u, [k](unsigned x, unsigned) { return channel::scale(x, k); });
}
constexpr unsigned alphaOf(Pixel p) { return p >> 24; }

// --- the block and fill arithmetic of each mode (source s, or a fill colour, onto d) ------
// Alpha interpolates by the source's own alpha byte; numbers outside 1..9 act as Normal.
// This switch is the plain reference; the drawing loops pick their routine once per call.
constexpr Pixel blendPixel(BlendMode mode, Pixel d, Pixel s) {
    switch (mode) {
        case blend::Alpha: return lerpPixel(d, s, alphaOf(s));
        case blend::Add: return addPixel(d, s);
        case blend::Subtract: return subPixel(d, s);
        case blend::Multiply: return mulPixel(d, s);
        case blend::Average: return avgPixel(d, s);
        case blend::ThreeQuarters: return avgPixel(avgPixel(d, s), s);
        case blend::OneQuarter: return avgPixel(avgPixel(s, d), d);
        case blend::Lighten: return maxPixel(d, s);
        default: return s;
    }
}

// --- the disc edge arithmetic of each mode (a partly covered pixel, coverage k 0..255) ----
// Average, ThreeQuarters, OneQuarter, Lighten and unknown numbers draw discs as Normal.
constexpr Pixel discEdgePixel(BlendMode mode, Pixel d, Pixel c, unsigned k) {
    switch (mode) {
        case blend::Alpha: return lerpPixel(d, c, (alphaOf(c) * k) >> 8);
        case blend::Add: return addPixel(d, scalePixel(c, k));
        case blend::Subtract: return subPixel(d, scalePixel(c, k));
        // From white with alpha 0 toward the colour: coverage 0 still darkens one step.
        case blend::Multiply: return mulPixel(d, lerpPixel(0x00FFFFFFu, c, k));
        default: return lerpPixel(d, c, k);
    }
}
