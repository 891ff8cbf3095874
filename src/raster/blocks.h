// blocks.h — rectangles on the view: pictures, fills, saving and restoring, the frame clear.
//
// Rectangles are inclusive corners in view coordinates (x right from the view's left
// edge, y down from its top row) and are clipped to the view; anything outside draws
// nothing. Each call chooses its per-mode routine once (numbers outside 1..9 act as
// Normal); the routines then run four pixels per step with the exact arithmetic of
// pixel_ops.h. Everything here runs on the worker thread, except that the band routines
// and the frame clear's bands also run on the render pool's threads, one band each.
#pragma once


#include "frame/view.h"
#include "raster/blend_modes.h"

// --- per-mode row routines (dstStride in bytes, signed: view rows run upward) --------------
void blendRows(BlendMode mode, Pixel* dst, const Pixel* src, int srcStride, int width, int height, int dstStride);
void fillRows(BlendMode mode, Pixel* dst, Pixel colour, int width, int height, int dstStride);
void fillColumn(BlendMode mode, Pixel* dst, Pixel colour, int height, int dstStride);  // one pixel per row

// --- rectangles ------------------------------------------------------------------------
// Draws a packed (x2 − x1 + 1) × (y2 − y1 + 1) picture, rows top to bottom, with its top-left
// pixel at (x1, y1); Alpha uses each source pixel's own alpha.
void blitPixels(int x1, int y1, int x2, int y2, const Pixel* pixels, BlendMode mode);
// Fills the rectangle with one colour; Alpha uses the colour's own alpha.
void fillRect(int x1, int y1, int x2, int y2, Pixel colour, BlendMode mode);

// --- whole-view copies -----------------------------------------------------------------------
// x1 = −1: copies the whole view into `buffer` (viewPixelCount pixels, rows in memory order,
// bottom row first). Otherwise copies the rectangle packed, rows top to bottom; pixels of it
// that lie outside the view are not read and leave their place in `buffer` untouched.
void saveView(Pixel* buffer, int x1 = -1, int y1 = 0, int x2 = 0, int y2 = 0);
void restoreView(const Pixel* buffer);  // the whole view saved by saveView(buffer, −1)

// --- one band of the view (rows band.top .. band.end − 1), for the render pool --------------
// The same work as the whole-view forms, limited to the band's rows; the packed buffer has
// the whole view's layout.
struct RowBand;
void fillViewBand(RowBand band, BlendMode mode, Pixel colour);
void saveViewBand(Pixel* buffer, RowBand band);
void restoreViewBand(const Pixel* buffer, RowBand band);

// --- the frame clear ------------------------------------------------------------------------
// Asked before every clear; returning 0 keeps the previous frame (trails, ghost mode).
extern int (*preClearHook)();
void clearFrame();       // the view to backgroundColour, unless preClearHook says no
void resetBlockState();  // start values: no preClearHook
