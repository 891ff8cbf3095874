// projection_test.cpp — perspective, depth fade curves and the projection to the view.
#include <gtest/gtest.h>

#include "frame/view.h"
#include "particles/scene_reset.h"
#include "space/projection.h"

namespace {
// Checks how a depth turns into a scale, fade factors and a pixel position. SetUp runs the scene's
// reset first, then the drawing defaults, and last a view of scale 1 centred on 400, 300, so that
// expected pixels can be worked out by hand. The tests write the global settings directly. Those
// that change the near-fade depth or the background call prepareProjection() afterwards, because
// the near-fade switch and the fog channels are derived there.
class ProjectionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        setDrawingDefaults();
        viewScale = 1.0f;
        viewHalfWidth = 400;
        viewHalfHeight = 300;
    }
};
}  // namespace

TEST_F(ProjectionTest, SceneSettingsPlaceEyeAndNearPlane) {
    EXPECT_EQ(eyeZ, -200.0f);
    EXPECT_EQ(clampZ, -195.0f);
    EXPECT_EQ(nearZ, -195.0f);
    EXPECT_EQ(depthSort, 0);
    setPerspective(-100.0f, -150.0f);
    EXPECT_EQ(nearZ, -150.0f);
}

TEST_F(ProjectionTest, PerspectiveScale) {
    EXPECT_EQ(perspectiveScale(0.0f), 1.0f);
    // With the eye at -200 the scale is 200 / (z + 200): 200 / 500 = 0.4 here and 200 / 50 = 4 at
    // -150.
    EXPECT_FLOAT_EQ(perspectiveScale(300.0f), 0.4f);
    EXPECT_FLOAT_EQ(perspectiveScale(-150.0f), 4.0f);
    EXPECT_EQ(perspectiveScale(-195.0f), 10.0f);  // the clamp
    // Just beyond the clamp the formula takes over, 200 / 5.1 being about 39.2, so the scale jumps
    // from the fixed 10.
    EXPECT_NEAR(perspectiveScale(-194.9f), 39.2f, 0.05f);
    EXPECT_EQ(perspectiveScale(-1000.0f), 10.0f);
}

TEST_F(ProjectionTest, DepthFadeCurves) {
    // The fade runs from z = -100 to 600, which makes 250 the halfway depth. SmoothSquared there
    // is 0.3125 × 0.3125 = 0.09765625.
    struct Case {
        int curve;
        float z, expected;
    } cases[] = {
        {fade::Smooth, -100.0f, 1.0f},       {fade::Smooth, -500.0f, 1.0f},
        {fade::Smooth, 250.0f, 0.3125f},     {fade::Smooth, 600.0f, 0.0f},
        {fade::Smooth, 900.0f, 0.0f},        {fade::SmoothSquared, -100.0f, 1.0f},
        {fade::SmoothSquared, 250.0f, 0.09765625f}, {fade::SmoothSquared, 700.0f, 0.0f},
        {fade::SmoothStep, 250.0f, 0.5f},    {fade::SmoothStep, 600.0f, 0.0f},
        {7, 250.0f, 0.5f},                   {7, 601.0f, 0.0f},
        {fade::None, 5000.0f, 1.0f},         {fade::None, -5000.0f, 1.0f},
    };
    for (const Case& c : cases) {
        fadeCurve = c.curve;
        EXPECT_FLOAT_EQ(depthFade(c.z), c.expected) << "curve " << c.curve << " at z " << c.z;
    }
}

TEST_F(ProjectionTest, PointsInFrontOfTheNearPlaneAreNotDrawn) {
    EXPECT_FALSE(project(0, 0, -195.01f).drawn);
    const ProjectedPoint atNear = project(0, 0, -195.0f);
    EXPECT_TRUE(atNear.drawn);
    EXPECT_EQ(atNear.nearFade, 0.0f);
    // The near fade rises over 5 units from the plane: 2.5 / 5 = 0.5.
    EXPECT_FLOAT_EQ(project(0, 0, -192.5f).nearFade, 0.5f);
    EXPECT_EQ(project(0, 0, -190.0f).nearFade, 1.0f);
    // The flight offset moves every point before the test.
    flyOffset = 10.0f;
    EXPECT_TRUE(project(0, 0, -200.0f).drawn);
    // With the near fade switched off the factor is 1 right at the plane.
    nearFadeDepth = 0.0f;
    prepareProjection();
    // The flight offset is still 10, so -205 lands exactly on the plane at -195.
    EXPECT_EQ(project(0, 0, -205.0f).nearFade, 1.0f);
}

TEST_F(ProjectionTest, ZoomScalesDistanceFromCentreAndRadius) {
    const ProjectedPoint one = project(50, -20, 0);
    EXPECT_EQ(one.column, 450);
    EXPECT_EQ(one.row, 280);
    zoom = 4.0f;
    const ProjectedPoint four = project(50, -20, 0);
    // Zoom leaves the centre in place, so offsets are compared: 50 columns become 200.
    EXPECT_EQ(four.column - 400, 4 * (one.column - 400));
    EXPECT_EQ(four.row - 300, 4 * (one.row - 300));
    EXPECT_FLOAT_EQ(spriteRadius(0.01f, 1.0f, four.scale), 4.0f * spriteRadius(0.01f, 1.0f, one.scale));
}

TEST_F(ProjectionTest, ColumnsTruncateTowardZeroAfterTheCentreShift) {
    moveCentre = {10.0f, -5.0f};
    // A centre at 0 lets pixel values go negative, where truncation and rounding down differ.
    viewHalfWidth = 0;
    viewHalfHeight = 0;
    viewScale = 2.0f;
    // (−20 × 1 + 10) × 2 + 0.5 = −19.5 → −19 (toward zero, not down).
    const ProjectedPoint p = project(-20, 2, 0);
    EXPECT_EQ(p.column, -19);
    EXPECT_EQ(p.row, -5);  // (2 − 5) × 2 + 0.5 = −5.5 → −5
}

TEST_F(ProjectionTest, SmallSpritesAreRaisedToTheMinimumSize) {
    EXPECT_EQ(spriteRadius(0.002f, 1.0f, 1.0f), 0.5f);  // 0.2 computed
    EXPECT_FLOAT_EQ(spriteRadius(0.01f, 1.0f, 1.0f), 1.0f);
}

TEST_F(ProjectionTest, PrepareTakesTheFogFromTheBackground) {
    backgroundColour = 0xFF10FF01;
    nearFadeDepth = 5.9f;
    prepareProjection();
    // Fog channels are background bytes times 255, so they range from 0 to 65025; red 0x10 gives
    // 4080.
    EXPECT_EQ(fogRed, 16 * 255);
    EXPECT_EQ(fogGreen, 65025);
    EXPECT_EQ(fogBlue, 255);
    // The fraction is cut off, not rounded: 5.9 becomes 5.
    EXPECT_EQ(nearFadeOn, 5);
}
