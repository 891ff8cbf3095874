// camera_test.cpp — camera set-up, the orbit and spin rotations and the frame transform.
#include <gtest/gtest.h>

#include <cmath>

#include "particles/scene_reset.h"
#include "space/camera.h"

namespace {
// A full turn divided by 1500, in radians: 6.2831853 / 1500 = 0.00418879.
constexpr float kTurn = 0.00418879f;

// A tolerance of 0 demands exact equality, which suits values that pass through no rounding.
void expectVec(Vec3 v, float x, float y, float z, float tolerance) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}
}  // namespace

TEST(Camera, OrbitStepsWithoutAngleGiveIdentity) {
    Camera c;
    c.setOrbitSteps(0, 1, 0);
    expectVec(c.orbitMatrix[0], 1, 0, 0, 0);
    expectVec(c.orbitMatrix[2], 0, 0, 1, 0);
    EXPECT_EQ(c.rotated, 0);
}

TEST(Camera, OrbitAngleBuildsTheTurnAboutY) {
    Camera c;
    c.setOrbitSteps(0, 1, 0);
    // The matrix is built as soon as the angle is set, from the steps given before it, without
    // waiting for a rotation pass. Row 0 becomes (cos, 0, -sin) and row 2 (sin, 0, cos).
    c.setOrbitAngle(kTurn);
    EXPECT_FLOAT_EQ(c.orbitMatrix[0].x, 0.99999124f);
    EXPECT_EQ(c.orbitMatrix[0].y, 0.0f);
    EXPECT_NEAR(c.orbitMatrix[0].z, -0.00418878f, 5e-9f);  // sin of the float angle
    expectVec(c.orbitMatrix[1], 0, 1, 0, 0);
    EXPECT_NEAR(c.orbitMatrix[2].x, 0.00418878f, 5e-9f);
    EXPECT_EQ(c.rotated, 1);
    // The building pass left the camera's own axes and spin alone.
    expectVec(c.axes[0], 1, 0, 0, 0);
    EXPECT_EQ(c.spinCos, 1.0f);
    EXPECT_EQ(c.orbitSteps[1], 1);
}

TEST(Camera, OrbitTurnsOnceIn1500Steps) {
    Camera c;
    c.setOrbitSteps(0, 1, 0);
    c.setOrbitAngle(kTurn);
    c.rotationPass();
    EXPECT_NEAR(c.axes[0].z, -std::sin(kTurn), 1e-6);
    // With the pass above this makes 375 passes, a quarter of 1500, which carries axis 0 from +x
    // to -z. The wide tolerance leaves room for rounding that builds up over repeated float
    // products.
    for (int i = 1; i < 375; ++i) c.rotationPass();
    expectVec(c.axes[0], 0, 0, -1, 2e-3f);  // a quarter turn
    for (int i = 375; i < 1500; ++i) c.rotationPass();
    expectVec(c.axes[0], 1, 0, 0, 2e-3f);
    expectVec(c.axes[2], 0, 0, 1, 2e-3f);
}

TEST(Camera, ZeroOrbitAngleFreezesATurningCamera) {
    Camera c;
    c.setOrbitSteps(0, 1, 0);
    c.setOrbitAngle(kTurn);
    for (int i = 0; i < 10; ++i) c.rotationPass();
    // Angle zero puts the identity back in the orbit matrix but does not undo the ten turns
    // already made. The next pass must then leave the axes exactly as they are, so the comparison
    // below allows no tolerance.
    c.setOrbitAngle(0.0f);
    expectVec(c.orbitMatrix[0], 1, 0, 0, 0);
    const Vec3 before = c.axes[0];
    c.rotationPass();
    EXPECT_TRUE(c.axes[0] == before);
}

TEST(Camera, SpinScalesTheSineByTheStepCount) {
    Camera c;
    c.setSpinAngle(0.1f);
    // The count multiplies the sine only; the cosine stays that of a single step. Axis 0 becomes
    // about (0.9950, 0.1997, 0), whereas a true turn by 0.2 would give (0.9801, 0.1987, 0).
    c.setSpinSteps(0, 0, 2);
    c.rotationPass();
    // About axis 2: R0' = R0·c + R1·(2s).
    EXPECT_FLOAT_EQ(c.axes[0].x, static_cast<float>(std::cos(0.1)));
    EXPECT_FLOAT_EQ(c.axes[0].y, 2.0f * static_cast<float>(std::sin(0.1)));
    EXPECT_EQ(c.rotated, 1);
    // Without a turn the frame keeps identity and `rotated` 0.
    Camera still;
    still.rotationPass();
    EXPECT_EQ(still.rotated, 0);
}

TEST(Camera, OffsetFlagFollowsTheOffset) {
    Camera c;
    c.setOffset(0, 0, 1);
    EXPECT_EQ(c.hasOffset, 1);
    c.setOffset(0, 0, 0);
    EXPECT_EQ(c.hasOffset, 0);
}

TEST(Camera, SetAxesNormalisesButKeepsAZeroRow) {
    Camera c;
    // The first row has length 5, giving (0.6, 0, 0.8). The second has length 0 and must stay
    // zero, since dividing by its length would yield NaN.
    c.setAxes({3, 0, 4}, {0, 0, 0}, {0, 2, 0});
    expectVec(c.axes[0], 0.6f, 0, 0.8f, 1e-7f);
    expectVec(c.axes[1], 0, 0, 0, 0);
    expectVec(c.axes[2], 0, 1, 0, 0);
}

TEST(Camera, FrameToWorldAppliesOffsetThenAxesThenPosition) {
    Camera c;
    c.setAxes({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});  // a quarter turn about z
    c.setPosition(10, 20, 30);
    // The offset is added in the camera's own frame, before the turn. Added after it, the same
    // point would land at (9, 21, 33) instead of (8, 22, 33).
    c.setOffset(1, 0, 0);
    c.worldPass();
    const Vec3 w = c.frameToWorld({1, 2, 3});
    // q = (2, 2, 3): 2·R0 + 2·R1 + 3·R2 = (−2, 2, 3), then + position.
    expectVec(w, 8, 22, 33, 0);
}

TEST_F(SceneTest, UpdateCamerasTurnsEveryCameraAndSetsWorldFields) {
    cameraPool.select(1);
    currentCamera->setOrbitSteps(0, 1, 0);
    currentCamera->setOrbitAngle(kTurn);
    // Selecting camera 4 makes the check on the index below meaningful, because the update has to
    // move the selection back to 1 itself.
    cameraPool.select(4);
    currentCamera->setPosition(5, 6, 7);
    updateCameras();
    EXPECT_EQ(currentCameraIndex, 1);  // the pass ends on the first camera
    EXPECT_NEAR(currentCamera->worldAxes[0].z, -std::sin(kTurn), 1e-6);
    // Camera 4 has to be selected again before its fields can be read through currentCamera. It
    // was given no orbit, so its flag stays 0 although camera 1 turned in the same update.
    cameraPool.select(4);
    expectVec(currentCamera->worldPosition, 5, 6, 7, 0);
    EXPECT_EQ(currentCamera->rotated, 0);
}
