// disc.cpp — cutting a disc into the pieces of the disc routine table.
//
// The arithmetic keeps the precision the show was tuned with: the tiny-disc test in
// double, the extents and row reaches in single precision, and conversions truncating
// toward zero. Changing any of it shifts edge coverages and so the look of the particles.
#include "raster/disc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/disc_geometry.h"
#include "raster/disc_routines.h"

namespace {
// Beyond this the row loop would outlast any frame and the extents would leave int range;
// such a disc covers every view there is anyway.
constexpr float largestRadius = 16777216.0f;

bool within(std::int64_t value, int low, int limit) { return value >= low && value < limit; }

struct RowWindow {
    int top = 0;
    int end = 0x7FFFFFFF;
};
thread_local RowWindow rowWindow;  // only touched here: no other file reaches the thread's copy
}  // namespace

void setDiscRowWindow(int top, int end) { rowWindow = RowWindow{top, end}; }
void clearDiscRowWindow() { rowWindow = RowWindow{}; }
DiscRows discRowWindow() { return DiscRows{rowWindow.top, std::min(rowWindow.end, viewHeight)}; }

int cornerCoverage(float r2) {
    if (r2 <= 0.575) return 0;
    const float t = static_cast<float>(std::sqrt(static_cast<double>(r2 - 0.25f)) - 0.5);
    return static_cast<int>(t * t * 200.2765316663493);  // 255π/4
}

void drawDisc(int x, int y, float r, Pixel colour, BlendMode mode) {
    using namespace disc_geometry;
    selectDiscMode(mode);
    if (viewPixelCount <= 0 || std::isnan(r)) return;

    const Rows rows = drawableRows();
    if (static_cast<double>(r) <= 0.501) {
        // A negative radius paints nothing visible rather than a negative coverage.
        const int coverage = std::clamp(static_cast<int>(r * 510), 0, 255);
        if (inView(x, y, rows)) discRoutines.plotPixel(x, y, colour, coverage);
        return;
    }

    r = std::min(r, largestRadius);
    const float reach = r + 0.5f;
    const int n = static_cast<int>(reach);
    const std::int64_t cx = x, cy = y;
    if (cy + n < rows.top || cx + n < 0 || cx - n > viewMaxX || cy - n >= rows.end) return;

    unsigned flags = 0;
    if (within(cy, rows.top, rows.end)) flags |= CentreRowIn;
    if (within(cx, 0, viewWidth)) flags |= CentreColumnIn;
    if (within(cy + n, rows.top, rows.end)) flags |= BottomIn;
    if (within(cy - n, rows.top, rows.end)) flags |= TopIn;
    if (within(cx + n, 0, viewWidth)) flags |= RightIn;
    if (within(cx - n, 0, viewWidth)) flags |= LeftIn;
    const bool whole = (flags & 0x0F) == 0x0F;

    const int h = static_cast<int>((reach - static_cast<float>(n)) * 255.0f);
    if (whole)
        discRoutines.axesFull(x, y, x - n, x + n, y - n, y + n, colour, h);
    else
        discRoutines.axesClipped(x, y, x - n, x + n, y - n, y + n, colour, h, flags);

    if (r < 1.5f) {  // n is 1 here: a plus shape and perhaps its diagonals
        const int k = cornerCoverage(r * r);
        if (k == 0) return;
        if (whole)
            discRoutines.cornersFull(x - n, x + n, y - n, y + n, colour, k);
        else
            discRoutines.cornersClipped(x - n, x + n, y - n, y + n, colour, k, flags);
        return;
    }

    const auto step = whole ? discRoutines.stepFull : discRoutines.stepClipped;
    const float r2 = r * r;
    int previous = n;
    for (int i = 1; i < previous; ++i) {
        const float ii = static_cast<float>(static_cast<std::int64_t>(i) * i);
        const float m = std::sqrt(std::max(r2 - ii, 0.0f)) + 0.5f;
        const int o = static_cast<int>(m);
        const int a = static_cast<int>((m - static_cast<float>(o)) * 255.0f);
        step(x - o, x + o, x - i, x + i, y - o, y + o, y - i, y + i, colour, a, o != previous ? 1 : 0);
        previous = o;
    }
}
