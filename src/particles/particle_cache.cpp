// particle_cache.cpp — filling and blending the caches, the draw order and the drawing.
#include "particles/particle_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "particles/frame_schedule.h"
#include "particles/particle_system.h"
#include "raster/disc_batch.h"
#include "raster/pixel_ops.h"
#include "shell/aligned_memory.h"
#include "shell/errors.h"
#include "shell/render_pool.h"
#include "space/camera.h"
#include "space/projection.h"
#include "sprite/brush.h"

ParticleCache particleCache;

namespace {

void swapCaches() { std::swap(particleCache.drawCache, particleCache.fillCache); }

void takeSnapshot(int cameraIndex) {
    FrameSnapshot& s = particleCache.frameSnapshot;
    s.cameraIndex = 0;
    if (cameraIndex == 0 || !cameraPool.select(cameraIndex)) return;
    const Camera& c = *currentCamera;
    for (int i = 0; i < 3; ++i) s.axes[i] = c.worldAxes[i];
    s.position = c.worldPosition;
    s.offset = c.offset;
    s.hasOffset = c.hasOffset;
    s.cameraIndex = cameraIndex;
}

void cacheSystem(ParticleSystem& system, int systemIndex) {
    ParticleCache& pc = particleCache;
    takeSnapshot(system.frameCamera);
    const FrameSnapshot& s = pc.frameSnapshot;
    const int n = static_cast<int>(system.count);
    for (int i = 0; i < n; ++i) {
        system.selectParticle(i);
        const Particle& p = system.particles[i];
        CacheEntry& e = pc.fillCache[pc.cacheCount];
        const Vec3 world = s.cameraIndex != 0 ? frameTransform(s.axes, s.position, s.offset, s.hasOffset, p.position)
                                              : p.position;
        e = {systemIndex, i, p.brush, p.lifetime, p.lifeLeft, world.x, world.y, world.z, p.size, p.intensity, p.colour};
        // Hidden and brushless particles are overwritten by the next one.
        if (p.hidden == 0 && p.brush != -1) ++pc.cacheCount;
    }
}

void fillCaches() {
    ParticleCache& pc = particleCache;
    const int remade = ensureCaches();
    if (pc.cacheCapacity == 0) {
        // The report ends the run; nothing is left to cache.
        reportRuntimeError(L"PARTCACH: no Particles");
        return;
    }
    if (remade) {
        restartFrameSchedule();
        swapCaches();
    } else if (frameSchedule.frameCounter != 1) {
        swapCaches();
    }
    if (systemPool.first()) do cacheSystem(*currentSystem, currentSystemIndex); while (systemPool.next());
    // A fresh pair starts with the new fill shown at once. The other cache gets a copy: when
    // the frame after next is rendered without the frame between (every second frame in
    // speed mode 2) it is swapped in before anything else has filled it.
    if (pc.cachesRemade) {
        swapCaches();
        std::memcpy(pc.fillCache, pc.drawCache, sizeof(CacheEntry) * static_cast<std::size_t>(pc.cacheCount));
    }
}

constexpr Pixel halveAlpha(Pixel c) { return ((c >> 25) << 24) | (c & 0x00FFFFFFu); }

bool live(const CacheEntry& e) { return e.brush != -1 && (e.lifeLeft != 0 || e.lifetime == 0); }

// Moves the shown cache half way toward the newer one; entries pair by position.
void blendCaches() {
    ParticleCache& pc = particleCache;
    for (int k = 0; k < pc.cacheCount; ++k) {
        CacheEntry& a = pc.drawCache[k];
        const CacheEntry& b = pc.fillCache[k];
        const bool aLive = live(a), bLive = live(b);
        if (aLive && bLive) {
            a.x = (a.x + b.x) * 0.5f;
            a.y = (a.y + b.y) * 0.5f;
            a.z = (a.z + b.z) * 0.5f;
            a.size = (a.size + b.size) * 0.5f;
            a.intensity = (a.intensity + b.intensity) * 0.5f;
            a.lifeLeft = (a.lifeLeft + b.lifeLeft) / 2;
            const Pixel alpha = ((a.colour >> 24) + (b.colour >> 24)) / 2;
            a.colour = alpha << 24 | (lerpPixel(a.colour, b.colour, 127) & 0x00FFFFFFu);
        } else if (aLive) {
            a.colour = halveAlpha(a.colour);
        } else if (bLive) {
            a = b;
            a.colour = halveAlpha(a.colour);
        }
    }
}

int depthKey(float z) {
    const float k = z * 10000.0f;
    // Saturate: a particle flung far away must not overflow the conversion.
    if (!(k > -2.0e9f)) return -2000000000;
    if (k > 2.0e9f) return 2000000000;
    return static_cast<int>(k);
}

void buildDrawOrder(int sortFlag) {
    ParticleCache& pc = particleCache;
    DrawOrderPair* order = pc.drawOrder;
    for (int i = 0; i < pc.cacheCount; ++i) order[i] = {i, sortFlag ? depthKey(pc.drawCache[i].z) : 0};
    if (sortFlag && pc.cacheCount >= 2) sortByDepth(order, 0, pc.cacheCount - 1);
}

}  // namespace

void releaseParticleCache() {
    alignedFree(particleCache.drawCache);
    alignedFree(particleCache.fillCache);
    alignedFree(particleCache.drawOrder);
    particleCache = ParticleCache{};
}

int ensureCaches() {
    ParticleCache& pc = particleCache;
    long long total = 0;
    if (systemPool.first()) do total += currentSystem->count; while (systemPool.next());
    pc.cacheCount = 0;
    pc.cachesRemade = 0;
    if (total == pc.cacheCapacity) return 0;
    alignedFree(pc.drawCache);
    alignedFree(pc.fillCache);
    alignedFree(pc.drawOrder);
    const auto n = static_cast<std::size_t>(total);
    pc.drawCache = static_cast<CacheEntry*>(alignedAlloc16(sizeof(CacheEntry) * n, 0));
    pc.fillCache = static_cast<CacheEntry*>(alignedAlloc16(sizeof(CacheEntry) * n, 0));
    pc.drawOrder = static_cast<DrawOrderPair*>(alignedAlloc16(sizeof(DrawOrderPair) * n, 0));
    const bool made = pc.drawCache && pc.fillCache && pc.drawOrder;
    pc.cacheCapacity = made ? static_cast<int>(total) : 0;
    pc.cachesRemade = 1;
    return 1;
}

void updateParticleCache(int sortFlag) {
    if (simulationDue())
        fillCaches();
    else
        blendCaches();
    buildDrawOrder(sortFlag);
}

void sortByDepth(DrawOrderPair* pairs, int lo, int hi) {
    for (;;) {
        const int pivot = pairs[(lo + hi) >> 1].key;
        int i = lo, j = hi;
        do {
            while (pairs[i].key > pivot && i < hi) ++i;
            while (pivot > pairs[j].key && j > lo) --j;
            if (i <= j) {
                std::swap(pairs[i], pairs[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (lo < j) sortByDepth(pairs, lo, j);
        if (i >= hi) return;
        lo = i;
    }
}

namespace {

// Every disc of the frame in drawing order; the brushes decide, the batch draws. This is
// the plain form: one thread, each brush of a chain selected as it comes.
void queueParticleDiscsInOrder() {
    ParticleCache& pc = particleCache;
    BrushDisc disc;
    for (int i = 0; i < pc.cacheCount; ++i) {
        const CacheEntry& e = pc.drawCache[pc.drawOrder[i].entry];
        const ParticleView view = viewParticle(e.x, e.y, e.z);  // shared by the chain's brushes
        int b = e.brush;
        do {
            // An index the pool refuses (negative or reserved) ends the chain.
            if (!brushPool.select(b)) break;
            const BrushOutcome outcome = currentBrush->shape(view, e.size, e.colour, e.intensity, disc);
            if (outcome == BrushOutcome::Disc) queueDisc(disc.x, disc.y, disc.radius, disc.colour, disc.mode);
            // In front of the near plane with depth order on: every particle after it is
            // nearer still.
            if (outcome == BrushOutcome::NearPlane && depthSort != 0) return;
            b = currentBrush->next;
        } while (b != kChainEnd);
    }
}

// A thread is woken to shape discs only for this many entries (about 0.17 ms of work
// here); the parts it shapes are read by the threads that draw, on other cores, so every
// shaping thread adds to that traffic too.
constexpr int kEntriesPerShapingThread = 6144;

// How one part of the draw order went when shaped on its own.
struct ShapedPart {
    bool stopped;     // reached the near plane with depth order on: nothing after it is drawn
    bool needsPlain;  // met a brush index that selecting would create: only the plain form may
    int lastBrush;    // the last brush it selected, -1 none
};

// The same discs, shaped on the render pool: the draw order is cut into parts, each part
// queues its own discs, and the batch draws them part after part, so the order is the
// plain form's. A part looks its brushes up without selecting them, so the brush the plain
// form leaves selected is selected afterwards.
void queueParticleDiscs() {
    ParticleCache& pc = particleCache;
    const int entries = pc.cacheCount;
    const int parts = std::clamp(entries / 1024, 1, 4 * renderPoolThreads());
    if (renderPoolThreads() <= 1 || parts <= 1) {
        clearDiscBatch();
        queueParticleDiscsInOrder();
        return;
    }
    beginDiscParts(parts);
    static std::vector<ShapedPart> shaped;
    shaped.assign(static_cast<std::size_t>(parts), ShapedPart{false, false, -1});
    // A part works on a ShapedPart of its own and writes it out once at its end: the parts'
    // records share cache lines, and a store per brush would bounce them between the cores.
    auto shapePart = [&pc, entries, parts](int part) {
        ShapedPart out{false, false, -1};
        const int end = static_cast<int>(static_cast<long long>(entries) * (part + 1) / parts);
        BrushDisc disc;
        for (int i = static_cast<int>(static_cast<long long>(entries) * part / parts); i < end; ++i) {
            const CacheEntry& e = pc.drawCache[pc.drawOrder[i].entry];
            const ParticleView view = viewParticle(e.x, e.y, e.z);
            int b = e.brush;
            do {
                bool refused = false;
                const Brush* brush = brushPool.existing(b, refused);
                if (refused) break;
                if (!brush) {
                    out.needsPlain = true;
                    return out;
                }
                out.lastBrush = b;
                const BrushOutcome outcome = brush->shape(view, e.size, e.colour, e.intensity, disc);
                if (outcome == BrushOutcome::Disc) queueDiscIn(part, disc.x, disc.y, disc.radius, disc.colour, disc.mode);
                if (outcome == BrushOutcome::NearPlane && depthSort != 0) {
                    out.stopped = true;
                    return out;
                }
                b = brush->next;
            } while (b != kChainEnd);
        }
        return out;
    };
    auto job = [&](int part) { shaped[static_cast<std::size_t>(part)] = shapePart(part); };
    parallelFor(parts, job, renderThreadsFor(entries, kEntriesPerShapingThread));
    int lastBrush = -1;
    for (int part = 0; part < parts; ++part) {
        const ShapedPart& p = shaped[static_cast<std::size_t>(part)];
        if (p.needsPlain) {
            clearDiscBatch();
            queueParticleDiscsInOrder();
            return;
        }
        if (p.lastBrush != -1) lastBrush = p.lastBrush;
        if (p.stopped) {
            dropDiscParts(part + 1);
            break;
        }
    }
    if (lastBrush != -1) brushPool.select(lastBrush);
}

}  // namespace

void drawParticles() {
    queueParticleDiscs();
    drawDiscBatch();
}
