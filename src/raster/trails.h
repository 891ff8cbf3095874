// trails.h — fading the previous frame toward the background instead of clearing it.
//
// With trails on, each frame starts from the last one faded a little toward
// backgroundColour, so moving particles leave a tail. With an echo period P > 0 the faded
// picture is saved once and every frame of the next P starts again from that saved
// image, so the trail advances only every P + 1 frames. The settings are written by the
// commands; fadeTrails only reads them and keeps echoCountdown.
#pragma once

#include <cstddef>

#include "frame/view.h"
#include "raster/blend_modes.h"

// --- settings ---------------------------------------------------------------------------
extern int trailType;    // 0 off; 1001..1005 trail level (higher = longer trails)
extern int trailStrong;  // 0 or 1: the stronger of the two fade tables
extern int echoPeriod;   // 0: fade every frame's picture; P > 0: reuse a saved image P frames

// --- echo state ----------------------------------------------------------------------------
extern int echoCountdown;               // frames left before the saved image is renewed
extern Pixel* echoBuffer;               // aligned block, exactly viewPixelCount pixels
extern std::size_t echoBufferCapacity;  // its size in bytes, 0 without a block

// The fill a trail level fades with: Alpha (with the fade amount as the colour's alpha),
// Average or OneQuarter toward `background`. `faded` is false for levels without a fade.
struct TrailFill {
    bool faded;
    BlendMode mode;
    Pixel colour;
};
TrailFill trailFill(int type, int strong, Pixel background);

void fadeTrails();         // once per frame, after clearFrame
void releaseEchoBuffer();  // frees the echo block (the frame buffer is going away)
void resetTrailState();    // start values: trails off, no echo block
