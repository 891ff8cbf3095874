// view_fill.cpp — filling pixel runs, and the border round the view.
#include "raster/view_fill.h"

#include <cstddef>

#include "frame/view.h"
#include "raster/blend_ops.h"
#include "raster/wide_runs.h"
#include "shell/frame_buffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void fillPixels(Pixel* p, Pixel colour, std::int64_t count) {
    if (count <= 0) return;
#if defined(GLIMMERSET_WIDE_RUNS)
    if (count >= 16 && wide_runs::useAvx2) {
        wide_runs::fillRunAvx2<blendops::Normal>(p, colour, static_cast<std::size_t>(count));
        return;
    }
#endif
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi32(static_cast<int>(colour));
    for (; count >= 4; count -= 4, p += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), wide);
#endif
    for (; count > 0; --count) *p++ = colour;
}

void fillBorder() {
    if (bufferBase == nullptr) return;
    keepWholePresentedPicture();  // the new border shows from the next present on
    const std::int64_t total = static_cast<std::int64_t>(bufferWidth) * bufferHeight;
    if (viewPixelCount <= 0 || viewFirstPixel == nullptr) {
        // No view at all: everything is border.
        if (total > 0) {
            fillPixels(bufferBase, borderColour, total);
            fullPresentPending = 1;
        }
        return;
    }
    // Below the view in memory (the rows before it, and the left margin of its first row).
    if (viewFirstPixel > bufferBase) {
        fillPixels(bufferBase, borderColour, viewFirstPixel - bufferBase);
        fullPresentPending = 1;
    }
    // Above it (the right margin of its last row, and the rows after it).
    Pixel* const end = bufferBase + total;
    if (viewLastPixel + 1 < end) {
        fillPixels(viewLastPixel + 1, borderColour, end - (viewLastPixel + 1));
        fullPresentPending = 1;
    }
    // Between rows: the right margin of each row but the last in memory runs on into the
    // left margin of the next, one contiguous stretch per gap.
    if (!viewFullWidth) {
        const int gap = bufferWidth - viewWidth;
        for (int row = 0; row <= viewMaxY; ++row) {
            Pixel* const start = viewRows[static_cast<std::size_t>(row)];
            if (start + viewMaxX != viewLastPixel) fillPixels(start + viewWidth, borderColour, gap);
        }
        fullPresentPending = 1;
    }
}
