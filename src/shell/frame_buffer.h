// frame_buffer.h — the off-screen picture the show draws into, and its copy to the window.
//
// The buffer is a platform surface (a DIB section on Windows) of windowWidth ×
// windowHeight pixels, no padding, bottom-up unless the surface is the window's own
// top-down image (bufferTopDown). The worker draws into it and presents once per frame;
// the user-interface thread copies from it only to repaint the window. Where the window
// shows the surface itself, the overlays' backgrounds go back only after
// keepPresentedPicture has told it which pixels change. The show makes and releases the
// buffer (show/frame_allocation.h); this file holds its surface and size, and the copies.
#pragma once

#include "platform/platform.h"

// Puts `next` in place of the buffer's surface and returns the one it replaces (0: none).
// The show's allocation (show/frame_allocation.h) makes and releases the surfaces.
platform::Surface exchangeFrameSurface(platform::Surface next);

// 7777777 as width takes the primary screen's size; otherwise the values as given.
void requestScreenSize(int width, int height);
bool frameBufferExists();     // the surface (memory device context) exists
void present();               // the view, or the whole buffer once after fillBorder
void presentRect(int x, int y, int width, int height);
// Before each frame: returns once the window wants one (platform::awaitFrameTurn). A wait
// point: a close from outside takes the worker over here.
void awaitFrameTurn();
// Before presented pixels of a view rectangle (inclusive corners) change ahead of the
// next present: the window keeps what it shows there.
void keepPresentedPicture(int left, int top, int right, int bottom);
void keepWholePresentedPicture();  // the same for the whole buffer, borders included
