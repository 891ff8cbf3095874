// wanderers_test.cpp — wanderer creation, glides and the push field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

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

// The lane form against the plain one, bit for bit: the scene's wanderers after some glides
// plus odd ones (no radius, a negative or NaN radius, zero strength, odd counts), at random
// points, points on a wanderer's edge and NaN points.
TEST_F(WandererTest, LaneFieldGivesThePlainBits) {
    const auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> coordinate(-400.0f, 400.0f);
    for (const int count : {15, 1, 6, 0}) {
        setWanderTimes(50, 25, 75, 25, 30, 15, 100, 25);
        setWanderRanges(0, 0, 0, 250, 250, 250, 100, 25, 200, 50);
        createWanderers(count);
        for (int step = 0; step < 40; ++step) updateWanderers();
        if (count >= 6) {
            wandererSet.wanderers[1].radius = 0;
            wandererSet.wanderers[2].radius = -3;
            wandererSet.wanderers[3].radius = std::nanf("");
            wandererSet.wanderers[4].strength = 0;
        }
        WandererLanes lanes;
        takeWandererLanes(lanes);
        std::vector<Vec3> points;
        for (int i = 0; i < 3000; ++i) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
        for (int i = 0; i < count; ++i) {  // just inside, on and just past each edge
            const Wanderer& w = wandererSet.wanderers[i];
            for (const float k : {0.999f, 1.0f, 1.0004f, 1.001f})
                points.push_back({w.position.x + w.radius * k, w.position.y, w.position.z});
        }
        points.push_back({std::nanf(""), 0, 0});
        points.push_back({0, std::numeric_limits<float>::infinity(), 0});
        for (const Vec3& p : points) {
            const Vec3 plain = wandererField(p), laned = wandererField(lanes, p);
            ASSERT_EQ(bits(laned.x), bits(plain.x)) << count << " wanderers at " << p.x << "," << p.y << "," << p.z;
            ASSERT_EQ(bits(laned.y), bits(plain.y));
            ASSERT_EQ(bits(laned.z), bits(plain.z));
        }
    }
}
