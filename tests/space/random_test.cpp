// random_test.cpp — the generator formula and the four random forms.
#include <gtest/gtest.h>

#include <thread>

#include "space/random.h"

TEST(Random, SeedOneGivesTheRuntimeSequence) {
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478};
    for (int v : expected) EXPECT_EQ(randomNext(), v);
    // The state starts at 1, so a reset generator gives the same values as seed 1.
    resetRandom();
    EXPECT_EQ(randomNext(), 41);
}

TEST(Random, ResultStaysWithinFifteenBits) {
    seedRandom(0xFFFFFFFFu);
    for (int i = 0; i < 100000; ++i) {
        const int v = randomNext();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandomMax);
    }
}

TEST(Random, EachThreadHasItsOwnState) {
    seedRandom(12345);
    int otherFirst = -1;
    std::thread other([&] { otherFirst = randomNext(); });
    other.join();
    EXPECT_EQ(otherFirst, 41);  // unseeded in that thread: starts at 1
    seedRandom(12345);
    const int mine = randomNext();
    seedRandom(12345);
    EXPECT_EQ(randomNext(), mine);
}

TEST(Random, AroundWithoutSpreadDrawsNothing) {
    seedRandom(7);
    const int first = randomNext();
    seedRandom(7);
    EXPECT_EQ(randomAround(10, 0), 10);
    EXPECT_EQ(randomNext(), first);
}

TEST(Random, AroundFoldsTheMiddleOntoTheBase) {
    seedRandom(99);
    int counts[4] = {0, 0, 0, 0};
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const int v = randomAround(10, 2);
        ASSERT_GE(v, 9);
        ASSERT_LE(v, 12);
        ++counts[v - 9];
    }
    // The sum before truncation lies in −1.5..2.5; truncation toward zero folds −1..1 onto 0.
    EXPECT_NEAR(counts[1] / double(n), 0.5, 0.02);
    EXPECT_NEAR(counts[0] / double(n), 0.125, 0.02);
    EXPECT_NEAR(counts[2] / double(n), 0.25, 0.02);
    EXPECT_NEAR(counts[3] / double(n), 0.125, 0.02);
}

TEST(Random, FormsMapTheExtremeDraws) {
    // r = 0 and r = 32767 give the ends of each range (single-precision k = 1/32767).
    EXPECT_EQ(0.0f * kRandomScale, 0.0f);
    EXPECT_NEAR(32767.0f * kRandomScale, 1.0f, 1e-6f);
    EXPECT_NEAR(32767.0f * kRandomScale2 - 1.0f, 1.0f, 1e-6f);
    seedRandom(3);
    for (int i = 0; i < 10000; ++i) {
        const float v = randomRange(100.0f, 25.0f);
        ASSERT_GE(v, 75.0f);
        ASSERT_LE(v, 125.0f);
        const float s = randomSigned();
        ASSERT_GE(s, -1.0f);
        ASSERT_LE(s, 1.0f);
    }
}

TEST(Random, RangeIsComputedInTheProgramsOrder) {
    seedRandom(1);  // first draw 41
    const float expected = 100.0f - 25.0f + 41.0f * (2.0f * 25.0f) * kRandomScale;
    EXPECT_EQ(randomRange(100.0f, 25.0f), expected);
}
