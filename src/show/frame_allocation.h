// frame_allocation.h — making and releasing the frame buffer (shell/frame_buffer.h) with
// the blocks whose size follows it: the trail echo and the half-resolution picture.
#pragma once

bool createFrameBuffer();     // fills the buffer with backgroundColour, reapplies the view
void destroyFrameBuffer();    // releases the companions first, then the surface
