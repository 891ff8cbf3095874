// aligned_memory.cpp — aligned blocks with the heap address stored just below them.
#include "shell/aligned_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/errors.h"

void* alignedAlloc(std::size_t size, std::size_t alignment, int fill) {
    const std::size_t word = sizeof(void*);
    // Guard the arithmetic: a size near the top of the address space would wrap around.
    if (size > SIZE_MAX - alignment - word) {
        reportOutOfMemory();
        return nullptr;
    }
    void* raw = std::malloc(size + alignment + word);
    if (!raw) {
        reportOutOfMemory();
        return nullptr;
    }
    const std::uintptr_t r = reinterpret_cast<std::uintptr_t>(raw);
    // The next multiple of the alignment strictly above r + word: the word below it and
    // the whole block stay inside the allocation.
    const std::uintptr_t p = ((r + word) / alignment + 1) * alignment;
    void** below = reinterpret_cast<void**>(p - word);
    *below = raw;
    void* block = reinterpret_cast<void*>(p);
    if (fill == 255)
        std::memset(block, 0xFF, size);
    else if (fill != 0)
        std::memset(block, 0, size);
    return block;
}

void* alignedAlloc16(std::size_t size, int fill) { return alignedAlloc(size, 16, fill); }

void alignedFree(void* block) {
    if (!block) return;
    void* raw = *reinterpret_cast<void**>(reinterpret_cast<std::uintptr_t>(block) - sizeof(void*));
    std::free(raw);
}

int ensureBlock(void*& block, std::size_t& capacity, std::size_t size, int fill) {
    if (block && capacity >= size) return capacity == size ? 0 : 1;
    alignedFree(block);
    block = alignedAlloc(size, 16, fill);
    capacity = block ? size : 0;
    return 1;
}
