// blocks.cpp — block copies, fills, view save/restore and the frame clear.
#include "raster/blocks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "raster/band_work.h"
#include "raster/bands.h"
#include "raster/blend_ops.h"
#include "raster/view_fill.h"

namespace {
using blendops::stepBytes;

// The one mode switch of a call: hands `body` the operation type of the mode.
template <class Body>
void withBlendOp(BlendMode mode, Body&& body) {
    switch (mode) {
        case blend::Alpha: body(blendops::Alpha{}); break;
        case blend::Add: body(blendops::Add{}); break;
        case blend::Subtract: body(blendops::Subtract{}); break;
        case blend::Multiply: body(blendops::Multiply{}); break;
        case blend::Average: body(blendops::Average{}); break;
        case blend::ThreeQuarters: body(blendops::ThreeQuarters{}); break;
        case blend::OneQuarter: body(blendops::OneQuarter{}); break;
        case blend::Lighten: body(blendops::Lighten{}); break;
        default: body(blendops::Normal{}); break;
    }
}

// Copies `height` rows of `width` pixels between the view (rows `viewStride` bytes apart)
// and a packed buffer.
void copyRowsOut(Pixel* packed, const Pixel* view, int width, int height, std::ptrdiff_t viewStride) {
    for (int row = 0; row < height; ++row) {
        std::memcpy(packed + static_cast<std::ptrdiff_t>(row) * width,
                    stepBytes(view, viewStride * row), static_cast<std::size_t>(width) * 4);
    }
}
}  // namespace

int (*preClearHook)() = nullptr;

void resetBlockState() { preClearHook = nullptr; }

void blendRows(BlendMode mode, Pixel* dst, const Pixel* src, int srcStride, int width, int height, int dstStride) {
    if (width <= 0 || height <= 0) return;
    withBlendOp(mode, [&](auto op) {
        using Op = decltype(op);
        for (int row = 0; row < height; ++row) {
            blendops::blendRun<Op>(stepBytes(dst, static_cast<std::ptrdiff_t>(dstStride) * row),
                                   src + static_cast<std::ptrdiff_t>(srcStride) * row, static_cast<std::size_t>(width));
        }
    });
}

void fillRows(BlendMode mode, Pixel* dst, Pixel colour, int width, int height, int dstStride) {
    if (width <= 0 || height <= 0) return;
    withBlendOp(mode, [&](auto op) {
        using Op = decltype(op);
        for (int row = 0; row < height; ++row)
            blendops::fillRun<Op>(stepBytes(dst, static_cast<std::ptrdiff_t>(dstStride) * row), colour,
                                  static_cast<std::size_t>(width));
    });
}

void fillColumn(BlendMode mode, Pixel* dst, Pixel colour, int height, int dstStride) {
    if (height <= 0) return;
    withBlendOp(mode, [&](auto op) {
        using Op = decltype(op);
        for (int row = 0; row < height; ++row) {
            Pixel* p = stepBytes(dst, static_cast<std::ptrdiff_t>(dstStride) * row);
            *p = Op::apply(*p, colour);
        }
    });
}

void blitPixels(int x1, int y1, int x2, int y2, const Pixel* pixels, BlendMode mode) {
    if (pixels == nullptr || viewPixelCount <= 0) return;
    const ClipResult clip = clipToView(x1, y1, x2, y2, pixels);
    if (x1 > x2 || y1 > y2) return;
    blendRows(mode, viewRows[static_cast<std::size_t>(y1)] + x1, pixels, clip.sourceStride, clip.visibleWidth,
              clip.visibleHeight, viewRowStride);
}

void fillRect(int x1, int y1, int x2, int y2, Pixel colour, BlendMode mode) {
    if (viewPixelCount <= 0) return;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, viewMaxX);
    y2 = std::min(y2, viewMaxY);
    if (x1 > x2 || y1 > y2) return;
    Pixel* const dst = viewRows[static_cast<std::size_t>(y1)] + x1;
    if (x1 == x2)
        fillColumn(mode, dst, colour, y2 - y1 + 1, viewRowStride);
    else
        fillRows(mode, dst, colour, x2 - x1 + 1, y2 - y1 + 1, viewRowStride);
}

void saveView(Pixel* buffer, int x1, int y1, int x2, int y2) {
    if (buffer == nullptr || viewPixelCount <= 0) return;
    if (x1 == -1) {
        saveViewBand(buffer, RowBand{0, viewHeight});
        return;
    }
    // A rectangle keeps its packed layout (row length x2 − x1 + 1) even where the view cuts
    // it, so the same rectangle can be drawn back with blitPixels.
    const Pixel* visible = buffer;
    const ClipResult clip = clipToView(x1, y1, x2, y2, visible);
    if (x1 > x2 || y1 > y2) return;
    Pixel* out = buffer + (visible - buffer);
    const Pixel* in = viewRows[static_cast<std::size_t>(y1)] + x1;
    for (int row = 0; row < clip.visibleHeight; ++row) {
        std::memcpy(out + static_cast<std::ptrdiff_t>(row) * clip.sourceStride,
                    stepBytes(in, static_cast<std::ptrdiff_t>(viewRowStride) * row),
                    static_cast<std::size_t>(clip.visibleWidth) * 4);
    }
}

void restoreView(const Pixel* buffer) {
    if (buffer == nullptr || viewPixelCount <= 0) return;
    restoreViewBand(buffer, RowBand{0, viewHeight});
}

namespace {
// The packed whole-view buffer holds the rows in memory order (bottom row first in a
// bottom-up buffer, top row first in a top-down one). A band's rows are one stretch of
// it, and, with a full-width view, one run of the frame buffer too.
struct BandRun {
    Pixel* view;            // the band's lowest address (the left pixel of its first row in memory)
    std::ptrdiff_t packed;  // offset of that row in the packed buffer
    int rows;
};
BandRun bandRun(RowBand band) {
    const int first = bufferTopDown ? band.top : band.end - 1;  // view row at the lowest address
    const int before = bufferTopDown ? band.top : viewMaxY - (band.end - 1);  // view rows below it in memory
    return BandRun{viewRows[static_cast<std::size_t>(first)], static_cast<std::ptrdiff_t>(before) * viewWidth,
                   band.end - band.top};
}
// Bytes from one memory row to the next: the way up through memory, whatever the row order.
std::ptrdiff_t memoryRowBytes() { return static_cast<std::ptrdiff_t>(bufferWidth) * 4; }
}  // namespace

void saveViewBand(Pixel* buffer, RowBand band) {
    if (buffer == nullptr || viewPixelCount <= 0 || band.end <= band.top) return;
    const BandRun run = bandRun(band);
    if (viewFullWidth)
        std::memcpy(buffer + run.packed, run.view, static_cast<std::size_t>(run.rows) * viewWidth * 4);
    else
        copyRowsOut(buffer + run.packed, run.view, viewWidth, run.rows, memoryRowBytes());
}

void restoreViewBand(const Pixel* buffer, RowBand band) {
    if (buffer == nullptr || viewPixelCount <= 0 || band.end <= band.top) return;
    const BandRun run = bandRun(band);
    if (viewFullWidth) {
        std::memcpy(run.view, buffer + run.packed, static_cast<std::size_t>(run.rows) * viewWidth * 4);
        return;
    }
    const std::ptrdiff_t up = memoryRowBytes();
    for (int row = 0; row < run.rows; ++row)
        std::memcpy(stepBytes(run.view, up * row), buffer + run.packed + static_cast<std::ptrdiff_t>(row) * viewWidth,
                    static_cast<std::size_t>(viewWidth) * 4);
}

void fillViewBand(RowBand band, BlendMode mode, Pixel colour) {
    if (viewPixelCount <= 0 || band.end <= band.top) return;
    const BandRun run = bandRun(band);
    // From the lowest address up: one run when the rows touch, else row by row.
    if (viewFullWidth && (mode == blend::Normal))
        fillPixels(run.view, colour, static_cast<std::int64_t>(run.rows) * viewWidth);
    else if (viewFullWidth)
        fillRows(mode, run.view, colour, run.rows * viewWidth, 1, 0);
    else
        fillRows(mode, run.view, colour, viewWidth, run.rows, static_cast<int>(memoryRowBytes()));
}

void clearFrame() {
    if (preClearHook != nullptr && preClearHook() == 0) return;
    if (viewPixelCount <= 0) return;
    const Pixel colour = backgroundColour;
    addBandWork([colour](RowBand band) { fillViewBand(band, blend::Normal, colour); });
}
