// half_resolution.h — drawing a frame at half resolution, and the kaleidoscope mirror.
//
// When `halfResolution` is on, beginHalfFrame swaps every frame-buffer and view value
// (view.h) for those of a buffer of half the width and height, so the ordinary raster
// and sprite code draws a quarter of the pixels without knowing it. endHalfFrame puts the
// full-resolution values back and either enlarges the small picture 2 × 2 into the view
// or, with `kaleidoscopeMode` set, folds it into an eightfold mirror image around the
// view's centre. Between frames the full-resolution values are always in force.
//
// Frame step contract (worker thread):
//   beginHalfFrame()  after the particle cache is filled, before the view is cleared;
//   endHalfFrame()    after all scene drawing, before the overlays and present;
//   releaseHalfResolution()  from destroyFrameBuffer, before the surface goes;
//   the image-size command clears `halfActive` and `halfPrepared` after changing the view
//   (a changed full view is also noticed here, so a missed clear cannot go stale).
//
// Every write stays inside the full view: views of odd size or position, narrow or
// portrait views and widths that are not multiples of 8 get the same mapping pixel by
// pixel; a last odd row or column without a half-resolution source keeps its pixels.
#pragma once

#include <cstddef>
#include <vector>

#include "frame/view.h"

// --- switches (set by the quality, automatic-resolution and kaleidoscope commands) ----
extern int halfResolution;    // 1: frames are drawn at half resolution
extern int kaleidoscopeMode;  // 0 off; 1..4 the corner of the small picture put at the centre

// --- per-frame state --------------------------------------------------------------------
extern int lastHalfSwitch;     // halfResolution seen at the previous frame start
extern int halfSwitchChanged;  // halfResolution changed at this frame start
extern int halfActive;         // the half-resolution values are in force
extern int halfPrepared;       // fullSaved and halfSaved are valid

// Every frame-buffer and view value of view.h that half resolution swaps.
struct ViewValueSet {
    int bufferWidth = 0, bufferHeight = 0;
    Pixel* bufferBase = nullptr;
    int bufferTopDown = 0;
    int viewLeft = -1, viewTop = -1, viewRight = -1, viewBottom = -1;
    int viewWidth = 0, viewHeight = 0, viewMaxX = 0, viewMaxY = 0;
    int viewHalfWidth = 0, viewHalfHeight = 0, viewPixelCount = 0;
    int viewFullWidth = 0, viewFullHeight = 0, viewRowStride = 0;
    std::vector<Pixel*> viewRows;  // as long as the live table: follows the buffer height
    Pixel* viewFirstPixel = nullptr;
    Pixel* viewLastPixel = nullptr;
    float viewScale = 0.0f;
};
extern ViewValueSet fullSaved;  // the values at full resolution
extern ViewValueSet halfSaved;  // the values of the half-resolution buffer

extern void* halfBuffer;         // aligned block holding the half-resolution picture
extern std::size_t halfCapacity; // its capacity in bytes
// Asks for the previous picture to be carried into the half buffer; installed by the
// process set-up (trails on and the switch just changed, or the kaleidoscope with trails).
extern int (*carryOverHook)();

void resetHalfResolutionState();  // start values; releases the half buffer

// --- frame step ---------------------------------------------------------------------------
void beginHalfFrame();         // half-resolution values in force when halfResolution is 1
void endHalfFrame();           // full values back, picture enlarged or mirrored into the view
void restoreFullView();        // fullSaved back in force if halfActive, else nothing
void releaseHalfResolution();  // frees the half buffer and forgets the prepared values

// --- value sets -----------------------------------------------------------------------------
void saveViewValues(ViewValueSet& into);         // copies the values in force
void applyViewValues(const ViewValueSet& from);  // puts a saved set in force (no hook)

// --- picture work (half_picture.cpp); writes only inside the destination view ----------------
// Each half pixel (row r from the bottom, column c from the left) becomes the 2 × 2 block
// at full rows 2r, 2r + 1 from the bottom and columns 2c, 2c + 1 from the left.
void enlargeHalfPicture(const ViewValueSet& half, const ViewValueSet& full);
// The eightfold mirror around the full view's centre; `mode` chooses the corner (1..4,
// any other non-zero value acts as 1).
void mirrorHalfPicture(const ViewValueSet& half, const ViewValueSet& full, int mode);
// Each half pixel becomes the rounded-up average of the 2 × 2 full pixels it covers.
void carryOverPicture(const ViewValueSet& full, const ViewValueSet& half);
