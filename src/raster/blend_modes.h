// blend_modes.h — the nine ways a source is combined with the frame buffer.
//
// A blend mode is a plain int chosen by the caller of every drawing operation. Any value
// outside 1..9 acts as Normal, in every routine family.
#pragma once

using BlendMode = int;

namespace blend {
constexpr BlendMode Normal = 1;         // destination becomes the source
constexpr BlendMode Alpha = 2;          // interpolate toward the source by an alpha
constexpr BlendMode Add = 3;            // saturating add
constexpr BlendMode Subtract = 4;       // saturating subtract
constexpr BlendMode Multiply = 5;       // per-channel multiply
constexpr BlendMode Average = 6;        // rounding average
constexpr BlendMode ThreeQuarters = 7;  // three quarters source, one quarter destination
constexpr BlendMode OneQuarter = 8;     // one quarter source, three quarters destination
constexpr BlendMode Lighten = 9;        // per-channel maximum
}  // namespace blend
