// simulation_test.cpp — the particle step, the scene force and the home reseeding.
#include <gtest/gtest.h>

#include "particles/scene_reset.h"

namespace {
class SimulationTest : public SceneTest {
protected:
    ParticleSystem* system = nullptr;

    // A system of `n` particles with the scene's constants and force, all at rest at the origin.
    void makeSceneSystem(unsigned n) {
        systemPool.select(0);
        system = currentSystem;
        system->boxHalfSize = {0, 0, 0};
        system->createParticles(n, 0, 2);
        for (unsigned i = 0; i < n; ++i) {
            Particle& p = system->particles[i];
            p.step = 0.000005f;
            p.drag = 0.35f;
            p.response = 0.45f;
        }
        system->forceHook = sceneForce;
        pullFactor = 2.5f;
        recordHomePositions(*system);
    }
};
}  // namespace

TEST_F(SimulationTest, WorkedStepTowardHome) {
    makeSceneSystem(2);
    Particle& p = system->particles[1];
    p.position = {10, 0, 0};
    homePositions[1] = {10, 0, 0};
    Vec3 scratch{};
    system->selectParticle(1);
    const Vec3 force = *sceneForce(&scratch);
    EXPECT_EQ(force.x, -25.0f);  // only the pull toward the origin
    simulateSystems();
    EXPECT_EQ(p.velocity.x, -9.4781246f);
    EXPECT_EQ(p.position.x, 9.9999437f);
    EXPECT_EQ(p.velocity.y, 0.0f);
    // A particle resting at its home at the origin feels nothing and stays.
    EXPECT_TRUE(system->particles[0].position == (Vec3{0, 0, 0}));
    EXPECT_TRUE(system->particles[0].velocity == (Vec3{0, 0, 0}));
}

TEST_F(SimulationTest, FrozenParticlesNeitherMoveNorFeelForce) {
    makeSceneSystem(1);
    Particle& p = system->particles[0];
    p.step = 0.0f;
    p.position = {50, 0, 0};
    p.velocity = {1, 2, 3};
    p.intensity = 0.5f;
    simulateSystems();
    EXPECT_TRUE(p.position == (Vec3{50, 0, 0}));
    EXPECT_TRUE(p.velocity == (Vec3{1, 2, 3}));
    EXPECT_EQ(p.intensity, 1.0f);  // an immortal particle is always at full intensity
}

TEST_F(SimulationTest, WithoutForceTheParticleCoastsAndSlows) {
    makeSceneSystem(1);
    system->forceHook = nullptr;
    Particle& p = system->particles[0];
    p.step = 1.0f;
    p.velocity = {2, 0, 0};
    simulate(*system);
    EXPECT_EQ(p.position.x, 2.0f);  // the move uses the velocity before damping
    EXPECT_EQ(p.velocity.x, 2.0f * (1.0f - 0.45f * 0.35f));
}

TEST_F(SimulationTest, EmptyAndMissingSystems) {
    systemPool.select(0);
    currentSystem->createParticles(0, 0, 0);
    simulateSystems();  // count 0: nothing to do, nothing reported
    EXPECT_TRUE(platform::headless::messageBoxes().empty());
    systemPool.select(1);  // never given particles
    simulateSystems();
    const auto boxes = platform::headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"PSI: Update is not complete");
    EXPECT_EQ(boxes[0].caption, L"Process Runtime Error");
}

TEST_F(SimulationTest, ReseedHomesWrapsAroundTheTable) {
    // Find a seed whose first draw (32671) starts the run at 16950.
    unsigned seed = 0;
    for (;; ++seed) {
        seedRandom(seed);
        if (randomNext() == 32671) break;
    }
    const Vec3 marker{1000, 1000, 1000};
    for (Vec3& h : homePositions) h = marker;
    seedRandom(seed);
    reseedHomes(100);
    EXPECT_EQ(drawsSince(seed, 1000), 301);
    int renewed = 0;
    for (int i = 0; i < kHomeCount; ++i) {
        const bool expected = i >= 16950 || i < 50;
        const Vec3 h = homePositions[i];
        if (!(h == marker)) ++renewed;
        ASSERT_EQ(!(h == marker), expected) << "entry " << i;
        if (expected) {
            ASSERT_TRUE(h.x >= -300 && h.x <= 300 && h.y >= -250 && h.y <= 250 && h.z >= -300 && h.z <= 300);
        }
    }
    EXPECT_EQ(renewed, 100);
    // The first draw after the start goes to z, the third to x.
    seedRandom(seed);
    randomNext();
    const float r1 = randomNext(), r2 = randomNext(), r3 = randomNext();
    EXPECT_EQ(homePositions[16950].z, r1 * 0.018311106f - 300.0f);
    EXPECT_EQ(homePositions[16950].y, r2 * 0.015259255f - 250.0f);
    EXPECT_EQ(homePositions[16950].x, r3 * 0.018311106f - 300.0f);
}

TEST_F(SimulationTest, ParticlesBeyondTheHomeTableFeelNoSpring) {
    makeSceneSystem(kHomeCount + 2);
    Particle& p = system->particles[kHomeCount + 1];
    p.position = {10, 0, 0};
    Vec3 scratch{};
    system->selectParticle(kHomeCount + 1);
    EXPECT_EQ(sceneForce(&scratch)->x, -25.0f);
}
