// divide.h — division by a constant that stays a multiply on every target.
#pragma once

#include <cstdint>

// n / D, truncated toward zero exactly as the built-in division. The brush divides channel
// products, and differences of two, times a factor: magnitudes that fit 32 bits, and an
// unsigned 32-bit division by a constant becomes a multiply on every target. A 64-bit one
// does not on WebAssembly, which has no 64-bit multiply-high: there it stays a real
// division, six of them for every disc. Larger magnitudes keep the 64-bit division.
template <std::uint32_t D>
constexpr std::int64_t divideTowardZero(std::int64_t n) {
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (magnitude > 0xFFFFFFFFu) return n / D;
    const auto quotient = static_cast<std::int64_t>(static_cast<std::uint32_t>(magnitude) / D);
    return n < 0 ? -quotient : quotient;
}
