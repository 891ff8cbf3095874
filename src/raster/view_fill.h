// view_fill.h — filling pixel runs, and the border round the view.
#pragma once

#include <cstdint>

#include "frame/view.h"

// Paints everything outside the view with borderColour; sets fullPresentPending when
// anything was painted.
void fillBorder();

// Fills `count` pixels from `p` with `colour`, four pixels per step.
void fillPixels(Pixel* p, Pixel colour, std::int64_t count);
