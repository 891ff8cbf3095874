// sdl_present.h — how the desktop window shows a frame. Two paths, chosen per window:
//
//   window surface  The window's own picture (SDL_GetWindowSurface). On X11 it is an image
//                   in shared memory that the X server reads when it is put on the window,
//                   as the XScreenSaver hack's. Where its layout is the frame's own (32 bits,
//                   no alpha, no row padding: the usual 24-bit visual) and its size is the
//                   frame's, the core draws straight into it and a present only puts it on
//                   the window. Otherwise the core draws into a block of its own, converted
//                   into the window's picture at each present.
//   renderer        Every other window system (Wayland: SDL would emulate the window surface
//                   with a texture anyway). The frame is copied into a streaming texture
//                   that the renderer shows; a locked texture is write-only, and the core
//                   reads its last frame back, so it cannot draw in the texture itself.
//
// GLIMMERSET_SDL_PRESENT=renderer takes the renderer path everywhere and =copy the window
// surface without drawing into it (both to measure and compare the paths); the default is
// the window surface where the video driver is X11.
//
// Everything here runs on the user-interface thread, except where a comment says otherwise.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::sdl {

// A frame surface: the pixel block the show draws into. A direct one is the window
// surface's own pixels (top-down); any other is a bottom-up block of ours.
struct FrameSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool direct = false;
};

// Sets up the window's present path. False when neither path works (the window is then of
// no use).
bool preparePresenting(SDL_Window* window, int width, int height);
// Ends the present path with the window. While the core still draws into the window's
// pixels, the window is hidden and kept until that surface is released (retireWindow).
void endPresenting();
bool presentsThroughRenderer();

// The window surface's pixels for a frame of this size that the core draws in directly, or
// null (another path, another size or layout, or one direct frame already).
std::uint32_t* claimWindowPixels(int width, int height);
// Any thread: the core no longer draws in the window's pixels.
void releaseWindowPixels();
// A window that went while the core still drew in its pixels goes now (loop side).
void destroyRetiredWindow();

// Shows the rectangle (x, y, width, height) of the frame (picture coordinates, row 0 at the
// top), and a decoded top-down picture at (x, y).
void presentFrameRect(const FrameSurface& frame, int x, int y, int width, int height);
void presentPicture(const DecodedPicture& picture, int x, int y);
// The window's picture changed size: the window surface must be fetched anew.
void windowSizeChanged();

}  // namespace platform::sdl
