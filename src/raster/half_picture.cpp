// half_picture.cpp — moving pictures between the half-resolution and the full view:
// the 2 × 2 enlargement, the kaleidoscope mirror and the carry-over of the last frame.
//
// All three address pixels only through the two views' row tables and stop at the views'
// own widths and heights, so no view shape, odd size or buffer width can make them reach
// past a buffer row. The enlargement doubles four pixels a vector, streamed past the cache
// on x86; the other inner loops are plain contiguous walks the compiler vectorises.
// Each output row depends only on source rows, never on another output row, so the rows
// are shared out in bands on the render pool.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/bands.h"
#include "raster/half_resolution.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// (a + b + 1) / 2 for each of the four bytes at once; the subtraction never borrows
// across bytes because each byte of a | b is at least half of the same byte of a ^ b.
inline Pixel averageUp(Pixel a, Pixel b) { return (a | b) - (((a ^ b) >> 1) & 0x7F7F7F7Fu); }

// The full view's row `fromBottom` rows above its bottom row.
inline Pixel* fullRowFromBottom(const ViewValueSet& full, int fromBottom) {
    return full.viewRows[full.viewHeight - 1 - fromBottom];
}

#if defined(__SSE2__) && !defined(__EMSCRIPTEN__)
#define GLIMMERSET_STREAMED_ENLARGEMENT 1
#endif

// The half pixels of a row, each doubled into one output row. Four at a time through SSE2
// where there is SSE2 (the web build's wasm SIMD included). On x86 the stores stream past
// the cache when the row lets them (16-byte steps from an even pixel): a live frame
// buffer has left the cache by the time the next frame is drawn, and the window system
// reads it from memory, so ordinary stores would first read every full-size line they
// write, the whole picture's worth, to keep a copy nobody uses. enlargeHalfPicture fences
// the streamed stores before it returns.
void doubleInto(const Pixel* src, Pixel* dst, int pairs) {
    int c = 0;
#if defined(GLIMMERSET_STREAMED_ENLARGEMENT)
    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    if (address % 8 == 0) {
        if (address % 16 != 0 && pairs > 0) {  // one pair to reach a 16-byte boundary
            dst[0] = dst[1] = src[0];
            c = 1;
        }
        for (; c + 4 <= pairs; c += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c));
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 2 * c), _mm_unpacklo_epi32(v, v));
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 2 * c + 4), _mm_unpackhi_epi32(v, v));
        }
    }
#endif
#if defined(__SSE2__)
    for (; c + 4 <= pairs; c += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * c), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * c + 4), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; c < pairs; ++c) dst[2 * c] = dst[2 * c + 1] = src[c];
}

}  // namespace

void enlargeHalfPicture(const ViewValueSet& half, const ViewValueSet& full) {
    const int w = half.viewWidth, h = half.viewHeight;
    const int fullWidth = full.viewWidth, fullHeight = full.viewHeight;
    // A half view one column wider than half the full view (odd left edge and odd width)
    // loses its last output column; a narrower one leaves the view's last column as it was.
    const int outWidth = std::min(2 * w, fullWidth);
    const int pairs = outWidth / 2;
    const int rows = std::min(h, (fullHeight + 1) / 2);
    forEachBand(rows, [&](RowBand band) {
        for (int r = band.top; r < band.end; ++r) {
            const int lower = 2 * r;  // full rows 2r and 2r + 1 from the bottom
            const Pixel* src = half.viewRows[h - 1 - r];
            for (int row = lower; row <= lower + 1 && row < fullHeight; ++row) {
                Pixel* dst = fullRowFromBottom(full, row);
                doubleInto(src, dst, pairs);
                if (outWidth & 1) dst[outWidth - 1] = src[pairs];
            }
        }
#if defined(GLIMMERSET_STREAMED_ENLARGEMENT)
        _mm_sfence();  // the streamed stores are seen before the band counts as done
#endif
    });
}

// The full view is taken as 2w × 2h pixels around a centre between its columns w − 1 and
// w and its rows h − 1 and h. The pixel k columns from the centre and j rows from it
// (either side) shows S(min(j, k), max(j, k)) on a landscape half view, S(max, min) on a
// portrait one, where S(a, b) is the half pixel a rows and b columns from the chosen
// corner. Each upper row is built once in the upper-left quadrant and copied from there:
// reversed to the upper right, and whole to the row as far below the centre.
void mirrorHalfPicture(const ViewValueSet& half, const ViewValueSet& full, int mode) {
    const int w = half.viewWidth, h = half.viewHeight;
    const int fullWidth = full.viewWidth, fullHeight = full.viewHeight;
    if (w <= 0 || h <= 0 || w > fullWidth || h > fullHeight) return;

    // Corner table: 1 bottom-left, 2 top-left, 3 bottom-right, 4 top-right.
    const bool fromTop = mode == 2 || mode == 4;
    const bool fromRight = mode == 3 || mode == 4;
    const int rowBase = fromTop ? 0 : h - 1;  // index into half.viewRows of source row a = 0
    const int rowSign = fromTop ? 1 : -1;
    const int colBase = fromRight ? w - 1 : 0;
    const int colSign = fromRight ? -1 : 1;
    const bool portrait = h > w;
    // An odd full view can be one column or row short of 2w or 2h on the right or below.
    const int rightCount = std::min(w, fullWidth - w);

    forEachBand(h, [&](RowBand band) {
        for (int j = band.top; j < band.end; ++j) {
            Pixel* upper = full.viewRows[h - 1 - j];
            Pixel* centreLeft = upper + (w - 1);  // distance k from the centre is centreLeft[-k]

            // S(j, k): one source row, walked from the corner column.
            const int directBegin = portrait ? 0 : j;
            const int directEnd = portrait ? std::min(j + 1, w) : w;
            const Pixel* s = half.viewRows[rowBase + rowSign * j] + colBase + colSign * directBegin;
            for (int k = directBegin; k < directEnd; ++k, s += colSign) centreLeft[-k] = *s;

            // S(k, j), the other side of the diagonal: one source column, walked from the corner row.
            const int mirrorBegin = portrait ? directEnd : 0;
            const int mirrorEnd = portrait ? w : j;
            const int column = colBase + colSign * j;
            for (int k = mirrorBegin; k < mirrorEnd; ++k) centreLeft[-k] = half.viewRows[rowBase + rowSign * k][column];

            Pixel* upperRight = upper + w;
            for (int k = 0; k < rightCount; ++k) upperRight[k] = centreLeft[-k];
            if (h + j < fullHeight)
                std::memcpy(full.viewRows[h + j], upper, static_cast<std::size_t>(w + rightCount) * sizeof(Pixel));
        }
    });
}

// Half pixel (r from the bottom, c from the left) takes the full pixels at rows 2r, 2r + 1
// from the bottom and columns 2c, 2c + 1 from the left: each column's vertical pair is
// averaged first, then the two results. A half view that reaches one row or column past
// the full view (odd edges) repeats the full view's last row or column.
void carryOverPicture(const ViewValueSet& full, const ViewValueSet& half) {
    const int w = half.viewWidth, h = half.viewHeight;
    const int fullWidth = full.viewWidth, fullHeight = full.viewHeight;
    if (fullWidth <= 0 || fullHeight <= 0) return;
    const int pairs = std::min(w, fullWidth / 2);
    forEachBand(h, [&](RowBand band) {
        for (int r = band.top; r < band.end; ++r) {
            const Pixel* below = fullRowFromBottom(full, std::min(2 * r, fullHeight - 1));
            const Pixel* above = fullRowFromBottom(full, std::min(2 * r + 1, fullHeight - 1));
            Pixel* dst = half.viewRows[h - 1 - r];
            for (int c = 0; c < pairs; ++c) {
                const Pixel left = averageUp(below[2 * c], above[2 * c]);
                const Pixel right = averageUp(below[2 * c + 1], above[2 * c + 1]);
                dst[c] = averageUp(left, right);
            }
            for (int c = pairs; c < w; ++c) {
                const int cl = std::min(2 * c, fullWidth - 1), cr = std::min(2 * c + 1, fullWidth - 1);
                dst[c] = averageUp(averageUp(below[cl], above[cl]), averageUp(below[cr], above[cr]));
            }
        }
    });
}
