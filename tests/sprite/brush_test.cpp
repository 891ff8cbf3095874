// brush_test.cpp — from a projected particle to a disc: fades, colours, modes and radius.
#include <gtest/gtest.h>

#include "particles/scene_reset.h"
#include "raster/disc.h"
#include "sprite/brush.h"
#include "support/frame_fixture.h"

namespace {

class BrushTest : public SceneTest {
protected:
    Brush brush;
    BrushDisc disc{};

    void SetUp() override {
        SceneTest::SetUp();
        setDrawingDefaults();
        viewScale = 1.0f;
        viewHalfWidth = 100;
        viewHalfHeight = 50;
        backgroundColour = 0xFF000000;
        prepareProjection();
        fadeCurve = fade::None;  // most cases test without fog
    }
    BrushOutcome shapeAt(float z, Pixel particle = 0xFFFFFFFF, float intensity = 1.0f) {
        return brush.shape(0, 0, z, 1.0f, particle, intensity, disc);
    }
    static unsigned red(Pixel c) { return (c >> 16) & 0xFF; }
    static unsigned green(Pixel c) { return (c >> 8) & 0xFF; }
    static unsigned blue(Pixel c) { return c & 0xFF; }
    static unsigned alpha(Pixel c) { return c >> 24; }
};

}  // namespace

TEST_F(BrushTest, DefaultsAndInit) {
    EXPECT_EQ(brush.kind, 65537);
    EXPECT_EQ(brush.mode, blend::Normal);
    EXPECT_EQ(brush.next, kChainEnd);
    brush.sizeFactor = 0.5f;
    brush.init(brush_kind::Subtractive, 0xFF123456);
    EXPECT_EQ(brush.kindFlags, 0x10000);
    EXPECT_EQ(brush.mode, blend::Subtract);
    EXPECT_EQ(brush.colour, 0xFF123456u);
    EXPECT_EQ(brush.sizeFactor, 0.5f);  // init leaves size, fade and chain alone
}

TEST_F(BrushTest, InvisibleParticlesDrawNothing) {
    brush.init(brush_kind::Additive, 0x00FFFFFF);
    EXPECT_EQ(shapeAt(0), BrushOutcome::Nothing);  // brush alpha 0
    brush.init(brush_kind::Additive, 0xFFFFFFFF);
    EXPECT_EQ(shapeAt(0, 0x00FFFFFF), BrushOutcome::Nothing);  // particle alpha 0
    EXPECT_EQ(shapeAt(0, 0xFFFFFFFF, 0.0f), BrushOutcome::Nothing);
    EXPECT_EQ(shapeAt(0, 0xFFFFFFFF, 0.0005f), BrushOutcome::Nothing);  // below 0.001
    EXPECT_EQ(brush.draw(0, 0, 0, 1, 0x00FFFFFF, 1), 0);
}

TEST_F(BrushTest, NearPlaneRejectsAndFadesIn) {
    brush.init(brush_kind::Additive, 0xFFFFFFFF);
    EXPECT_EQ(shapeAt(-195.01f), BrushOutcome::NearPlane);
    EXPECT_EQ(brush.draw(0, 0, -195.01f, 1, 0xFFFFFFFF, 1), 0);  // depth order off
    depthSort = 1;
    EXPECT_EQ(brush.draw(0, 0, -195.01f, 1, 0xFFFFFFFF, 1), 1);
    EXPECT_EQ(shapeAt(-195.0f), BrushOutcome::Nothing);  // near fade 0
    ASSERT_EQ(shapeAt(-192.5f), BrushOutcome::Disc);     // half strength
    EXPECT_EQ(red(disc.colour), 127u);  // trunc(0.5 × 65025 + 0.5) × 65025 / 65025 / 255
}

TEST_F(BrushTest, AdditiveColourIsTheChannelProduct) {
    brush.init(brush_kind::Additive, 0xFFFFFFFF);
    ASSERT_EQ(shapeAt(0, 0xFF804020), BrushOutcome::Disc);
    EXPECT_EQ(red(disc.colour), 0x80u);
    EXPECT_EQ(green(disc.colour), 0x40u);
    EXPECT_EQ(blue(disc.colour), 0x20u);
    EXPECT_EQ(alpha(disc.colour), 0x01u);  // the low byte of 255 × 255
    EXPECT_EQ(disc.mode, blend::Add);
    brush.init(brush_kind::Additive, 0xFF808080);
    ASSERT_EQ(shapeAt(0, 0xFFFFFFFF), BrushOutcome::Disc);
    EXPECT_EQ(red(disc.colour), 0x80u);  // 255 × 128 / 255
}

TEST_F(BrushTest, GlobalIntensityDimsAdditiveAndSubtractiveDiscs) {
    particleIntensity = 0.25f;
    brush.init(brush_kind::Subtractive, 0xFFFFFFFF);
    ASSERT_EQ(shapeAt(0), BrushOutcome::Disc);
    EXPECT_EQ(red(disc.colour), 63u);  // k = 16256: 65025 × 16256 / 65025 / 255
    EXPECT_EQ(disc.mode, blend::Subtract);
}

TEST_F(BrushTest, FaintMultiplyDiscsFadeTowardNoChange) {
    brush.init(0x10005, 0xFF000000);  // Multiply by black
    ASSERT_EQ(shapeAt(0, 0xFFFFFFFF, 0.5f), BrushOutcome::Disc);
    // 65025 + trunc((0 − 65025) × 32513 / 65025) = 32512 → 127: half way to white.
    EXPECT_EQ(red(disc.colour), 127u);
    EXPECT_EQ(disc.mode, blend::Multiply);
}

TEST_F(BrushTest, NormalDiscsFadeIntoTheFogAndUseAlpha) {
    brush.init(brush_kind::Default, 0xFFFFFFFF);
    ASSERT_EQ(shapeAt(0), BrushOutcome::Disc);
    EXPECT_EQ(disc.colour, 0xFFFFFFFFu);
    EXPECT_EQ(disc.mode, blend::Normal);
    // Half the opacity: drawn with Alpha, alpha 128, the colour itself untouched.
    ASSERT_EQ(shapeAt(0, 0xFFFFFFFF, 0.5f), BrushOutcome::Disc);
    EXPECT_EQ(alpha(disc.colour), 128u);
    EXPECT_EQ(red(disc.colour), 255u);
    EXPECT_EQ(disc.mode, blend::Alpha);
    // Half way into the fog (curve 3000 at d = L/2 gives 0.5): the colour goes half way to
    // the background, the opacity stays.
    fadeCurve = fade::SmoothStep;
    backgroundColour = 0xFF0000FF;
    prepareProjection();
    ASSERT_EQ(shapeAt(250.0f), BrushOutcome::Disc);
    EXPECT_EQ(alpha(disc.colour), 255u);
    EXPECT_EQ(red(disc.colour), 127u);
    EXPECT_EQ(blue(disc.colour), 255u);
}

TEST_F(BrushTest, FadeDivisorKeepsDistantParticlesBright) {
    fadeCurve = fade::SmoothStep;
    brush.init(brush_kind::Additive, 0xFFFFFFFF);
    ASSERT_EQ(shapeAt(250.0f), BrushOutcome::Disc);
    EXPECT_EQ(red(disc.colour), 127u);
    brush.fadeDivisor = 0.25f;  // 0.5 / 0.25 is held at 1
    ASSERT_EQ(shapeAt(250.0f), BrushOutcome::Disc);
    EXPECT_EQ(red(disc.colour), 255u);
}

TEST_F(BrushTest, PositionAndRadiusFollowTheProjection) {
    brush.init(brush_kind::Additive, 0xFFFFFFFF);
    brush.sizeFactor = 0.01f;
    ASSERT_EQ(brush.shape(30, -10, -150, 2.0f, 0xFFFFFFFF, 1, disc), BrushOutcome::Disc);
    EXPECT_EQ(disc.x, 100 + 120);  // scale 4 at z = −150
    EXPECT_EQ(disc.y, 50 - 40);
    EXPECT_FLOAT_EQ(disc.radius, 0.01f * 4.0f * 2.0f * 100.0f);
    brush.sizeFactor = 0.001f;
    ASSERT_EQ(shapeAt(0), BrushOutcome::Disc);
    EXPECT_EQ(disc.radius, 0.5f);  // 0.1 raised to the minimum
}

TEST_F(BrushTest, ChainDrawsBothDiscsInOrder) {
    testing_support::TestFrame frame(40, 30, 0xFF000000);
    viewScale = 1.0f;  // the frame's view set it from its width
    brushPool.select(0);
    currentBrush->init(brush_kind::Additive, 0xFFC0C0C0);
    currentBrush->sizeFactor = 0.05f;  // radius 5
    currentBrush->next = 1;
    brushPool.select(1);
    currentBrush->init(brush_kind::Subtractive, 0xFF464646);
    currentBrush->sizeFactor = 0.02f;  // radius 2
    particleCache.cacheCount = 0;
    // One cached particle at the centre drawn through the chain 0 → 1.
    systemPool.select(0);
    currentSystem->boxHalfSize = {0, 0, 0};
    currentSystem->createParticles(1, 0, 0);
    updateParticleCache(0);
    drawParticles();
    // Add first, then subtract: C0 − 46 = 7A at the centre; the other order would leave C0.
    const Pixel centre = frame.inView(viewHalfWidth, viewHalfHeight);
    EXPECT_EQ(centre & 0xFFFFFF, 0x7A7A7Au);
    // Between the two radii only the additive disc shows.
    EXPECT_EQ(frame.inView(viewHalfWidth + 4, viewHalfHeight) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_TRUE(frame.guardsIntact());
}
