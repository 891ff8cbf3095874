// frame_block.h — the pixel block behind a frame surface that a backend keeps itself.
//
// Zeroed (a window shows black until the first frame) and aligned to a cache line, as
// the raster's vector loops like it. Used by the desktop, hack and browser backends;
// Windows draws in its DIB section instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::common {

// width × height pixels, or null when there is no memory for them.
inline std::uint32_t* allocateFrameBlock(int width, int height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    auto* block = static_cast<std::uint32_t*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
    if (block != nullptr) std::memset(block, 0, bytes);
    return block;
}

inline void freeFrameBlock(std::uint32_t* block) { std::free(block); }

}  // namespace platform::common
