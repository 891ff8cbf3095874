// picture_scale.h — one picture fitted to a screen of another size: the show drawn once
// and shown on a monitor (or an output) whose resolution differs from the show's window.
//
// Fits a picture of sourceWidth x sourceHeight to a target of targetWidth x targetHeight:
// the largest centred part of the source with the target's aspect ratio (the rest is
// cropped, never stretched, never letterboxed), area-averaged where it shrinks, bilinear
// where it grows, each of the three 8-bit channels of 0x00RRGGBB words on its own; the top
// byte of every written word is 0. Integer arithmetic only: the same bytes on every
// platform and compiler.
//
// The two axes are scaled one after the other with tables made once in the constructor
// (a scaler is built per size change and used every frame). Each target pixel's weights
// along an axis sum to exactly 4096, so a uniform picture stays uniform at every ratio,
// and the result is the weighted mean rounded half up: an exact 2:1 shrink gives
// (a + b + c + d + 2) / 4 of the 2 x 2 pixels under each target pixel. Growing samples
// at pixel centres and repeats the crop's edge pixels; nothing outside the crop is read.
//
// scale() keeps one row of partial sums in a scratch buffer the scaler owns (a mutable
// member, sized in the constructor, so scale() allocates nothing): a scaler is used by one
// thread at a time; copies are independent.
//
// Sizes that are not positive make an empty scaler, as the default one is: scale() then
// writes nothing. The constructor's tables come from the heap: it throws std::bad_alloc
// when there is no memory for them. Same sizes copy the channels as they are.
//
// Limits: weights are whole 4096ths, so a shrink of more than 4096:1 along one axis lets
// some source pixels count for nothing (no screen asks for one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::common {

class PictureScaler {
public:
    PictureScaler() = default;
    PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

    // Source row r begins at source + r * sourceStride, target row r at target + r * targetStride
    // (strides in pixels, negative for bottom-up pictures).
    void scale(const std::uint32_t* source, std::ptrdiff_t sourceStride, std::uint32_t* target,
               std::ptrdiff_t targetStride) const;

    bool identity() const { return sourceWidth_ == targetWidth_ && sourceHeight_ == targetHeight_; }
    bool empty() const { return targetWidth_ == 0; }
    int sourceWidth() const { return sourceWidth_; }
    int sourceHeight() const { return sourceHeight_; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }

    // Which source pixels one axis of a target pixel reads, and how much of each: the same
    // number for every target pixel (zero weights fill up the short ones), so that the pass
    // across has a loop of fixed length.
    struct AxisTaps {
        int count = 0;                      // source pixels read per target pixel
        std::vector<std::int32_t> first;    // per target pixel: first source pixel read (of the crop)
        std::vector<std::uint16_t> weight;  // count per target pixel, summing to 4096
    };

private:
    int sourceWidth_ = 0, sourceHeight_ = 0, targetWidth_ = 0, targetHeight_ = 0;
    int cropLeft_ = 0, cropTop_ = 0, cropWidth_ = 0;
    AxisTaps columns_, rows_;
    mutable std::vector<std::uint32_t> partialRow_;  // one target row: red, green and blue sums of every crop column
};

}  // namespace platform::common
