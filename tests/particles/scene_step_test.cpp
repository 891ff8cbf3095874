// scene_step_test.cpp — the scene's particle step in lanes against the plain loop, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "particles/scene_reset.h"
#include "particles/simulation.h"
#include "particles/wanderers.h"

namespace {

// The scene's force behind another address: simulate() then takes the plain loop, one
// particle at a time through the hook.
Vec3* plainSceneForce(Vec3* out) { return sceneForce(out); }

class SceneStepTest : public SceneTest {
protected:
    // Particles of both systems after `steps` simulation steps of the same start: system 0
    // under sceneForce itself (the lane form), system 1 under the plain hook.
    std::vector<Particle> start;

    void run(int steps, std::vector<Particle>& laned, std::vector<Particle>& plain) {
        const auto n = static_cast<unsigned>(start.size());
        for (int s = 0; s < 2; ++s) {
            systemPool.select(s);
            currentSystem->createParticles(n, 0, 1);
            std::memcpy(currentSystem->particles, start.data(), n * sizeof(Particle));
            currentSystem->forceHook = s == 0 ? sceneForce : plainSceneForce;
        }
        for (int i = 0; i < steps; ++i) {
            for (int s = 0; s < 2; ++s) {
                systemPool.select(s);
                simulate(*currentSystem);
            }
            updateWanderers();
        }
        for (int s = 0; s < 2; ++s) {
            systemPool.select(s);
            std::vector<Particle>& out = s == 0 ? laned : plain;
            out.assign(currentSystem->particles, currentSystem->particles + n);
        }
    }

    // `n` particles scattered over the cloud and beyond, with random velocities and the
    // scene's constants, homes at random; a few particles on the wanderers' edges.
    void scatter(unsigned n, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f), speed(-50.0f, 50.0f);
        start.assign(n, Particle{});
        for (unsigned i = 0; i < n; ++i) {
            Particle& p = start[i];
            p.position = {coordinate(random), coordinate(random), coordinate(random)};
            p.velocity = {speed(random), speed(random), speed(random)};
            p.step = 0.000005f;
            p.drag = 0.35f;
            p.response = 0.45f;
            p.intensity = 0.25f;
            p.lifetime = static_cast<int>(i % 3);  // 0: immortal, brought to full intensity
            if (i < static_cast<unsigned>(kHomeCount))
                homePositions[i] = {coordinate(random), coordinate(random), coordinate(random)};
        }
        for (int w = 0; w < wandererSet.wandererCount && 4u * w + 3 < n; ++w) {
            const Wanderer& wanderer = wandererSet.wanderers[w];
            const float k[4] = {0.999f, 1.0f, 1.0004f, 0.5f};
            for (int j = 0; j < 4; ++j)
                start[4 * w + j].position = {wanderer.position.x + wanderer.radius * k[j], wanderer.position.y,
                                             wanderer.position.z};
        }
    }

    void scatterWanderers(int count) {
        setWanderTimes(150, 50, 200, 50, 100, 25, 150, 50);
        setWanderRanges(0, 0, 0, 275, 225, 275, 200000, 100000, 150, 125);
        createWanderers(count);
        for (int step = 0; step < 30; ++step) updateWanderers();
    }

    // The same bytes, word for word, but for two NaNs: which operand's NaN an addition
    // passes on follows the order the compiler chose for it, which the language leaves open
    // (the optimised and the sanitizer builds choose differently), so a NaN's sign and
    // payload are no result of the step.
    static bool sameWords(const Particle& a, const Particle& b) {
        static_assert(sizeof(Particle) % sizeof(float) == 0);
        for (std::size_t at = 0; at < sizeof(Particle); at += sizeof(float)) {
            float x, y;
            std::memcpy(&x, reinterpret_cast<const char*>(&a) + at, sizeof x);
            std::memcpy(&y, reinterpret_cast<const char*>(&b) + at, sizeof y);
            if (std::memcmp(&x, &y, sizeof x) != 0 && !(std::isnan(x) && std::isnan(y))) return false;
        }
        return true;
    }

    static void expectSameBytes(const std::vector<Particle>& laned, const std::vector<Particle>& plain) {
        ASSERT_EQ(laned.size(), plain.size());
        for (std::size_t i = 0; i < laned.size(); ++i)
            ASSERT_TRUE(sameWords(laned[i], plain[i]))
                << "particle " << i << ": position " << laned[i].position.x << " against " << plain[i].position.x;
    }
};

}  // namespace

// Counts that are and are not a multiple of the four lanes, the scene's fifteen wanderers
// and odd numbers of them (none, one, more than a word of wanderer bits).
TEST_F(SceneStepTest, LanesGiveThePlainLoopsBytes) {
    pullFactor = 2.5f;
    struct Case {
        unsigned particles;
        int wanderers;
    };
    for (const Case c : {Case{1, 15}, Case{2, 15}, Case{3, 1}, Case{4, 15}, Case{5, 0}, Case{7, 6}, Case{4099, 15},
                         Case{1030, 40}}) {
        scatterWanderers(c.wanderers);
        scatter(c.particles, 7u + c.particles);
        std::vector<Particle> laned, plain;
        run(6, laned, plain);
        SCOPED_TRACE(testing::Message() << c.particles << " particles, " << c.wanderers << " wanderers");
        expectSameBytes(laned, plain);
        ASSERT_FALSE(laned[0].position == start[0].position);  // the step did move them
    }
}

// Frozen, NaN-stepped and odd particles, and particles past the end of the home table.
TEST_F(SceneStepTest, FrozenOddAndHomelessParticlesStepAlike) {
    scatterWanderers(15);
    wandererSet.wanderers[1].radius = 0;
    wandererSet.wanderers[2].radius = std::nanf("");
    wandererSet.wanderers[3].strength = 0;
    scatter(static_cast<unsigned>(kHomeCount) + 6, 99);
    for (std::size_t i = 0; i < start.size(); i += 5) start[i].step = 0.0f;
    start[1].step = std::nanf("");
    start[2].position.y = std::numeric_limits<float>::infinity();
    start[3].velocity = {-0.0f, -0.0f, -0.0f};
    start[3].position = homePositions[3];
    std::vector<Particle> laned, plain;
    run(3, laned, plain);
    expectSameBytes(laned, plain);
    EXPECT_TRUE(laned[15].position == start[15].position);  // step 0: held where it was
    EXPECT_EQ(laned[15].intensity, 1.0f);
}
