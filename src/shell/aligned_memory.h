// aligned_memory.h — the allocator behind every large block of the show.
//
// Blocks are aligned to a power of two (the show always asks for 16). The pointer-sized
// word just below a block holds the address of the underlying heap allocation, which is
// size + alignment + one pointer, so the word and the block both stay inside it.
// A failed allocation reports out of memory (errors.h: by default "Out of memory" through
// the runtime-error report, which asks the window to close) and yields nullptr.
#pragma once

#include <cstddef>

// fill: 0 leaves the bytes as they come, 255 sets every byte to 0xFF, anything else zeroes.
void* alignedAlloc(std::size_t size, std::size_t alignment, int fill);
void* alignedAlloc16(std::size_t size, int fill);
void alignedFree(void* block);  // nullptr does nothing

// Keeps one reusable block. Returns 0 when the existing block's capacity equals `size`
// exactly, 1 when the contents can no longer be relied on (a larger block was kept, or a
// new one was made).
int ensureBlock(void*& block, std::size_t& capacity, std::size_t size, int fill);
