// The aligned allocator and the reusable block.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/aligned_memory.h"

namespace {

TEST(AlignedMemory, BlockIsAlignedWithItsHeapAddressBelow) {
    for (std::size_t alignment : {16u, 32u, 64u}) {
        auto* p = static_cast<unsigned char*>(alignedAlloc(100, alignment, 0));
        ASSERT_NE(p, nullptr);
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        EXPECT_EQ(address % alignment, 0u);
        const auto raw = reinterpret_cast<std::uintptr_t>(*reinterpret_cast<void**>(p - sizeof(void*)));
        // The heap block starts below the stored word and covers the whole block.
        EXPECT_LE(raw, address - sizeof(void*));
        EXPECT_GE(raw + 100 + alignment + sizeof(void*), address + 100);
        p[0] = 1;
        p[99] = 2;
        alignedFree(p);
    }
}

TEST(AlignedMemory, FillRule) {
    auto* zero = static_cast<unsigned char*>(alignedAlloc16(64, 1));
    auto* ones = static_cast<unsigned char*>(alignedAlloc16(64, 255));
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(zero[i], 0);
        EXPECT_EQ(ones[i], 0xFF);
    }
    alignedFree(zero);
    alignedFree(ones);
    alignedFree(nullptr);  // does nothing
}

TEST(AlignedMemory, EnsureBlockKeepsOrRenews) {
    void* block = nullptr;
    std::size_t capacity = 0;
    EXPECT_EQ(ensureBlock(block, capacity, 100, 0), 1);
    void* first = block;
    EXPECT_EQ(capacity, 100u);
    EXPECT_EQ(ensureBlock(block, capacity, 100, 0), 0);
    EXPECT_EQ(block, first);
    EXPECT_EQ(ensureBlock(block, capacity, 80, 0), 1);
    EXPECT_EQ(block, first);
    EXPECT_EQ(capacity, 100u);
    EXPECT_EQ(ensureBlock(block, capacity, 120, 0), 1);
    EXPECT_EQ(capacity, 120u);
    alignedFree(block);
}

}  // namespace
