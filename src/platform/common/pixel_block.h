// pixel_block.h — the pixel memory of a frame surface, for the backends that keep their own
// (everything but Windows, whose DIB section owns its bits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace platform::common {

constexpr int maxSurfaceSide = 65535;
constexpr std::align_val_t pixelAlignment{64};

// A zeroed block of width × height pixels on a 64-byte boundary (aligned new: the Windows C
// runtime has no aligned_alloc); nullptr for a size out of range or when memory runs out.
inline std::uint32_t* allocatePixels(int width, int height) {
    if (width <= 0 || height <= 0 || width > maxSurfaceSide || height > maxSurfaceSide) return nullptr;
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    void* block = ::operator new((bytes + 63) / 64 * 64, pixelAlignment, std::nothrow);
    if (block != nullptr) std::memset(block, 0, bytes);
    return static_cast<std::uint32_t*>(block);
}

inline void freePixels(std::uint32_t* pixels) {
    if (pixels != nullptr) ::operator delete(pixels, pixelAlignment);
}

}  // namespace platform::common
