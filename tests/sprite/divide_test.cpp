// The brush's division by a constant equals the built-in one everywhere, the edges of its
// 32-bit path and the 64-bit extremes included.
#include "sprite/divide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

namespace {

template <std::uint32_t D>
void expectBuiltIn(std::int64_t n) {
    EXPECT_EQ(divideTowardZero<D>(n), n / static_cast<std::int64_t>(D)) << n << " / " << D;
}

TEST(DivideTowardZero, EqualsTheBuiltInDivision) {
    constexpr std::int64_t limit32 = 0xFFFFFFFFll;
    const std::int64_t edges[] = {0, 1, -1, 254, 255, 256, -254, -255, -256, 65024, 65025, 65026,
                                  -65025, 65025ll * 65025, -65025ll * 65025, limit32, -limit32,
                                  limit32 + 1, -limit32 - 1, std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min()};
    for (const std::int64_t n : edges) {
        expectBuiltIn<255>(n);
        expectBuiltIn<65025>(n);
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const auto n = static_cast<std::int64_t>(random()) >> (random() % 40);
        expectBuiltIn<255>(n);
        expectBuiltIn<65025>(n);
    }
}

}  // namespace
