// disc_batch.cpp — queueing discs and sorting them into bands.
#include "raster/disc_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/band_work.h"
#include "raster/bands.h"
#include "raster/disc.h"

DiscBatch discBatch;

void clearDiscBatch() { discBatch.discs.clear(); }

void queueDisc(int x, int y, float r, Pixel colour, BlendMode mode) {
    // The rows drawDisc can reach: the centre row for a one-pixel disc, trunc(r + 0.5)
    // either side otherwise. Only which bands see the disc depends on this; each band
    // still clips it exactly.
    std::int64_t reach = 0;
    if (std::isnan(r)) {
        reach = -1;
    } else if (static_cast<double>(r) > 0.501) {
        const float limited = std::min(r, 16777216.0f);
        reach = static_cast<std::int64_t>(limited + 0.5f);
    }
    const std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(y) - reach, 0);
    const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + reach, viewHeight - 1);
    discBatch.discs.push_back(QueuedDisc{x, y, r, colour, mode, static_cast<int>(std::min<std::int64_t>(top, viewHeight)),
                                         static_cast<int>(std::max<std::int64_t>(bottom, -1))});
}

namespace {

void drawQueued(const QueuedDisc& d) { drawDisc(d.x, d.y, d.radius, d.colour, d.mode); }

// Bands for the disc pass: the pool's usual cut, or, when the clear or fade rides along,
// bands of about kCachedBandBytes so that a band is still in cache when its discs come.
constexpr long long kCachedBandBytes = 2 << 20;  // measured: 1 to 4 MiB do best here
int discBandCount(int rows) {
    const int usual = bandCountFor(rows);
    if (!bandWorkHeld() || rows < 16) return usual;
    const long long bytes = static_cast<long long>(rows) * viewWidth * 4;
    const long long cached = std::min<long long>((bytes + kCachedBandBytes - 1) / kCachedBandBytes, rows / 8);
    return static_cast<int>(std::max<long long>(usual, cached));
}

}  // namespace

void drawDiscBatch() {
    DiscBatch& b = discBatch;
    const int rows = viewHeight;
    const int count = rows > 0 ? discBandCount(rows) : 1;
    if (count <= 1) {
        if (rows > 0) runHeldBandWork(RowBand{0, rows});
        dropHeldBandWork();
        for (const QueuedDisc& d : b.discs) drawQueued(d);
        b.discs.clear();
        return;
    }
    if (static_cast<int>(b.bandDiscs.size()) < count) b.bandDiscs.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) b.bandDiscs[static_cast<std::size_t>(i)].clear();
    // Which band each view row belongs to, so sorting a disc in costs two look-ups.
    b.bandOfRow.resize(static_cast<std::size_t>(rows));
    for (int band = 0; band < count; ++band) {
        const RowBand r = bandOf(rows, count, band);
        std::fill(b.bandOfRow.begin() + r.top, b.bandOfRow.begin() + r.end, band);
    }
    for (const QueuedDisc& d : b.discs) {
        if (d.top > d.bottom) continue;  // no row of the view
        const int last = b.bandOfRow[static_cast<std::size_t>(d.bottom)];
        for (int band = b.bandOfRow[static_cast<std::size_t>(d.top)]; band <= last; ++band)
            b.bandDiscs[static_cast<std::size_t>(band)].push_back(d);
    }
    auto job = [&b, rows, count](int band) {
        const RowBand r = bandOf(rows, count, band);
        runHeldBandWork(r);
        setDiscRowWindow(r.top, r.end);
        for (const QueuedDisc& d : b.bandDiscs[static_cast<std::size_t>(band)]) drawQueued(d);
        clearDiscRowWindow();
    };
    parallelFor(count, job);
    dropHeldBandWork();
    b.discs.clear();
}
