// particle_cache_test.cpp — fill, swap and blend of the two caches, and the depth order.
#include <gtest/gtest.h>

#include <vector>

#include "particles/scene_reset.h"

namespace {

std::vector<int> sortedEntries(std::vector<int> keys) {
    std::vector<DrawOrderPair> pairs;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) pairs.push_back({i, keys[i]});
    sortByDepth(pairs.data(), 0, static_cast<int>(pairs.size()) - 1);
    std::vector<int> order;
    for (const DrawOrderPair& p : pairs) order.push_back(p.entry);
    return order;
}

class CacheTest : public SceneTest {
protected:
    ParticleSystem* system = nullptr;

    // n particles in a line: particle i at (i, 0, 0), brushes 0..2.
    void makeLine(unsigned n) {
        systemPool.select(0);
        system = currentSystem;
        system->boxHalfSize = {0, 0, 0};
        system->createParticles(n, 0, 2);
        for (unsigned i = 0; i < n; ++i) system->particles[i].position = {float(i), 0, 0};
    }
    // One frame of the schedule as the frame step runs it (speed mode 0 by default).
    void frame(float moveBy) {
        if (simulationDue())
            for (unsigned i = 0; i < system->count; ++i) system->particles[i].position.x += moveBy;
        updateParticleCache(0);
        FrameSchedule& s = frameSchedule;
        s.frameCounter += 1;
        if (s.speedMode == 0) s.simulationToggle ^= 1;
    }
    float shownX(int entry) const { return particleCache.drawCache[entry].x; }
};

}  // namespace

TEST(DepthSort, EqualKeysKeepTheProgramsOrder) {
    EXPECT_EQ(sortedEntries({5, 9, 9, 1}), (std::vector<int>{2, 1, 0, 3}));
    EXPECT_EQ(sortedEntries({3, 3, 3}), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(sortedEntries({7, 7, 1, 7}), (std::vector<int>{3, 1, 0, 2}));
}

TEST(DepthSort, SortsLargeInputsFarFirst) {
    std::vector<int> keys;
    for (int i = 0; i < 5000; ++i) keys.push_back((i * 7919) % 1013 - 500);
    const std::vector<int> order = sortedEntries(keys);
    for (size_t i = 1; i < order.size(); ++i) ASSERT_GE(keys[order[i - 1]], keys[order[i]]);
}

TEST_F(CacheTest, HiddenAndBrushlessParticlesTakeNoEntry) {
    makeLine(6);
    system->particles[1].hidden = 1;
    system->particles[4].brush = -1;
    system->particles[5].hidden = 2;  // the last one: written, but not counted
    updateParticleCache(0);
    ASSERT_EQ(particleCache.cacheCount, 3);
    EXPECT_EQ(particleCache.drawCache[0].particleIndex, 0);
    EXPECT_EQ(particleCache.drawCache[1].particleIndex, 2);
    EXPECT_EQ(particleCache.drawCache[2].particleIndex, 3);
    EXPECT_EQ(particleCache.cacheCapacity, 6);
}

TEST_F(CacheTest, SceneSizedCacheHoldsEveryParticle) {
    makeLine(17000);
    for (int f = 0; f < 4; ++f) {
        frame(1.0f);
        EXPECT_EQ(particleCache.cacheCount, 17000);
    }
}

TEST_F(CacheTest, FillsShowThePreviousStepAndBlendsTheMidpoint) {
    makeLine(3);
    frameSchedule.speedMode = 0;
    // Frame 1 (remade caches): the fresh fill is shown at once.
    frame(0.0f);
    EXPECT_EQ(frameSchedule.frameCounter, 1);
    EXPECT_EQ(shownX(2), 2.0f);
    // Frame 2 (counter 1, always a simulation frame): fills the other cache, no swap.
    frame(10.0f);
    EXPECT_EQ(shownX(2), 2.0f);
    // Frame 3 (toggle 0 again) simulates: x = 22, the previous step (12) is shown.
    frame(10.0f);
    EXPECT_EQ(shownX(2), 12.0f);
    // Frame 4 skips the simulation: the shown cache moves half way toward the newer one.
    frame(10.0f);
    EXPECT_EQ(shownX(2), 17.0f);
    frame(10.0f);
    EXPECT_EQ(shownX(2), 22.0f);
}

TEST_F(CacheTest, RemadeCachesRestartTheSchedule) {
    makeLine(3);
    frameSchedule.speedMode = 0;
    frameSchedule.frameCounter = 9;
    frameSchedule.simulationToggle = 0;
    frameSchedule.renderToggle = 1;
    updateParticleCache(0);
    EXPECT_EQ(frameSchedule.frameCounter, 0);
    EXPECT_EQ(frameSchedule.renderToggle, 0);
    EXPECT_EQ(particleCache.cachesRemade, 1);
    // A new particle total remakes them again.
    system->createParticles(5, 0, 2);
    EXPECT_EQ(ensureCaches(), 1);
    EXPECT_EQ(ensureCaches(), 0);
}

TEST_F(CacheTest, BlendRules) {
    makeLine(4);
    updateParticleCache(0);
    particleCache.cacheCount = 4;
    CacheEntry* a = particleCache.drawCache;
    CacheEntry* b = particleCache.fillCache;
    for (int k = 0; k < 4; ++k) b[k] = a[k];
    // 0: both live, alpha 255 both: stays 255, colours mix with weight 127/256.
    a[0].colour = 0xFF000000;
    b[0].colour = 0xFFFF0000;
    a[0].lifeLeft = 3;
    b[0].lifeLeft = 6;
    a[0].lifetime = b[0].lifetime = 10;
    // 1: live only in the shown cache.
    b[1].brush = -1;
    // 2: live only in the newer cache.
    a[2].brush = -1;
    b[2].x = 40;
    b[2].colour = 0xC8123456;
    // 3: neither live (life run out).
    a[3].lifetime = b[3].lifetime = 5;
    a[3].lifeLeft = b[3].lifeLeft = 0;
    a[3].x = 99;
    frameSchedule.speedMode = 0;
    frameSchedule.frameCounter = 2;
    frameSchedule.simulationToggle = 1;
    updateParticleCache(0);
    EXPECT_EQ(a[0].colour, 0xFF7E0000u);  // (0 × 129 + 255 × 127) >> 8
    EXPECT_EQ(a[0].lifeLeft, 4);
    EXPECT_EQ(a[1].colour >> 24, 127u);
    EXPECT_EQ(a[2].x, 40.0f);
    EXPECT_EQ(a[2].colour, 0x64123456u);
    EXPECT_EQ(a[3].x, 99.0f);
}

TEST_F(CacheTest, FrameCameraTurnsThePositions) {
    makeLine(3);
    updateParticleCache(0);
    EXPECT_EQ(particleCache.drawCache[2].x, 2.0f);  // frameCamera 0: untransformed
    cameraPool.select(1);
    currentCamera->setAxes({0, 0, -1}, {0, 1, 0}, {1, 0, 0});  // a quarter turn about y
    currentCamera->setPosition(0, 5, 0);
    updateCameras();
    system->frameCamera = 1;
    frameSchedule.frameCounter = 2;
    updateParticleCache(0);
    updateParticleCache(0);
    const CacheEntry& e = particleCache.drawCache[2];
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 5.0f);
    EXPECT_EQ(e.z, -2.0f);
    EXPECT_EQ(particleCache.frameSnapshot.cameraIndex, 1);
}

TEST_F(CacheTest, DepthOrderDrawsFarFirst) {
    makeLine(4);
    const float z[4] = {0.0005f, 0.0009f, 0.0009f, 0.0001f};
    for (int i = 0; i < 4; ++i) system->particles[i].position.z = z[i];
    updateParticleCache(1);
    const DrawOrderPair* order = particleCache.drawOrder;
    EXPECT_EQ(order[0].entry, 2);
    EXPECT_EQ(order[1].entry, 1);
    EXPECT_EQ(order[2].entry, 0);
    EXPECT_EQ(order[3].entry, 3);
    EXPECT_EQ(order[3].key, 1);
}

TEST_F(CacheTest, NoParticlesIsReported) {
    systemPool.select(0);
    currentSystem->createParticles(0, 0, 0);
    updateParticleCache(0);
    EXPECT_EQ(particleCache.cacheCount, 0);
    const auto boxes = platform::headless::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"PARTCACH: no Particles");
    drawParticles();  // nothing to draw, nothing touched
}

TEST_F(CacheTest, EveryShownEntryIsARealParticleInSpeedModeTwo) {
    makeLine(3);
    frameSchedule.speedMode = 2;
    // Frames 1 and 3 are rendered, frame 2 is not: frame 3 swaps in the cache that frame 2
    // would have filled.
    updateParticleCache(0);
    frameSchedule.frameCounter = 1;
    frameSchedule.renderToggle = 1;
    for (unsigned i = 0; i < 3; ++i) system->particles[i].position.x += 10;  // frame 2: simulated only
    frameSchedule.frameCounter = 2;
    frameSchedule.renderToggle = 0;
    for (unsigned i = 0; i < 3; ++i) system->particles[i].position.x += 10;  // frame 3
    updateParticleCache(0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(particleCache.drawCache[k].particleIndex, k);
        EXPECT_EQ(particleCache.drawCache[k].x, float(k));  // the step before, not stale memory
        EXPECT_EQ(particleCache.drawCache[k].colour, 0xFFFFFFFFu);
    }
}
