// disc.h — anti-aliased filled discs, the shape of every particle.
//
// A disc has an integer centre in view coordinates (it may lie outside the view), a real
// radius and a blend mode; only Normal, Alpha, Add, Subtract and Multiply differ, every
// other number draws as Normal. Interior pixels get the mode's full operation, the one or
// two partly covered pixels at each row end get it scaled by their coverage (0..255).
// Each pixel of a disc is written exactly once and nothing outside the view is touched.
//
// Radii up to 0.501 draw one pixel at coverage trunc(r × 510) (0.5 is full); radii below
// 1.5 draw a plus shape with optional diagonals; larger ones are cut into row steps.
#pragma once

#include "frame/view.h"
#include "raster/blend_modes.h"

void drawDisc(int x, int y, float r, Pixel colour, BlendMode mode);

// The view rows discs drawn on this thread may touch, top .. end − 1 (within the view):
// a render job sets its band here and clears it after; by default every row. A disc is
// clipped to it exactly as to the view's edges, so drawing a disc band by band paints what
// one call paints. Each thread has its own.
void setDiscRowWindow(int top, int end);
void clearDiscRowWindow();
struct DiscRows {
    int top, end;
};
DiscRows discRowWindow();  // this thread's window, within the view

// Coverage of the four diagonal neighbours of a small disc with squared radius r2
// (0 when r2 ≤ 0.575): r = 0.76 gives 1, 1.0 gives 26, 1.2 gives 69, 1.4 gives 130.
// cornerCoverage reads the squared radii of small discs (up to 2.25) from a table made from
// cornerCoverageByFormula, which works the formula out; the two agree on every float.
int cornerCoverage(float r2);
int cornerCoverageByFormula(float r2);
