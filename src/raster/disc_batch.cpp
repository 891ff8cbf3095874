// disc_batch.cpp — queueing discs and sorting them into bands.
#include "raster/disc_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/band_work.h"
#include "raster/bands.h"
#include "raster/disc.h"

DiscBatch discBatch;

void queueDiscIn(int part, int x, int y, float r, Pixel colour, BlendMode mode) {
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
    if (top > bottom) return;  // no row of the view
    const QueuedDisc d{x, y, r, colour, mode};
    DiscBatch& b = discBatch;
    auto& bands = b.parts[static_cast<std::size_t>(part)].bandDiscs;
    if (b.bandCount <= 1) {
        bands[0].push_back(d);
        return;
    }
    const int last = b.bandOfRow[static_cast<std::size_t>(bottom)];
    for (int band = b.bandOfRow[static_cast<std::size_t>(top)]; band <= last; ++band)
        bands[static_cast<std::size_t>(band)].push_back(d);
}

void queueDisc(int x, int y, float r, Pixel colour, BlendMode mode) { queueDiscIn(0, x, y, r, colour, mode); }

namespace {

void drawQueued(const QueuedDisc& d) { drawDisc(d.x, d.y, d.radius, d.colour, d.mode); }

// A thread is woken to draw only for this many pixels of the view (about 0.5 ms of the
// clear and the discs here). The bands are cut for the threads that draw: every band
// edge a disc crosses costs that disc a second set-up, and each band's discs are copies.
constexpr long long kPixelsPerDrawingThread = 3 << 19;  // 1.5 Mi
int discDrawThreads(int rows) {
    return renderThreadsFor(static_cast<long long>(rows) * viewWidth, kPixelsPerDrawingThread);
}

// Bands for the disc pass: four per drawing thread so uneven bands even out, none under 8
// rows; or, when the clear or fade rides along, bands of about kCachedBandBytes so that a
// band is still in cache when its discs come.
constexpr long long kCachedBandBytes = 2 << 20;  // measured: 1 to 4 MiB do best here
int discBandCount(int rows) {
    const int threads = discDrawThreads(rows);
    const int usual = threads <= 1 || rows < 16 ? 1 : std::clamp(rows / 8, 1, 4 * threads);
    if (!bandWorkHeld() || rows < 16) return usual;
    const long long bytes = static_cast<long long>(rows) * viewWidth * 4;
    const long long cached = std::min<long long>((bytes + kCachedBandBytes - 1) / kCachedBandBytes, rows / 8);
    return static_cast<int>(std::max<long long>(usual, cached));
}

}  // namespace

void beginDiscParts(int parts) {
    DiscBatch& b = discBatch;
    const int rows = viewHeight;
    const int count = rows > 0 ? discBandCount(rows) : 1;
    b.bandCount = count;
    b.partCount = std::max(parts, 1);
    if (static_cast<int>(b.parts.size()) < b.partCount) b.parts.resize(static_cast<std::size_t>(b.partCount));
    for (int p = 0; p < b.partCount; ++p) {
        auto& bands = b.parts[static_cast<std::size_t>(p)].bandDiscs;
        if (static_cast<int>(bands.size()) < count) bands.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) bands[static_cast<std::size_t>(i)].clear();
    }
    if (count <= 1) return;
    // Which band each view row belongs to, so sorting a disc in costs two look-ups.
    b.bandOfRow.resize(static_cast<std::size_t>(rows));
    for (int band = 0; band < count; ++band) {
        const RowBand r = bandOf(rows, count, band);
        std::fill(b.bandOfRow.begin() + r.top, b.bandOfRow.begin() + r.end, band);
    }
}

void clearDiscBatch() { beginDiscParts(1); }

void dropDiscParts(int from) { discBatch.partCount = std::clamp(from, 0, discBatch.partCount); }

void drawDiscBatch() {
    DiscBatch& b = discBatch;
    const int rows = viewHeight;
    const int count = b.bandCount;
    auto drawBand = [&](int band) {
        for (int p = 0; p < b.partCount; ++p)
            for (const QueuedDisc& d : b.parts[static_cast<std::size_t>(p)].bandDiscs[static_cast<std::size_t>(band)])
                drawQueued(d);
    };
    if (count <= 1) {
        if (rows > 0) runHeldBandWork(RowBand{0, rows});
        dropHeldBandWork();
        if (rows > 0) drawBand(0);
    } else {
        // On one thread, every other frame the bands run the other way round: the bands
        // drawn last are the ones most likely still in cache, so the next frame starts
        // with them. On several, each thread keeps drawing its own bands (the pool gives
        // every thread the same share of a batch each time), still in its core's cache.
        // A frame too small for a second drawing thread is drawn on one, whatever the pool.
        const int drawing = discDrawThreads(rows);
        static bool reversed = false;
        reversed = !reversed && drawing <= 1;
        auto job = [&](int index) {
            const int band = reversed ? count - 1 - index : index;
            const RowBand r = bandOf(rows, count, band);
            runHeldBandWork(r);
            setDiscRowWindow(r.top, r.end);
            drawBand(band);
            clearDiscRowWindow();
        };
        parallelFor(count, job, drawing);
        dropHeldBandWork();
    }
    b.partCount = 0;  // drawn: nothing is left in the queue
}
