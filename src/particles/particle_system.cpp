// particle_system.cpp — creating particles, the template copy and the system pool.
#include "particles/particle_system.h"

#include <new>

#include "shell/aligned_memory.h"
#include "space/random.h"

thread_local constinit int currentParticleIndex = 0;
thread_local constinit Particle* currentParticle = nullptr;
unsigned templateKeepMask = 0;


namespace {
ParticleSystem* makeSystem() { return new (std::nothrow) ParticleSystem(); }
void freeSystem(ParticleSystem* system) { delete system; }

int clampChannel(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
}  // namespace

ParticleSystem* currentSystem = nullptr;
int currentSystemIndex = 0;
constinit ObjectPool<ParticleSystem> systemPool(&currentSystem, &currentSystemIndex, makeSystem, freeSystem, -1);

ParticleSystem::~ParticleSystem() { alignedFree(particles); }

void ParticleSystem::selectParticle(int i) {
    currentParticleIndex = i;
    currentParticle = particles + i;
}

void ParticleSystem::createParticles(unsigned newCount, int firstBrush, int lastBrush) {
    alignedFree(particles);
    particles = static_cast<Particle*>(alignedAlloc16(sizeof(Particle) * newCount, 0));
    // A failed allocation has been reported; an empty system keeps every pass in bounds.
    count = particles ? newCount : 0;
    int brush = firstBrush;
    for (unsigned j = 0; j < count; ++j) {
        selectParticle(static_cast<int>(j));
        Particle& pt = particles[j];
        float v = speed;
        if (speedSpread != 0.0f)
            v = -speedSpread + static_cast<float>(randomNext()) * (2.0f * speedSpread) * kRandomScale + speed;
        pt.velocity = {v, v, v};
        pt.position.z = randomRange(boxCentre.z, boxHalfSize.z);
        pt.position.y = randomRange(boxCentre.y, boxHalfSize.y);
        pt.position.x = randomRange(boxCentre.x, boxHalfSize.x);
        pt.brush = brush;
        brush = (brush >= lastBrush) ? firstBrush : brush + 1;
        pt.size = 1.0f;
        pt.intensity = 1.0f;
        pt.lifetime = randomAround(lifeBase, lifeSpread);
        pt.lifeLeft = pt.lifetime;
        if (colourSpread == 0) {
            pt.colour = baseColour;
        } else {
            int channels[3];  // blue, green, red: the order of the draws
            for (int c = 0; c < 3; ++c) {
                const int base = static_cast<int>((baseColour >> (8 * c)) & 0xFF);
                const float r = static_cast<float>(randomNext());
                const int delta = static_cast<int>(r * static_cast<float>(2 * colourSpread) * kRandomScale -
                                                   static_cast<float>(colourSpread) + 0.5f);
                channels[c] = clampChannel(base + delta);
            }
            pt.colour = 0xFF000000u | static_cast<Pixel>(channels[2]) << 16 | static_cast<Pixel>(channels[1]) << 8 |
                        static_cast<Pixel>(channels[0]);
        }
        pt.step = 1.0f;
        pt.spare8 = 5.0f;
        pt.drag = 0.1f;
        pt.response = 0.3f;
        pt.spare12 = 0.0f;
        pt.hidden = 0;
        pt.spare14 = 0;
    }
}

void ParticleSystem::copyTemplate(int source, int first, int last) {
    const int n = static_cast<int>(count);
    if (first == -1) {
        first = 0;
        last = n - 1;
    } else if (last == -1) {
        last = first;
    }
    // Indices outside the array are ignored rather than written.
    if (source < 0 || source >= n) return;
    if (first < 0) first = 0;
    if (last >= n) last = n - 1;
    selectParticle(source);
    const Particle model = particles[source];
    const unsigned mask = templateKeepMask;
    for (int i = first; i <= last; ++i) {
        Particle& pt = particles[i];
        const Particle kept = pt;
        pt = model;
        if (mask & keep::Position) pt.position = kept.position;
        if (mask & keep::Velocity) pt.velocity = kept.velocity;
        if (mask & keep::Brush) pt.brush = kept.brush;
        if (mask & keep::Colour) pt.colour = kept.colour;
        if (mask & keep::Life) {
            pt.lifeLeft = kept.lifeLeft;
            pt.lifetime = kept.lifetime;
        }
    }
    selectParticle(first);
}

void initSystemPool() { systemPool.init(&currentSystem, &currentSystemIndex, makeSystem, freeSystem, -1); }

void destroySystemPool() { systemPool.destroy(); }

void resetParticleGlobals() {
    currentParticleIndex = 0;
    currentParticle = nullptr;
    templateKeepMask = 0;
}
