// picture_scale.cpp — the crop, the weight tables and the two passes of the scaler.
#include "platform/common/picture_scale.h"

#include <algorithm>

namespace platform::common {

namespace {

// The taps as they come, a different number per target pixel.
struct VaryingTaps {
    std::vector<std::int32_t> first;    // per target pixel: first source pixel read
    std::vector<std::int32_t> begin;    // per target pixel (and one past the last): its weights' start
    std::vector<std::uint16_t> weight;
};

constexpr int weightBits = 12;
constexpr std::uint32_t weightOne = 1u << weightBits;  // 4096: 255 * 4096 * 4096 + rounding fits 32 bits
constexpr std::uint32_t resultRounding = 1u << (2 * weightBits - 1);

// Area averaging: target pixel i covers [i * crop, (i + 1) * crop) and source pixel j covers
// [j * target, (j + 1) * target), both in units of 1 / target of a source pixel; the weights
// are the overlaps scaled to 4096, the rounding remainder given to the largest.
void shrinkTaps(int crop, int target, VaryingTaps& taps) {
    std::vector<std::int64_t> overlap;
    for (int i = 0; i < target; ++i) {
        const std::int64_t from = std::int64_t{i} * crop, to = from + crop;
        const int first = static_cast<int>(from / target), last = static_cast<int>((to - 1) / target);
        overlap.clear();
        for (int j = first; j <= last; ++j)
            overlap.push_back(std::min<std::int64_t>(to, std::int64_t{j + 1} * target) -
                              std::max<std::int64_t>(from, std::int64_t{j} * target));
        std::uint32_t sum = 0;
        std::size_t largest = 0;
        taps.first.push_back(first);
        taps.begin.push_back(static_cast<std::int32_t>(taps.weight.size()));
        for (std::size_t k = 0; k < overlap.size(); ++k) {
            const auto w = static_cast<std::uint32_t>(overlap[k] * weightOne / crop);
            taps.weight.push_back(static_cast<std::uint16_t>(w));
            sum += w;
            if (overlap[k] > overlap[largest]) largest = k;
        }
        taps.weight[taps.begin.back() + largest] += static_cast<std::uint16_t>(weightOne - sum);
    }
}

// Bilinear: target pixel i's centre lies at source position ((2i + 1) * crop - target) / (2 * target);
// the two pixels round it share 4096 by the distance, an edge pixel alone past the edge centres.
void growTaps(int crop, int target, VaryingTaps& taps) {
    const std::int64_t twice = 2 * std::int64_t{target};
    for (int i = 0; i < target; ++i) {
        const std::int64_t position = (2 * std::int64_t{i} + 1) * crop - target;
        taps.begin.push_back(static_cast<std::int32_t>(taps.weight.size()));
        if (position <= 0 || position >= (std::int64_t{crop} - 1) * twice) {
            taps.first.push_back(position <= 0 ? 0 : crop - 1);
            taps.weight.push_back(static_cast<std::uint16_t>(weightOne));
            continue;
        }
        const auto j = static_cast<int>(position / twice);
        const auto far = static_cast<std::uint32_t>(((position % twice) * weightOne + target) / twice);
        taps.first.push_back(j);
        taps.weight.push_back(static_cast<std::uint16_t>(weightOne - far));
        taps.weight.push_back(static_cast<std::uint16_t>(far));
    }
}

// One source row's channels times weight w into the three planes of sums (or in place of
// them, for the first row). Locals only, so that the loop is vectorised.
template <bool add>
void weighRow(const std::uint32_t* in, std::uint32_t w, int width, std::uint32_t* reds, std::uint32_t* greens,
              std::uint32_t* blues) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = in[x];
        const std::uint32_t r = w * ((p >> 16) & 0xFFu), g = w * ((p >> 8) & 0xFFu), b = w * (p & 0xFFu);
        reds[x] = add ? reds[x] + r : r;
        greens[x] = add ? greens[x] + g : g;
        blues[x] = add ? blues[x] + b : b;
    }
}

void buildTaps(int crop, int target, PictureScaler::AxisTaps& taps) {
    VaryingTaps varying;
    varying.first.reserve(target);
    varying.begin.reserve(target + 1);
    if (crop >= target)
        shrinkTaps(crop, target, varying);
    else
        growTaps(crop, target, varying);
    varying.begin.push_back(static_cast<std::int32_t>(varying.weight.size()));
    int count = 1;
    for (int i = 0; i < target; ++i) count = std::max(count, varying.begin[i + 1] - varying.begin[i]);
    // Every target pixel reads `count` pixels; one near the crop's far edge starts earlier so
    // that it never reads past it (count is never more than the crop: a shrink reads at most
    // every pixel, a growth two of at least two).
    taps.count = count;
    taps.first.assign(target, 0);
    taps.weight.assign(std::size_t(target) * count, 0);
    for (int i = 0; i < target; ++i) {
        const int first = std::min(varying.first[i], crop - count), shift = varying.first[i] - first;
        taps.first[i] = first;
        for (int k = varying.begin[i]; k < varying.begin[i + 1]; ++k)
            taps.weight[std::size_t(i) * count + shift + (k - varying.begin[i])] = varying.weight[k];
    }
}

// Each target pixel of a row from the planes of sums, `count` (fixed, or taken from the
// taps when 0) columns each.
template <int fixedCount>
void weighColumns(const PictureScaler::AxisTaps& taps, const std::uint32_t* reds, const std::uint32_t* greens,
                  const std::uint32_t* blues, int width, std::uint32_t* out) {
    const int count = fixedCount > 0 ? fixedCount : taps.count;
    const std::uint16_t* w = taps.weight.data();
    const std::int32_t* first = taps.first.data();
    for (int x = 0; x < width; ++x, w += count) {
        std::uint32_t r = resultRounding, g = resultRounding, b = resultRounding;
        const int c = first[x];
        for (int k = 0; k < count; ++k) {
            r += w[k] * reds[c + k];
            g += w[k] * greens[c + k];
            b += w[k] * blues[c + k];
        }
        out[x] = (r >> (2 * weightBits)) << 16 | (g >> (2 * weightBits)) << 8 | (b >> (2 * weightBits));
    }
}

}  // namespace

PictureScaler::PictureScaler(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return;
    sourceWidth_ = sourceWidth;
    sourceHeight_ = sourceHeight;
    targetWidth_ = targetWidth;
    targetHeight_ = targetHeight;
    // The crop: the source's full height where the source is wider than the target's shape,
    // its full width otherwise, rounded to the nearest pixel and centred (an odd leftover
    // leaves the extra pixel on the right or at the bottom).
    int cropWidth = sourceWidth, cropHeight = sourceHeight;
    const std::int64_t wide = std::int64_t{sourceWidth} * targetHeight, tall = std::int64_t{sourceHeight} * targetWidth;
    if (wide > tall)
        cropWidth = static_cast<int>(std::clamp<std::int64_t>((tall + targetHeight / 2) / targetHeight, 1, sourceWidth));
    else if (tall > wide)
        cropHeight = static_cast<int>(std::clamp<std::int64_t>((wide + targetWidth / 2) / targetWidth, 1, sourceHeight));
    cropLeft_ = (sourceWidth - cropWidth) / 2;
    cropTop_ = (sourceHeight - cropHeight) / 2;
    cropWidth_ = cropWidth;
    buildTaps(cropWidth, targetWidth, columns_);
    buildTaps(cropHeight, targetHeight, rows_);
    partialRow_.assign(std::size_t{3} * cropWidth, 0);
}

void PictureScaler::scale(const std::uint32_t* source, std::ptrdiff_t sourceStride, std::uint32_t* target,
                          std::ptrdiff_t targetStride) const {
    if (empty()) return;
    if (identity()) {
        for (int y = 0; y < targetHeight_; ++y) {
            const std::uint32_t* in = source + y * sourceStride;
            std::uint32_t* out = target + y * targetStride;
            for (int x = 0; x < targetWidth_; ++x) out[x] = in[x] & 0x00FFFFFFu;
        }
        return;
    }
    // One plane of partial sums per channel: the pass down the rows is then three plain
    // multiply-adds per pixel that the compiler turns into vector code.
    const int width = cropWidth_;
    std::uint32_t* const reds = partialRow_.data();
    std::uint32_t* const greens = reds + width;
    std::uint32_t* const blues = greens + width;
    for (int y = 0; y < targetHeight_; ++y) {
        // Down the rows first: each crop column's three channels, weighted over this target
        // row's source rows (at most 255 * 4096 each).
        const std::uint32_t* in = source + (cropTop_ + rows_.first[y]) * sourceStride + cropLeft_;
        const std::uint16_t* w = rows_.weight.data() + std::size_t(y) * rows_.count;
        bool started = false;
        for (int k = 0; k < rows_.count; ++k, in += sourceStride) {
            if (w[k] == 0) continue;  // a filler: a row not read
            if (started)
                weighRow<true>(in, w[k], width, reds, greens, blues);
            else
                weighRow<false>(in, w[k], width, reds, greens, blues);
            started = true;
        }
        // Then across: each target pixel from its columns' sums.
        std::uint32_t* out = target + y * targetStride;
        switch (columns_.count) {
        case 1: weighColumns<1>(columns_, reds, greens, blues, targetWidth_, out); break;
        case 2: weighColumns<2>(columns_, reds, greens, blues, targetWidth_, out); break;
        case 3: weighColumns<3>(columns_, reds, greens, blues, targetWidth_, out); break;
        case 4: weighColumns<4>(columns_, reds, greens, blues, targetWidth_, out); break;
        default: weighColumns<0>(columns_, reds, greens, blues, targetWidth_, out); break;
        }
    }
}

}  // namespace platform::common
