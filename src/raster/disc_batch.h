// disc_batch.h — the discs of a frame, queued in drawing order and drawn band by band.
//
// The particle loop only decides which discs a frame has; drawDiscBatch then draws them
// on the render pool. Each band draws every disc that reaches it, in queue order, clipped
// to the band, so every pixel sees exactly the blends one drawDisc after another would
// give it. With one thread the batch is drawn inline as one band.
#pragma once

#include <vector>

#include "display/view.h"
#include "raster/blend_modes.h"

struct QueuedDisc {
    int x, y;       // centre, view coordinates
    float radius;
    Pixel colour;
    BlendMode mode;
    int top, bottom;  // the view rows it can touch, clamped to the view (top > bottom: none)
};

struct DiscBatch {
    std::vector<QueuedDisc> discs;
    // Per band: its own copy of every disc that reaches it, in order. A band then reads its
    // discs front to back, and a disc list far larger than the cache costs no misses.
    std::vector<std::vector<QueuedDisc>> bandDiscs;
    std::vector<int> bandOfRow;               // per view row: its band
};
extern DiscBatch discBatch;

void clearDiscBatch();  // an empty queue; storage is kept for the next frame
void queueDisc(int x, int y, float r, Pixel colour, BlendMode mode);
void drawDiscBatch();   // draws the queue into the view in force, then empties it
