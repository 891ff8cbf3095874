// divide.h — division by a constant that stays a multiply on every target.
#pragma once

#include <cstdint>

// n / D, truncated toward zero exactly as the built-in division. The brush divides channel
// products, and differences of two, times a factor: magnitudes that fit 32 bits, and an
// unsigned 32-bit division by a constant becomes a multiply on every target. A 64-bit one
// does not on WebAssembly, which has no 64-bit multiply-high: there it stays a real
// division, six of them for every disc. Larger magnitudes keep the 64-bit division.
// They never occur in the show, and saying so matters: without it GCC has been seen to
// place a common 32-bit branch among the cold ones and optimise it for size, which turns
// its multiply back into a hardware division (40 cycles, in every particle's brush).
template <std::uint32_t D>
constexpr std::int64_t divideTowardZero(std::int64_t n) {
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (__builtin_expect(magnitude > 0xFFFFFFFFu, 0)) return n / D;
    const auto quotient = static_cast<std::int64_t>(static_cast<std::uint32_t>(magnitude) / D);
    return n < 0 ? -quotient : quotient;
}
