// scene_reset.h — a fixture that gives every scene test fresh global records.
//
// The scene keeps its state in global records (pools, projection, palette, wanderers,
// caches, the random generator); this fixture puts all of them back to their start values
// before and after each test, and the view values too, so tests can run in any order.
#pragma once

#include <gtest/gtest.h>

#include "frame/view.h"
#include "particles/scene.h"
#include "platform/headless/headless_backend.h"
#include "space/random.h"

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::reset();
        resetViewState();
        resetSceneState();
    }
    void TearDown() override {
        resetSceneState();
        resetViewState();
    }
    // Number of random draws taken since `seed`, found by replaying the sequence (up to `limit`).
    static long drawsSince(unsigned seed, long limit) {
        const int probe[3] = {randomNext(), randomNext(), randomNext()};
        seedRandom(seed);
        int a = randomNext(), b = randomNext(), c = randomNext();
        for (long n = 0; n <= limit; ++n) {
            if (a == probe[0] && b == probe[1] && c == probe[2]) return n;
            a = b;
            b = c;
            c = randomNext();
        }
        return -1;
    }
};
