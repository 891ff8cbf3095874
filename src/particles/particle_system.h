// particle_system.h — particle records, the particle system and the system pool.
//
// A system owns one flat array of particles (a 16-byte aligned block) and the parameters
// of the box emitter that creates them. Systems live in `systemPool`; the scene has one,
// at index 0, with 17000 particles. The working globals `currentParticleIndex` and
// `currentParticle` name the particle being created, copied, simulated or cached; the
// force hook reads them.
#pragma once

#include <cstdint>

#include "space/object_pool.h"
#include "space/vec3.h"

using Pixel = std::uint32_t;

struct Particle {
    Vec3 position;     // in the system's frame
    Vec3 velocity;     // units per unit of `step`
    float drag;        // velocity loss per step, times `response`
    float response;    // how strongly force and drag act
    float spare8;      // carried by the template copy, read by nothing
    float step;        // time step of the move; 0 freezes the particle
    float size;        // sprite size factor
    float intensity;   // brightness handed to the draw
    float spare12;
    int brush;         // first brush of the particle's chain; −1 = never drawn
    int spare14;
    int hidden;        // non-zero keeps it out of the draw cache
    int lifeLeft;      // remaining steps of a limited life
    int lifetime;      // 0 = lives for ever (every particle of the show)
    Pixel colour;      // multiplied into the brush colour
};
static_assert(sizeof(Particle) == 19 * 4, "a particle is 19 words");

// The force field of a system: fills `out` (or its own storage) with the force on the
// current particle and returns its address.
using ForceHook = Vec3* (*)(Vec3* out);

// templateKeepMask bits: the fields a template copy leaves as they are.
namespace keep {
constexpr unsigned Position = 1, Velocity = 2, Brush = 4, Colour = 8, Life = 16;
}

struct ParticleSystem {
    unsigned count = 0;
    int frameCamera = 0;             // camera-pool index of the frame; 0 = none
    Pixel baseColour = 0xFFFFFFFF;   // colour of new particles
    int colourSpread = 0;            // random deviation per channel at creation
    Vec3 boxCentre{0, 0, 0};         // emitter box
    Vec3 boxHalfSize{500, 500, 500};
    float speed = 0.0f;              // each velocity component at creation
    float speedSpread = 0.0f;
    int lifeBase = 0;
    int lifeSpread = 0;
    ForceHook forceHook = nullptr;
    Particle* particles = nullptr;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;
    ~ParticleSystem();

    // Replaces the particle array with `count` new particles (random draws in a fixed order:
    // speed, then z, y, x, then life, then blue, green, red). Brushes cycle first..last.
    void createParticles(unsigned newCount, int firstBrush, int lastBrush);
    void selectParticle(int i);
    // Copies particle `source` over first..last (first −1: all; last −1: first only),
    // keeping in each the fields chosen by templateKeepMask.
    void copyTemplate(int source, int first, int last);
};

// Per thread: the simulation steps slices of a system on the render pool, each thread with
// its own current particle. constinit: no per-thread initialiser, so every file reaches the
// thread's copy directly.
extern thread_local constinit int currentParticleIndex;
extern thread_local constinit Particle* currentParticle;
extern unsigned templateKeepMask;

extern ObjectPool<ParticleSystem> systemPool;
extern ParticleSystem* currentSystem;
extern int currentSystemIndex;

void initSystemPool();     // at program start, after the brush pool
void destroySystemPool();  // at program exit
void resetParticleGlobals();  // working globals and templateKeepMask, for tests
