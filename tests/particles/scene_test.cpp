// scene_test.cpp — building the scene, its random budget, and whole frames of the show.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "particles/scene_reset.h"
#include "shell/render_pool.h"
#include "support/frame_fixture.h"

namespace {
class BuiltScene : public SceneTest {
protected:
    void build(unsigned seed) {
        setDrawingDefaults();
        emptySystemPool();
        systemPool.select(0);
        seedRandom(seed);
        buildScene();
    }
    // One frame as the frame step runs it in speed mode 1.
    static void simulationStep() {
        reseedHomes(100);
        updateCameras();
        updateWanderers();
        simulateSystems();
    }
};
}  // namespace

TEST_F(BuiltScene, BrushesCameraAndSystemAsBuilt) {
    build(1);
    const int expectedNext[6] = {3, 4, 5, kChainEnd, kChainEnd, kChainEnd};
    for (int k = 0; k < 6; ++k) {
        const Brush& b = *brushPool.peek(k);
        EXPECT_EQ(b.next, expectedNext[k]);
        EXPECT_EQ(b.sizeFactor, k < 3 ? 0.01f : 0.008f);
        EXPECT_EQ(b.kind, k < 3 ? brush_kind::Additive : brush_kind::Subtractive);
    }
    EXPECT_EQ(brushPool.peek(5)->colour, 0xFF464646u);
    EXPECT_EQ(brushPool.peek(1)->colour, 0xFF79FF00u);
    ASSERT_EQ(systemPool.select(0), 1);
    const ParticleSystem& s = *currentSystem;
    EXPECT_EQ(s.count, 17000u);
    EXPECT_EQ(s.frameCamera, 1);
    EXPECT_EQ(s.forceHook, &sceneForce);
    EXPECT_EQ(pullFactor, 2.5f);
    for (unsigned i : {0u, 1u, 8500u, 16999u}) {
        const Particle& p = s.particles[i];
        EXPECT_EQ(p.step, 0.000005f);
        EXPECT_EQ(p.drag, 0.35f);
        EXPECT_EQ(p.response, 0.45f);
        EXPECT_TRUE(homePositions[i] == p.position);
    }
    EXPECT_EQ(wandererSet.wandererCount, 15);
    ASSERT_EQ(cameraPool.select(1), 1);
    EXPECT_EQ(currentCamera->rotated, 1);
    EXPECT_EQ(currentCamera->orbitSteps[1], 1);
    EXPECT_EQ(currentCamera->orbitAngle, kSceneTurn);
    EXPECT_EQ(depthSort, 0);
}

TEST_F(BuiltScene, ConstructionDrawsParticlesThenWanderers) {
    build(77);
    EXPECT_EQ(drawsSince(77, 60000), 51000 + 120);
    // The particles take the first 51000 numbers: the first particle's z is the first draw.
    seedRandom(77);
    const float first = randomRange(0.0f, 300.0f);
    systemPool.select(0);
    EXPECT_EQ(currentSystem->particles[0].position.z, first);
}

TEST_F(BuiltScene, SameSeedSameScene) {
    build(4242);
    systemPool.select(0);
    std::vector<Vec3> positions(currentSystem->count);
    for (unsigned i = 0; i < currentSystem->count; ++i) positions[i] = currentSystem->particles[i].position;
    const Wanderer w14 = wandererSet.wanderers[14];
    resetSceneState();
    build(4242);
    systemPool.select(0);
    for (unsigned i = 0; i < currentSystem->count; ++i) ASSERT_TRUE(positions[i] == currentSystem->particles[i].position);
    EXPECT_TRUE(wandererSet.wanderers[14].positionTo == w14.positionTo);
    EXPECT_EQ(wandererSet.wanderers[14].strengthTo, w14.strengthTo);
    resetSceneState();
    build(4243);
    systemPool.select(0);
    EXPECT_FALSE(positions[0] == currentSystem->particles[0].position);
}

TEST_F(BuiltScene, CloudTurnsOnceIn1500Steps) {
    build(1);
    for (int i = 0; i < 1500; ++i) updateCameras();
    cameraPool.select(1);
    EXPECT_NEAR(currentCamera->worldAxes[0].x, 1.0f, 2e-3f);
    EXPECT_NEAR(currentCamera->worldAxes[0].z, 0.0f, 2e-3f);
}

TEST_F(BuiltScene, FramesDrawTheCloudInsideTheBuffer) {
    testing_support::TestFrame frame(320, 240, 0xFF000000);
    build(9);
    for (int f = 0; f < 6; ++f) {
        if (simulationDue()) simulationStep();
        prepareProjection();
        updateParticleCache(depthSort);
        frame.fill(backgroundColour);
        drawParticles();
        frameSchedule.frameCounter += 1;
    }
    EXPECT_TRUE(frame.guardsIntact());
    EXPECT_EQ(particleCache.cacheCount, 17000);
    // The cloud fills the middle of the picture and leaves the corners dark.
    long lit = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if ((frame.at(x, y) & 0xFFFFFF) != 0) ++lit;
    EXPECT_GT(lit, 320 * 240 / 8);
    EXPECT_NE(frame.at(160, 120) & 0xFFFFFF, 0u);
    // Every particle stays a finite number after the steps.
    systemPool.select(0);
    for (unsigned i = 0; i < currentSystem->count; ++i) ASSERT_TRUE(std::isfinite(currentSystem->particles[i].position.x));
}

// The discs shaped on several threads: the picture and the brush left selected are the
// single thread's, also when the near plane stops the draw part way through the depth
// order, and when a chain names a brush that does not exist yet (selecting creates it).
TEST_F(BuiltScene, DiscsShapedOnSeveralThreadsGiveTheSingleThreadsFrame) {
    struct Case {
        const char* name;
        bool nearPlaneStop;
        int missingBrush;  // brush 4 leads on to it; -1: no change
    };
    const Case cases[] = {{"the whole cloud", false, -1}, {"stopped at the near plane", true, -1},
                          {"a chain to a missing brush", false, 40}};
    long wholeCloudLit = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Pixel> pictures[2];
        int selected[2] = {0, 0};
        for (const int threads : {1, 3}) {
            resetSceneState();
            testing_support::TestFrame frame(320, 240, 0xFF000000);
            build(5);
            simulationStep();
            if (c.missingBrush >= 0) brushPool.peek(4)->next = c.missingBrush;
            depthSort = 1;
            prepareProjection();
            updateParticleCache(depthSort);
            if (c.nearPlaneStop) {
                // One particle in front of the near plane, in the middle of the order: the
                // ones after it are far away and would be drawn if the stop were missed.
                DrawOrderPair* order = particleCache.drawOrder;
                const int middle = particleCache.cacheCount / 2;
                particleCache.drawCache[order[middle].entry].z = nearZ - 10.0f;
            }
            configureRenderPool(threads);
            renderBatchesTakeEveryThread = true;  // a small frame's discs are shaped on every thread too
            drawParticles();
            renderBatchesTakeEveryThread = false;
            configureRenderPool(1);
            pictures[threads == 1 ? 0 : 1].assign(frame.base(), frame.base() + frame.pixelCount());
            selected[threads == 1 ? 0 : 1] = currentBrushIndex;
            if (c.missingBrush >= 0) {
                EXPECT_NE(brushPool.peek(c.missingBrush), nullptr);
            }
            EXPECT_TRUE(frame.guardsIntact());
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        EXPECT_EQ(selected[0], selected[1]);
        long lit = 0;
        for (const Pixel p : pictures[0]) lit += (p & 0xFFFFFF) != 0;
        EXPECT_GT(lit, 100) << "nothing drawn: the comparison shows nothing";
        if (c.nearPlaneStop) {
            EXPECT_LT(lit, wholeCloudLit * 3 / 4) << "the stop did not cut the draw";
        } else {
            wholeCloudLit = lit;
        }
    }
}
