// disc_batch.h — the discs of a frame, queued in drawing order and drawn band by band.
//
// The particle loop only decides which discs a frame has; drawDiscBatch then draws them
// on the render pool. Each band draws every disc that reaches it, in queue order, clipped
// to the band, so every pixel sees exactly the blends one drawDisc after another would
// give it. With one thread the batch is drawn inline as one band.
#pragma once

#include <vector>

#include "frame/view.h"
#include "raster/blend_modes.h"

struct QueuedDisc {
    int x, y;       // centre, view coordinates
    float radius;
    Pixel colour;
    BlendMode mode;
};

// The queue is cut into parts in drawing order, so that several threads can fill it at
// once, one part each: part 0's discs are drawn first, then part 1's, and so on. Each part
// sorts its discs into the bands the batch will be drawn in as they come.
struct DiscPart {
    // Per band: its own copy of every disc of this part that reaches it, in order. A band
    // then reads its discs front to back, and a disc list far larger than the cache costs
    // no misses.
    std::vector<std::vector<QueuedDisc>> bandDiscs;
};

struct DiscBatch {
    std::vector<DiscPart> parts;  // storage is kept; only the first partCount are in use
    int partCount = 0;
    int bandCount = 0;         // the bands the parts are sorted into
    std::vector<int> bandOfRow;  // per view row: its band
};
extern DiscBatch discBatch;

// An empty queue of one part, cut into the bands of the view in force (which must not
// change until the batch is drawn); storage is kept for the next frame.
void clearDiscBatch();
void queueDisc(int x, int y, float r, Pixel colour, BlendMode mode);  // into part 0
// An empty queue of `parts` parts, each filled by queueDiscIn from one thread at a time.
void beginDiscParts(int parts);
void queueDiscIn(int part, int x, int y, float r, Pixel colour, BlendMode mode);
void dropDiscParts(int from);  // the parts from `from` on are not drawn
// Draws the queue into the view in force, then empties it: queue again after a clear.
void drawDiscBatch();
