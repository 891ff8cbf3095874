// particle_system_test.cpp — particle creation, its random draws and the template copy.
#include <gtest/gtest.h>

#include "particles/scene_reset.h"

namespace {
float randomRangeOf(int r, float centre, float half) {
    return centre - half + static_cast<float>(r) * (2.0f * half) * kRandomScale;
}

class ParticleSystemTest : public SceneTest {
protected:
    ParticleSystem* system = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        systemPool.select(0);
        system = currentSystem;
    }
};
}  // namespace

TEST_F(ParticleSystemTest, SceneCreationCyclesBrushesAndFillsTheBox) {
    system->boxHalfSize = {300, 250, 300};
    seedRandom(5);
    system->createParticles(17000, 0, 2);
    ASSERT_EQ(system->count, 17000u);
    EXPECT_EQ(drawsSince(5, 60000), 51000);  // exactly three draws per particle
    for (int i = 0; i < 6; ++i) EXPECT_EQ(system->particles[i].brush, i % 3);
    EXPECT_EQ(system->particles[16999].brush, 1);
    for (unsigned i = 0; i < system->count; ++i) {
        const Particle& p = system->particles[i];
        ASSERT_TRUE(p.position.x >= -300 && p.position.x <= 300);
        ASSERT_TRUE(p.position.y >= -250 && p.position.y <= 250);
        ASSERT_TRUE(p.position.z >= -300 && p.position.z <= 300);
    }
    const Particle& p = system->particles[7];
    EXPECT_EQ(p.colour, 0xFFFFFFFFu);
    EXPECT_EQ(p.step, 1.0f);
    EXPECT_EQ(p.drag, 0.1f);
    EXPECT_EQ(p.response, 0.3f);
    EXPECT_EQ(p.spare8, 5.0f);
    EXPECT_EQ(p.lifetime, 0);
    EXPECT_EQ(p.hidden, 0);
}

TEST_F(ParticleSystemTest, FirstDrawGoesToZAndTheThirdToX) {
    system->boxHalfSize = {300, 250, 300};
    seedRandom(1);  // 41, 18467, 6334
    system->createParticles(1, 0, 0);
    const Particle& p = system->particles[0];
    EXPECT_EQ(p.position.z, randomRangeOf(41, 0, 300));
    EXPECT_EQ(p.position.y, randomRangeOf(18467, 0, 250));
    EXPECT_EQ(p.position.x, randomRangeOf(6334, 0, 300));
}

TEST_F(ParticleSystemTest, ColourSpreadMakesParticlesOpaque) {
    system->baseColour = 0x80102030;
    system->createParticles(3, 0, 0);
    EXPECT_EQ(system->particles[2].colour, 0x80102030u);  // no spread: the base as it is
    system->colourSpread = 40;
    seedRandom(11);
    system->createParticles(200, 0, 0);
    EXPECT_EQ(drawsSince(11, 2000), 200 * 6);  // position, then blue, green, red
    for (unsigned i = 0; i < system->count; ++i) {
        const Pixel c = system->particles[i].colour;
        ASSERT_EQ(c >> 24, 255u);
        ASSERT_LE((c >> 16) & 0xFF, 0x10u + 41u);  // red 16 ± 40, clipped at 0
    }
}

TEST_F(ParticleSystemTest, SpeedAndLifeSpreadsDrawInOrder) {
    system->speed = 2.0f;
    system->createParticles(2, 0, 0);
    EXPECT_TRUE(system->particles[1].velocity == (Vec3{2, 2, 2}));
    system->speedSpread = 1.0f;
    system->lifeBase = 100;
    system->lifeSpread = 10;
    seedRandom(1);
    system->createParticles(1, 0, 0);
    // Draw 1 (41) is the speed, draws 2..4 the position, draw 5 (19169) the life.
    const float v = -1.0f + 41.0f * 2.0f * kRandomScale + 2.0f;
    EXPECT_EQ(system->particles[0].velocity.x, v);
    EXPECT_EQ(system->particles[0].velocity.z, v);
    const int life = 100 + static_cast<int>(19169.0f * 20.0f * kRandomScale - 10.0f + 0.5f);
    EXPECT_EQ(system->particles[0].lifetime, life);
    EXPECT_EQ(system->particles[0].lifeLeft, life);
}

TEST_F(ParticleSystemTest, TemplateCopyKeepsTheMaskedFields) {
    system->colourSpread = 20;
    system->lifeBase = 50;
    system->lifeSpread = 5;
    system->createParticles(10, 0, 2);
    Particle before[10];
    for (int i = 0; i < 10; ++i) before[i] = system->particles[i];
    system->selectParticle(0);
    currentParticle->step = 0.5f;
    currentParticle->hidden = 3;
    templateKeepMask = keep::Position | keep::Velocity | keep::Brush | keep::Colour;
    system->copyTemplate(0, -1, -1);
    for (int i = 0; i < 10; ++i) {
        const Particle& p = system->particles[i];
        EXPECT_TRUE(p.position == before[i].position);
        EXPECT_EQ(p.brush, before[i].brush);
        EXPECT_EQ(p.colour, before[i].colour);
        EXPECT_EQ(p.step, 0.5f);
        EXPECT_EQ(p.hidden, 3);
        EXPECT_EQ(p.lifetime, before[0].lifetime);  // life is not in the mask
    }
    EXPECT_EQ(currentParticleIndex, 0);
}

TEST_F(ParticleSystemTest, TemplateCopyOfOneParticle) {
    system->createParticles(10, 0, 2);
    system->particles[5].size = 3.0f;
    templateKeepMask = 0;
    system->copyTemplate(5, 7, -1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(system->particles[i].size, (i == 5 || i == 7) ? 3.0f : 1.0f);
    EXPECT_TRUE(system->particles[7].position == system->particles[5].position);
    EXPECT_EQ(currentParticleIndex, 7);
    // A range past the array is cut at its end instead of writing beyond it.
    system->copyTemplate(5, 8, 500);
    EXPECT_EQ(system->particles[9].size, 3.0f);
}
