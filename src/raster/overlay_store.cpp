// overlay_store.cpp — the stack of saved overlay backgrounds.
#include "raster/overlay_store.h"

#include <algorithm>
#include <cstring>

#include "frame/view.h"
#include "raster/blocks.h"
#include "shell/aligned_memory.h"
#include "shell/frame_buffer.h"

namespace {

struct SavedRect {
    int left, top, right, bottom;
    // Stays right when the block moves, where a pointer would be left dangling.
    std::size_t offset;  // bytes into the store
};

SavedRect entries[overlayStoreEntries];
int entryCount = 0;
std::size_t fillLevel = 0;
void* store = nullptr;
std::size_t storeCapacity = 0;

}  // namespace

// Forgets the entries but keeps the block, so later saves reuse its capacity.
void resetOverlayStore() {
    entryCount = 0;
    fillLevel = 0;
}

void releaseOverlayStore() {
    alignedFree(store);
    store = nullptr;
    storeCapacity = 0;
    resetOverlayStore();
}

void saveOverlayBackground(int left, int top, int right, int bottom) {
    if (entryCount >= overlayStoreEntries) return;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, viewMaxX);
    bottom = std::min(bottom, viewMaxY);
    if (left > right || top > bottom) return;
    // Both edges are inclusive: columns 10 to 19 and rows 0 to 4 take 10 × 5 × 4 = 200 bytes.
    const std::size_t bytes = static_cast<std::size_t>(right - left + 1) * (bottom - top + 1) * 4;
    const std::size_t offset = fillLevel;
    if (!store || offset + bytes > storeCapacity) {
        // One step beyond the need spares the next saves a reallocation: a first save of 200 bytes
        // allocates 655560.
        const std::size_t capacity = std::max(offset + bytes + overlayStoreStep, overlayStoreStep);
        void* grown = alignedAlloc16(capacity, 0);
        // On failure the old block, fill level and entries are untouched; this rectangle is simply
        // not recorded.
        if (!grown) return;
        if (store) std::memcpy(grown, store, fillLevel);
        alignedFree(store);
        store = grown;
        storeCapacity = capacity;
    }
    fillLevel = offset + bytes;
    saveView(reinterpret_cast<Pixel*>(static_cast<char*>(store) + offset), left, top, right, bottom);
    entries[entryCount++] = SavedRect{left, top, right, bottom, offset};
}

int restoreOverlayBackgrounds(int all) {
    if (entryCount == 0) return 0;
    // Where rectangles overlap, the later one saved pixels already painted by the earlier overlay,
    // so the oldest must be written last to bring back the scene.
    do {
        // The popped slot stays readable, since only another save overwrites it.
        const SavedRect& e = entries[--entryCount];
        keepPresentedPicture(e.left, e.top, e.right, e.bottom);  // the window keeps the overlay
        blitPixels(e.left, e.top, e.right, e.bottom,
                   reinterpret_cast<const Pixel*>(static_cast<char*>(store) + e.offset), blend::Normal);
    } while (all && entryCount > 0);
    // No entry refers to the store any more, so the next save may start at byte 0.
    if (all) fillLevel = 0;
    return 1;
}

int overlayEntryCount() { return entryCount; }
std::size_t overlayFillLevel() { return fillLevel; }
