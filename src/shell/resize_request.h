// resize_request.h — the size a window that changes size under the show asks for.
//
// The window procedure records it (msg::ClientResized) on any thread, the latest request
// winning; the worker takes it at its next frame boundary (show/frame_resize.h).
#pragma once

#include <cstdint>

void requestFrameResize(int width, int height);
std::uint32_t takeFrameResizeRequest();  // width | height << 16, or 0; clears the request
void resetFrameResize();                  // no request pending (tests)
