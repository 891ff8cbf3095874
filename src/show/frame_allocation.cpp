// frame_allocation.cpp — making and releasing the frame buffer with the blocks sized to it.
#include "show/frame_allocation.h"

#include <cstdint>

#include "frame/view.h"
#include "platform/platform.h"
#include "raster/half_resolution.h"
#include "raster/trails.h"
#include "raster/view_fill.h"
#include "shell/app.h"
#include "shell/frame_buffer.h"
#include "shell/worker.h"

namespace {
// The blocks that live as long as the buffer's size does: the trail echo and the
// half-resolution picture.
void releaseFrameBufferCompanions() {
    releaseHalfResolution();
    releaseEchoBuffer();
}
}  // namespace

void destroyFrameBuffer() {
    releaseFrameBufferCompanions();
    const platform::Surface s = exchangeFrameSurface(0);
    if (s) platform::destroySurface(s);
    bufferBase = nullptr;
    bufferTopDown = 0;
}

bool createFrameBuffer() {
    const platform::Surface old = exchangeFrameSurface(0);
    if (old) platform::destroySurface(old);
    bufferBase = nullptr;
    bufferWidth = app.windowWidth;
    bufferHeight = app.windowHeight;
    std::uint32_t* pixels = nullptr;
    const platform::Surface s = platform::createSurface(windowDC, bufferWidth, bufferHeight, &pixels);
    if (!s || !pixels) return false;
    bufferBase = pixels;
    bufferTopDown = platform::surfaceTopDown(s) ? 1 : 0;
    exchangeFrameSurface(s);
    sleepMs(10);
    if (viewLeft == -1)
        setView(-1, 0, 0, 0, false);
    else
        setView(viewLeft, viewTop, viewRight, viewBottom, false);
    fillPixels(bufferBase, backgroundColour, static_cast<std::int64_t>(bufferWidth) * bufferHeight);
    return true;
}
