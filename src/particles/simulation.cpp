// simulation.cpp — the particle step, the home table and the scene force.
#include "particles/simulation.h"

#include <algorithm>

#include "particles/scene_step.h"
#include "particles/wanderers.h"
#include "shell/errors.h"
#include "shell/render_pool.h"
#include "space/random.h"

Vec3 homePositions[kHomeCount];
float pullFactor = 1.0f;

void resetSimulation() {
    pullFactor = 1.0f;
    for (Vec3& h : homePositions) h = {0, 0, 0};
}

namespace {

// The wanderers in vector lanes for the pass simulate() is running, or none: only read
// while its slices run, every thread the same (the wanderers do not move within a pass).
WandererLanes passLanes;
const WandererLanes* lanesInPass = nullptr;

// Particles first .. end − 1 of the system, on the calling thread.
void stepParticles(ParticleSystem& system, int first, int end) {
    const ForceHook hook = system.forceHook;
#if defined(GLIMMERSET_SCENE_STEP_LANES)
    // The scene's own force, four particles at a time with the same bits (scene_step.h).
    if (hook == sceneForce && lanesInPass) {
        stepSceneParticles(system.particles, first, end, *lanesInPass);
        return;
    }
#endif
    Vec3 scratch{0, 0, 0};
    for (int i = first; i < end; ++i) {
        system.selectParticle(i);
        Particle& p = system.particles[i];
        if (p.step != 0.0f) {
            // The force acts before the move and the damping after it, so the move uses
            // the freshly pushed velocity.
            if (hook) {
                const Vec3 f = *hook(&scratch);
                p.velocity = {p.velocity.x + p.response * f.x, p.velocity.y + p.response * f.y,
                              p.velocity.z + p.response * f.z};
            }
            p.position = {p.position.x + p.velocity.x * p.step, p.position.y + p.velocity.y * p.step,
                          p.position.z + p.velocity.z * p.step};
            const float keepFactor = 1.0f - p.response * p.drag;
            p.velocity = p.velocity * keepFactor;
        }
        if (p.lifetime == 0) p.intensity = 1.0f;
    }
}

// Below this a slice is not worth a thread.
constexpr int kParticlesPerSlice = 1024;
// A thread is woken for the step only for this many particles (about 0.17 ms of work
// here): for fewer, its wake-up and parking would cost more than its share saves.
constexpr int kParticlesPerThread = 16384;

}  // namespace

// Each particle's step reads only that particle, the homes and the wanderers, and draws no
// random number, so slices of the system run side by side on the render pool and give the
// same bits in any split.
void simulate(ParticleSystem& system) {
    if (!system.particles) {
        reportRuntimeError(L"PSI: Update is not complete");
        return;
    }
    const int n = static_cast<int>(system.count);
    const int threads = renderPoolThreads();
    const int slices = threads <= 1 ? 1 : std::clamp(n / kParticlesPerSlice, 1, 4 * threads);
    auto slice = [&system, n, slices](int s) {
        stepParticles(system, static_cast<int>(static_cast<long long>(n) * s / slices),
                      static_cast<int>(static_cast<long long>(n) * (s + 1) / slices));
    };
    takeWandererLanes(passLanes);
    lanesInPass = &passLanes;
    parallelFor(slices, slice, renderThreadsFor(n, kParticlesPerThread));
    lanesInPass = nullptr;
    // As after one pass over all of them: the last particle is the current one.
    if (n > 0) system.selectParticle(n - 1);
}

void simulateSystems() {
    if (systemPool.first()) do simulate(*currentSystem); while (systemPool.next());
}

Vec3* sceneForce(Vec3* out) {
    const Vec3 p = currentParticle->position;
    const Vec3 w = lanesInPass ? wandererField(*lanesInPass, p) : wandererField(p);
    // A particle beyond the home table (only in a system larger than the scene's) feels
    // no spring rather than reading past the table.
    const int i = currentParticleIndex;
    const Vec3 home = (i >= 0 && i < kHomeCount) ? homePositions[i] : p;
    *out = {w.x + pullFactor * -p.x + kSpringConstant * (home.x - p.x),
            w.y + pullFactor * -p.y + kSpringConstant * (home.y - p.y),
            w.z + pullFactor * -p.z + kSpringConstant * (home.z - p.z)};
    return out;
}

void recordHomePositions(ParticleSystem& system) {
    const int n = system.count < static_cast<unsigned>(kHomeCount) ? static_cast<int>(system.count) : kHomeCount;
    for (int i = 0; i < n; ++i) {
        system.selectParticle(i);
        homePositions[i] = currentParticle->position;
    }
}

void reseedHomes(int n) {
    // 0.5188147 is the float nearest 17000 / 32767: the start lies in 0..17000.
    const int start = static_cast<int>(static_cast<float>(randomNext()) * 0.5188147f + 0.5f);
    for (int i = 0; i < n; ++i) {
        int e = start + i;
        while (e >= kHomeCount) e -= kHomeCount;
        const float r1 = static_cast<float>(randomNext());
        const float r2 = static_cast<float>(randomNext());
        const float r3 = static_cast<float>(randomNext());
        // 600 / 32767 and 500 / 32767: the box −300..300 × −250..250 × −300..300.
        homePositions[e] = {r3 * 0.018311106f - 300.0f, r2 * 0.015259255f - 250.0f, r1 * 0.018311106f - 300.0f};
    }
}
