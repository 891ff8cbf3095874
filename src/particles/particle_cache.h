// particle_cache.h — the double-buffered draw cache, the depth sort and the particle drawing.
//
// The renderer does not draw straight from the particle arrays. After each simulation step
// every particle is placed into the world through its system's frame camera and written,
// with everything the drawing needs, into the fill cache; the draw cache keeps the step
// before. The picture shown is always the previous step, and on rendered frames between two
// simulation steps the shown cache is moved half way toward the newer one, so the cloud
// moves smoothly at the full frame rate while the physics runs at half of it.
//
// Per rendered frame: updateParticleCache(depthSort) before the clear, then drawParticles()
// after it, with moveCentre.y multiplied by the aspect factor for the duration of the draw.
#pragma once

#include <cstdint>

#include "space/vec3.h"

using Pixel = std::uint32_t;

struct CacheEntry {
    int systemIndex;
    int particleIndex;
    int brush;      // first brush of the chain; −1 = not drawn
    int lifetime;
    int lifeLeft;
    float x, y, z;  // camera space of the projection
    float size;
    float intensity;
    Pixel colour;
};
static_assert(sizeof(CacheEntry) == 11 * 4, "a cache entry is 11 words");

struct DrawOrderPair {
    int entry;  // index into drawCache
    int key;    // trunc(z × 10000) when sorting
};

// The frame camera of the system being cached, taken once per system.
struct FrameSnapshot {
    Vec3 axes[3];
    Vec3 position;
    Vec3 offset;
    int hasOffset;
    int cameraIndex;  // 0 = no transform
};

struct ParticleCache {
    CacheEntry* drawCache = nullptr;  // sorted and drawn
    CacheEntry* fillCache = nullptr;  // written by the next fill
    DrawOrderPair* drawOrder = nullptr;
    int cacheCapacity = 0;  // entries per cache: the particle total when the caches were made
    int cacheCount = 0;     // entries written by the last fill
    int cachesRemade = 1;   // the current fill reallocated the caches
    FrameSnapshot frameSnapshot{};
};

extern ParticleCache particleCache;

void releaseParticleCache();  // frees all three blocks, start values again (tear-down, tests)

int ensureCaches();                       // 1 when the caches were (re)made
void updateParticleCache(int sortFlag);   // fill or blend, then the draw order
void drawParticles();                     // every entry in draw order through its brush chain

// Sorts pairs lo..hi by key, largest (farthest) first. The order of equal keys is part of
// the show, so this is exactly the program's quicksort.
void sortByDepth(DrawOrderPair* pairs, int lo, int hi);
