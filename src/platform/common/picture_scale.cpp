// picture_scale.cpp — the crop, the weight tables and the two passes of the scaler.
#include "platform/common/picture_scale.h"

#include <algorithm>
#include <cstring>

namespace platform::common {

namespace {

constexpr int weightBits = 12;
constexpr std::uint32_t weightOne = 1u << weightBits;  // 4096: 255 * 4096 * 4096 + rounding fits 32 bits
constexpr std::uint32_t resultRounding = 1u << (2 * weightBits - 1);

// Area averaging: target pixel i covers [i * crop, (i + 1) * crop) and source pixel j covers
// [j * target, (j + 1) * target), both in units of 1 / target of a source pixel; the weights
// are the overlaps scaled to 4096, the rounding remainder given to the largest.
void shrinkTaps(int crop, int target, PictureScaler::AxisTaps& taps) {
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
void growTaps(int crop, int target, PictureScaler::AxisTaps& taps) {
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

void buildTaps(int crop, int target, PictureScaler::AxisTaps& taps) {
    taps.first.reserve(target);
    taps.begin.reserve(target + 1);
    if (crop >= target)
        shrinkTaps(crop, target, taps);
    else
        growTaps(crop, target, taps);
    taps.begin.push_back(static_cast<std::int32_t>(taps.weight.size()));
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
    std::uint32_t* sums = partialRow_.data();
    const std::uint16_t* columnWeights = columns_.weight.data();
    for (int y = 0; y < targetHeight_; ++y) {
        // Down the rows first: each crop column's three channels, weighted over this target
        // row's source rows (at most 255 * 4096 each).
        std::memset(sums, 0, partialRow_.size() * sizeof *sums);
        const int firstRow = cropTop_ + rows_.first[y];
        for (int k = rows_.begin[y]; k < rows_.begin[y + 1]; ++k) {
            const std::uint32_t w = rows_.weight[k];
            const std::uint32_t* in = source + (firstRow + (k - rows_.begin[y])) * sourceStride + cropLeft_;
            for (int x = 0; x < cropWidth_; ++x) {
                const std::uint32_t p = in[x];
                sums[3 * x] += w * ((p >> 16) & 0xFFu);
                sums[3 * x + 1] += w * ((p >> 8) & 0xFFu);
                sums[3 * x + 2] += w * (p & 0xFFu);
            }
        }
        // Then across: each target pixel from its columns' sums.
        std::uint32_t* out = target + y * targetStride;
        for (int x = 0; x < targetWidth_; ++x) {
            std::uint32_t r = resultRounding, g = resultRounding, b = resultRounding;
            const std::uint32_t* column = sums + 3 * columns_.first[x];
            for (int k = columns_.begin[x]; k < columns_.begin[x + 1]; ++k, column += 3) {
                const std::uint32_t w = columnWeights[k];
                r += w * column[0];
                g += w * column[1];
                b += w * column[2];
            }
            out[x] = (r >> (2 * weightBits)) << 16 | (g >> (2 * weightBits)) << 8 | (b >> (2 * weightBits));
        }
    }
}

}  // namespace platform::common
