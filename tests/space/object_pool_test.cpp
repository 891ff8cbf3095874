// object_pool_test.cpp — selection, growth, passes and clearing of the object pool.
#include <gtest/gtest.h>

#include <new>

#include "particles/scene_reset.h"
#include "space/camera.h"
#include "space/object_pool.h"
#include "sprite/brush.h"

namespace {

// Exercises an indexed pool through a fixture into which the pool publishes the selected element
// and its index. Counted's factory pair tallies constructions and releases in static counters, so
// SetUp must reset them before every test, and TearDown compares them only after destroying the
// pool. Setting failNext makes the factory refuse, which stands for a failed construction. The two
// SceneTest cases at the end work on the global camera and brush pools instead.
struct Counted {
    static int made, freed;
    static bool failNext;
    int value = 0;
};
int Counted::made = 0;
int Counted::freed = 0;
bool Counted::failNext = false;

Counted* makeCounted() {
    // Refusing before the count keeps made equal to freed, which TearDown checks.
    if (Counted::failNext) return nullptr;
    ++Counted::made;
    return new Counted();
}
void freeCounted(Counted* c) {
    ++Counted::freed;
    delete c;
}

class PoolTest : public ::testing::Test {
protected:
    ObjectPool<Counted> pool;
    Counted* current = nullptr;
    int currentIndex = -1;

    void SetUp() override {
        Counted::made = Counted::freed = 0;
        Counted::failNext = false;
        pool.init(&current, &currentIndex, makeCounted, freeCounted, -1);
    }
    void TearDown() override {
        pool.destroy();
        EXPECT_EQ(Counted::made, Counted::freed);  // every element destructed exactly once
    }
};

}  // namespace

TEST_F(PoolTest, SelectingAFreshIndexCreatesIt) {
    ASSERT_EQ(pool.select(3), 1);
    EXPECT_EQ(pool.lowest, 3);
    EXPECT_EQ(pool.highest, 3);
    EXPECT_EQ(currentIndex, 3);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(pool.first(), 1);
    EXPECT_EQ(currentIndex, 3);
    // With one element the pass ends at once, and the selection wraps back to index 3.
    EXPECT_EQ(pool.next(), 0);
    EXPECT_EQ(currentIndex, 3);
}

TEST_F(PoolTest, SelectingTwiceConstructsOnce) {
    pool.select(5);
    Counted* first = current;
    first->value = 42;
    pool.select(5);
    EXPECT_EQ(current, first);
    EXPECT_EQ(Counted::made, 1);
    // create on an occupied index replaces the element.
    pool.create(5);
    EXPECT_EQ(Counted::made, 2);
    EXPECT_EQ(Counted::freed, 1);
    // The allocator may reuse the old address, so the lost 42, not the pointer, shows that the
    // element is new.
    EXPECT_EQ(current->value, 0);
}

TEST_F(PoolTest, GrowingKeepsIndicesAndAddresses) {
    Counted* addresses[3];
    // 255 is the last index that fits the first 256 slots, so 300 below forces growth.
    const int indices[3] = {2, 100, 255};
    for (int i = 0; i < 3; ++i) {
        pool.select(indices[i]);
        addresses[i] = current;
    }
    ASSERT_EQ(pool.select(300), 1);
    EXPECT_EQ(pool.capacity, 512);
    for (int i = 0; i < 3; ++i) {
        pool.select(indices[i]);
        // Callers hold plain element pointers, so growth may move the slot array but not the
        // elements.
        EXPECT_EQ(current, addresses[i]);
    }
    // Capacity grows in steps of 256: index 1024 needs 1025 slots, hence 1280, as 301 slots gave
    // 512.
    pool.select(1024);
    EXPECT_EQ(pool.capacity, 1280);
    EXPECT_EQ(pool.highest, 1024);
}

TEST_F(PoolTest, RefusedIndicesChangeNothing) {
    pool.select(4);
    EXPECT_EQ(pool.select(-1), 0);
    EXPECT_EQ(pool.select(-7), 0);
    EXPECT_EQ(currentIndex, 4);
    EXPECT_EQ(Counted::made, 1);
}

TEST_F(PoolTest, FullPassVisitsInOrderAndEndsOnTheFirst) {
    for (int i : {9, 1, 4}) pool.select(i);
    std::vector<int> seen;
    // first() has already selected the lowest element, so the body must run before next(). After 9
    // next() returns 0 and selects 1 again.
    if (pool.first()) do seen.push_back(currentIndex); while (pool.next());
    EXPECT_EQ(seen, (std::vector<int>{1, 4, 9}));
    EXPECT_EQ(currentIndex, 1);
    EXPECT_EQ(pool.currentIndex, 1);
}

TEST_F(PoolTest, ClearEmptiesAndIsSafeWhenEmpty) {
    pool.clear();
    EXPECT_EQ(pool.first(), 0);
    for (int i : {0, 7}) pool.select(i);
    pool.clear();
    EXPECT_EQ(Counted::freed, 2);
    EXPECT_EQ(pool.first(), 0);
    EXPECT_EQ(pool.lowest, kPoolEmptyLowest);
    EXPECT_EQ(pool.highest, 0);
    // Clearing resets the index range but keeps the slot array.
    EXPECT_EQ(pool.capacity, 256);
    EXPECT_EQ(current, nullptr);  // no dangling current element
}

TEST_F(PoolTest, PeekNeitherPublishesNorCreates) {
    pool.select(2);
    Counted* two = current;
    pool.select(6);
    EXPECT_EQ(pool.peek(2), two);
    // The pool's own index moves with peek, so it can differ from the published one.
    EXPECT_EQ(pool.currentIndex, 2);
    EXPECT_EQ(currentIndex, 6);  // the published index stays
    EXPECT_EQ(pool.peek(3), nullptr);
    EXPECT_EQ(Counted::made, 2);
}

TEST_F(PoolTest, FailedConstructionLeavesTheSlotEmpty) {
    pool.select(3);
    Counted::failNext = true;
    EXPECT_EQ(pool.select(8), 0);
    // The range widens only once construction has succeeded; 8 must not become the upper end.
    EXPECT_EQ(pool.highest, 3);
    EXPECT_EQ(pool.lowest, 3);
    Counted::failNext = false;
    std::vector<int> seen;
    if (pool.first()) do seen.push_back(currentIndex); while (pool.next());
    EXPECT_EQ(seen, (std::vector<int>{3}));
}

TEST_F(SceneTest, CameraPoolIndexZeroMeansNoCamera) {
    EXPECT_EQ(cameraPool.select(0), 0);
    EXPECT_TRUE(cameraPool.empty());
    EXPECT_EQ(cameraPool.select(1), 1);
    EXPECT_EQ(currentCameraIndex, 1);
}

TEST_F(SceneTest, GlobalPoolsWorkBeforeTheirSlotArraysExist) {
    destroyObjectPools();
    EXPECT_EQ(brushPool.capacity, 0);
    // Selecting with capacity 0 has to allocate the first 256 slots by itself.
    ASSERT_EQ(brushPool.select(2), 1);
    EXPECT_EQ(currentBrushIndex, 2);
    ASSERT_NE(currentBrush, nullptr);
    EXPECT_EQ(currentBrush->next, kChainEnd);
    EXPECT_EQ(brushPool.capacity, 256);
    EXPECT_EQ(cameraPool.select(0), 0);  // still reserved
}
