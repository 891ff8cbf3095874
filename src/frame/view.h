// view.h — the frame buffer and the view rectangle every drawing routine works in.
//
// The frame buffer is one 32-bit picture without row padding, bottom-up (memory row 0 is
// the bottom row, as a Windows DIB section) or, where a backend lets the core draw straight
// into a window's own top-down image, top-down. Drawing never addresses it directly: it
// goes through the view, a
// rectangle of the buffer described by the values below and by `viewRows`, a table of
// row addresses with row 0 at the top of the view. Half resolution swaps all of these
// values for those of a smaller buffer while a frame is drawn.
#pragma once

#include <cstdint>
#include <vector>

using Pixel = std::uint32_t;  // 0xAARRGGBB; in memory blue, green, red, alpha

// --- frame buffer -------------------------------------------------------------------
extern int bufferWidth, bufferHeight;   // size of the current buffer in pixels
extern Pixel* bufferBase;               // memory row 0, column 0
extern int bufferTopDown;               // 1: memory row 0 is the top row; 0: the bottom row
extern Pixel borderColour;              // painted outside the view
extern Pixel backgroundColour;          // clearing, trails and depth fog
extern int fullPresentPending;          // next present copies the whole buffer

// --- view (picture coordinates, edges inclusive) ------------------------------------
extern int viewLeft, viewTop, viewRight, viewBottom;  // -1 at start: the whole buffer
extern int viewWidth, viewHeight, viewMaxX, viewMaxY;
extern int viewHalfWidth, viewHalfHeight, viewPixelCount;
extern int viewFullWidth, viewFullHeight;             // flags: view spans the buffer
extern int viewRowStride;                              // bytes to the next row below: ∓4 × bufferWidth
extern std::vector<Pixel*> viewRows;                   // one entry per view row, sized to the buffer
extern Pixel* viewFirstPixel;                          // lowest address inside the view
extern Pixel* viewLastPixel;                           // highest address inside the view
extern float viewScale;                                // viewWidth / 750
extern void (*onViewChanged)();                        // optional hook after a view change
extern int viewNotify;                                 // next setView calls onViewChanged

void resetViewState();                                 // start values, for tests

// Applies a new view: four edges in any order (x1 = -1 for the whole buffer), clipped to
// the buffer; alignTo8 rounds the edges to multiples of 8.
void setView(int x1, int y1, int x2, int y2, bool alignTo8);

// Clips a block (view coordinates, inclusive) to the view in place and advances the
// block's pixel pointer to its first visible pixel. Nothing is visible when x0 > x1 or
// y0 > y1 afterwards.
struct ClipResult { int sourceStride, visibleWidth, visibleHeight; };
ClipResult clipToView(int& x0, int& y0, int& x1, int& y1, const Pixel*& pixels);
