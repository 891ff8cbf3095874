// wanderers_test.cpp — wanderer creation, glides and the push field.
#include <gtest/gtest.h>

#include <cmath>

#include "particles/scene_reset.h"

namespace {
class WandererTest : public SceneTest {
protected:
    // One wanderer at the origin pushing along +x with strength 1000 and radius 10.
    Wanderer& single() {
        setWanderTimes(1, 0, 1, 0, 1, 0, 1, 0);
        setWanderRanges(0, 0, 0, 0, 0, 0, 1000, 0, 10, 0);
        createWanderers(1);
        Wanderer& w = wandererSet.wanderers[0];
        w.position = {0, 0, 0};
        w.direction = {1, 0, 0};
        w.strength = 1000;
        w.radius = 10;
        return w;
    }
};
}  // namespace

TEST_F(WandererTest, FieldFallsSmoothlyFromCentreToRadius) {
    single();
    EXPECT_TRUE(wandererField({0, 0, 0}) == (Vec3{1000, 0, 0}));
    EXPECT_TRUE(wandererField({0, 5, 0}) == (Vec3{500, 0, 0}));  // u = 0.5
    EXPECT_TRUE(wandererField({10, 0, 0}) == (Vec3{0, 0, 0}));   // at the radius
    EXPECT_TRUE(wandererField({0, 0, 11}) == (Vec3{0, 0, 0}));
}

TEST_F(WandererTest, WanderersWithoutRadiusPushNothing) {
    Wanderer& w = single();
    w.radius = 0;
    const Vec3 f = wandererField({0, 0, 0});
    EXPECT_TRUE(f == (Vec3{0, 0, 0}));  // not NaN from 0 / 0
    w.radius = -5;
    EXPECT_TRUE(wandererField({0, 0, 0}) == (Vec3{0, 0, 0}));
}

TEST_F(WandererTest, NoWanderersNoField) {
    createWanderers(0);
    updateWanderers();
    EXPECT_TRUE(wandererField({1, 2, 3}) == (Vec3{0, 0, 0}));
}

TEST_F(WandererTest, CreationDrawsEightNumbersEach) {
    setWanderTimes(150, 50, 200, 50, 100, 25, 150, 50);
    setWanderRanges(0, 0, 0, 275, 225, 275, 200000, 100000, 150, 125);
    seedRandom(21);
    createWanderers(15);
    EXPECT_EQ(drawsSince(21, 1000), 120);
    for (int i = 0; i < 15; ++i) {
        const Wanderer& w = wandererSet.wanderers[i];
        EXPECT_NEAR(length(w.directionTo), 1.0f, 1e-6f);
        EXPECT_TRUE(std::fabs(w.positionTo.x) <= 275 && std::fabs(w.positionTo.y) <= 225);
        EXPECT_TRUE(w.strengthTo >= 100000 && w.strengthTo <= 300000);
        EXPECT_TRUE(w.radiusTo >= 25 && w.radiusTo <= 275);
        EXPECT_EQ(w.directionTimer, 0);
    }
    // Zero half-widths take the centre without a draw: 3 + 3 per wanderer.
    setWanderRanges(0, 0, 0, 275, 225, 275, 5, 0, 7, 0);
    seedRandom(21);
    createWanderers(4);
    EXPECT_EQ(drawsSince(21, 1000), 24);
    EXPECT_EQ(wandererSet.wanderers[3].strengthTo, 5.0f);
}

TEST_F(WandererTest, FirstUpdateStartsFromTheCreatedTargets) {
    setWanderTimes(150, 50, 200, 50, 100, 25, 150, 50);
    setWanderRanges(0, 0, 0, 275, 225, 275, 200000, 100000, 150, 125);
    createWanderers(2);
    const Wanderer created = wandererSet.wanderers[1];
    updateWanderers();
    const Wanderer& w = wandererSet.wanderers[1];
    EXPECT_TRUE(w.position == created.positionTo);
    EXPECT_TRUE(w.direction == created.directionTo);
    EXPECT_EQ(w.strength, created.strengthTo);
    EXPECT_EQ(w.radius, created.radiusTo);
    EXPECT_TRUE(w.positionFrom == created.positionTo);
    // Timers count from their glide length down by one per update.
    EXPECT_EQ(w.directionTimer, w.directionDuration - 1);
    EXPECT_TRUE(w.directionDuration >= 101 && w.directionDuration <= 200);
    EXPECT_TRUE(w.positionDuration >= 151 && w.positionDuration <= 250);
    EXPECT_TRUE(w.strengthDuration >= 76 && w.strengthDuration <= 125);
    // The next update moves the position a little toward its new target.
    updateWanderers();
    const float s = [&] {
        const float t = static_cast<float>(w.positionTimer + 1) / static_cast<float>(w.positionDuration);
        return (3.0f - 2.0f * t) * t * t;
    }();
    EXPECT_EQ(w.position.x, (w.positionFrom.x - w.positionTo.x) * s + w.positionTo.x);
    EXPECT_NEAR(length(w.direction), 1.0f, 1e-6f);
}

TEST_F(WandererTest, GlideOfOneStepJumps) {
    setWanderTimes(1, 0, 1, 0, 1, 0, 1, 0);
    setWanderRanges(0, 0, 0, 100, 100, 100, 1000, 500, 50, 10);
    createWanderers(1);
    const Wanderer& w = wandererSet.wanderers[0];
    updateWanderers();  // starts and finishes the first glide
    EXPECT_EQ(w.positionTimer, 0);
    const Vec3 target = w.positionTo;
    updateWanderers();  // a new glide starts at once from the reached target
    EXPECT_TRUE(w.position == target);
    EXPECT_FALSE(w.positionTo == target);
    EXPECT_EQ(w.strength, w.strengthFrom);
}
