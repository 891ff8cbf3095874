// overlay_store.h — what the overlays painted over, kept so the frame buffer can be put
// back after each present.
//
// Overlays (panels, messages, the close button) are drawn after the scene and before the
// present; they save the pixels they cover here first. After the present the frame loop
// restores everything, newest first, so the next frame's trails and carry-over build on
// the picture without overlays. Entries refer to their pixels by offset, so growing the
// store never invalidates them.
#pragma once

#include <cstddef>

constexpr int overlayStoreEntries = 256;
constexpr std::size_t overlayStoreStep = 655360;  // bytes at start-up, and per growth

void resetOverlayStore();
void releaseOverlayStore();
// Saves the view pixels of the rectangle (view coordinates, inclusive, clipped to the
// view). Skipped when 256 entries are held or the rectangle is empty.
void saveOverlayBackground(int left, int top, int right, int bottom);
// Puts saved rectangles back (all of them, newest first, or only the newest). Returns 0
// when the store was empty.
int restoreOverlayBackgrounds(int all);
int overlayEntryCount();
std::size_t overlayFillLevel();
