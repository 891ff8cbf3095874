// disc.cpp — cutting a disc into the pieces of the disc routine table.
//
// The arithmetic keeps the precision the show was tuned with: the tiny-disc test in
// double, the extents and row reaches in single precision, and conversions truncating
// toward zero. Changing any of it shifts edge coverages and so the look of the particles.
// The corner coverage of small discs is read from a table made from its formula.
#include "raster/disc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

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
struct StepRange {
    int first, last;  // steps first .. last; empty when last < first
};
struct StepRanges {
    StepRange range[4];
    int count = 0;
};

// Steps i in 1 .. n − 1 whose reach lies in low .. high: reach falls with i, so they form
// one run, found by bisection.
StepRange stepsWithReachIn(float r2, int n, int low, int high) {
    const auto firstWhere = [n](auto holds) {  // first i in 1 .. n − 1 where holds(i), else n
        int lo = 1, hi = n;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (holds(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    const int first = firstWhere([&](int i) { return disc_geometry::reachOf(r2, i) <= high; });
    const int last = firstWhere([&](int i) { return disc_geometry::reachOf(r2, i) < low; }) - 1;
    return StepRange{first, last};
}

// The steps of a disc at row y with half extent n that can touch the drawable rows: a
// step i paints rows y ± i and the cap rows y ± reach(i). In ascending order, merged.
StepRanges stepsReaching(int y, int n, float r2, disc_geometry::Rows rows) {
    // Row distances d ≥ 1 whose row y + d or y − d is drawable.
    const std::int64_t below0 = std::int64_t{rows.top} - y, below1 = std::int64_t{rows.end} - 1 - y;
    const std::int64_t above0 = std::int64_t{y} - (rows.end - 1), above1 = std::int64_t{y} - rows.top;
    StepRange found[4];
    int count = 0;
    for (const auto& [d0, d1] : {std::pair{below0, below1}, std::pair{above0, above1}}) {
        const std::int64_t low = std::max<std::int64_t>(d0, 1), high = std::min<std::int64_t>(d1, n);
        if (low > high) continue;
        found[count++] = StepRange{static_cast<int>(low), static_cast<int>(std::min<std::int64_t>(high, n - 1))};
        found[count++] = stepsWithReachIn(r2, n, static_cast<int>(low), static_cast<int>(high));
    }
    for (int k = 1; k < count; ++k)  // at most four: insertion order by first step
        for (int j = k; j > 0 && found[j].first < found[j - 1].first; --j) std::swap(found[j], found[j - 1]);
    StepRanges merged;
    for (int k = 0; k < count; ++k) {
        const StepRange f = found[k];
        if (f.last < f.first) continue;
        if (merged.count > 0 && f.first <= merged.range[merged.count - 1].last + 1)
            merged.range[merged.count - 1].last = std::max(merged.range[merged.count - 1].last, f.last);
        else
            merged.range[merged.count++] = f;
    }
    return merged;
}
}  // namespace

void setDiscRowWindow(int top, int end) { rowWindow = RowWindow{top, end}; }
void clearDiscRowWindow() { rowWindow = RowWindow{}; }
DiscRows discRowWindow() { return DiscRows{rowWindow.top, std::min(rowWindow.end, viewHeight)}; }

int cornerCoverageByFormula(float r2) {
    if (r2 <= 0.575) return 0;
    const float t = static_cast<float>(std::sqrt(static_cast<double>(r2 - 0.25f)) - 0.5);
    return static_cast<int>(t * t * 200.2765316663493);  // 255π/4
}

namespace {
// The formula only rises with r2 (each step in it is monotonic), so over the squared radii
// drawDisc gives it, 0.575 .. 2.25, it is a staircase: coverage k from the first float
// threshold[k] on, the steps at least 1/130 apart. A grid of 512 cells a unit holds for
// each cell the coverage all its floats have at least (that of the last threshold in an
// earlier cell) and the one threshold the cell may hold, so a small disc's coverage is one
// comparison, without a square root or a branch. The table is made from the formula at
// start-up, so it holds this build's very results; a cell that held two thresholds would
// leave the table unused.
class CornerTable {
public:
    static constexpr float low = 0.575f, high = 2.25f;
    static int cell(float r2) { return static_cast<int>((r2 - 0.5f) * 512.0f); }

    CornerTable() {
        const int top = cornerCoverageByFormula(high);
        float threshold[maxCoverage + 2];
        for (int k = 1; k <= top; ++k) threshold[k] = firstFloatReaching(k);
        threshold[top + 1] = std::numeric_limits<float>::infinity();
        int held[cellCount] = {};  // thresholds in each cell
        for (int k = 1; k <= top; ++k) {
            if (++held[cell(threshold[k])] > 1) return;  // usable_ stays false
            // Every float of a later cell lies above threshold[k]: coverage k or more.
            for (int c = cell(threshold[k]) + 1; c < cellCount; ++c) base_[c] = static_cast<std::uint8_t>(k);
        }
        for (int c = 0; c < cellCount; ++c) next_[c] = threshold[base_[c] + 1];
        usable_ = true;
    }
    bool usable() const { return usable_; }
    int coverage(float r2) const {
        const int c = cell(r2);
        return base_[c] + (r2 >= next_[c] ? 1 : 0);
    }

private:
    static constexpr int maxCoverage = 255;
    static constexpr int cellCount = static_cast<int>((high - 0.5f) * 512.0f) + 1;

    // The web build's library has no std::bit_cast.
    static std::uint32_t bitsOf(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    static float floatOf(std::uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // The smallest float above `low` whose coverage is k or more (positive floats order as
    // their bit patterns); `high` reaches every k up to the top one.
    static float firstFloatReaching(int k) {
        std::uint32_t lo = bitsOf(low), hi = bitsOf(high);
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (cornerCoverageByFormula(floatOf(mid)) >= k)
                hi = mid;
            else
                lo = mid + 1;
        }
        return floatOf(lo);
    }

    bool usable_ = false;
    std::uint8_t base_[cellCount] = {};  // coverage of the cell's first float
    float next_[cellCount] = {};         // where the cell's floats reach base + 1
};
const CornerTable cornerTable;
}  // namespace

int cornerCoverage(float r2) {
    if (r2 > CornerTable::low && r2 <= CornerTable::high && cornerTable.usable()) return cornerTable.coverage(r2);
    return cornerCoverageByFormula(r2);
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
    if (r < 1.5f) {  // n is 1 here: a plus shape and perhaps its diagonals
        const int k = cornerCoverage(r * r);
        if (whole) {  // the commonest disc of all, in one call
            discRoutines.smallFull(x, y, colour, h, k);
            return;
        }
        discRoutines.axesClipped(x, y, x - n, x + n, y - n, y + n, colour, h, flags);
        if (k != 0) discRoutines.cornersClipped(x - n, x + n, y - n, y + n, colour, k, flags);
        return;
    }
    if (whole)
        discRoutines.axesFull(x, y, x - n, x + n, y - n, y + n, colour, h);
    else
        discRoutines.axesClipped(x, y, x - n, x + n, y - n, y + n, colour, h, flags);

    const float r2 = r * r;
    if (whole) {
        discRoutines.stepsFull(x, y, n, r2, 1, n, colour);
        return;
    }
    // Clipped: only the steps that can reach a drawable row. The rest would paint nothing,
    // and a tall disc cut into many bands would otherwise pay for all its steps in each.
    const StepRanges ranges = stepsReaching(y, n, r2, rows);
    for (int k = 0; k < ranges.count; ++k) {
        const StepRange range = ranges.range[k];
        const int previous = discRoutines.stepsClipped(x, y, n, r2, range.first, range.last, colour);
        if (previous <= range.last) break;  // the diagonal is reached: no later step draws
    }
}
