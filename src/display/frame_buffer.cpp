// frame_buffer.cpp — creating, releasing and presenting the frame buffer.
#include "display/frame_buffer.h"

#include <atomic>

#include "display/half_resolution.h"
#include "display/view.h"
#include "platform/platform.h"
#include "raster/trails.h"
#include "shell/app.h"
#include "shell/worker.h"

namespace {
// The blocks that live as long as the buffer's size does: the trail echo and the
// half-resolution picture.
void releaseFrameBufferCompanions() {
    releaseHalfResolution();
    releaseEchoBuffer();
}

// Read by the repaint on the user-interface thread while the worker owns it.
std::atomic<platform::Surface> surface{0};
}

void requestScreenSize(int width, int height) {
    if (width == 7777777) {
        width = platform::screenWidth();
        height = platform::screenHeight();
    }
    app.windowWidth = bufferWidth = width;
    app.windowHeight = bufferHeight = height;
}

bool frameBufferExists() { return surface.load() != 0; }

void destroyFrameBuffer() {
    releaseFrameBufferCompanions();
    const platform::Surface s = surface.exchange(0);
    if (s) platform::destroySurface(s);
    bufferBase = nullptr;
    bufferTopDown = 0;
}

bool createFrameBuffer() {
    const platform::Surface old = surface.exchange(0);
    if (old) platform::destroySurface(old);
    bufferBase = nullptr;
    bufferWidth = app.windowWidth;
    bufferHeight = app.windowHeight;
    std::uint32_t* pixels = nullptr;
    const platform::Surface s = platform::createSurface(windowDC, bufferWidth, bufferHeight, &pixels);
    if (!s || !pixels) return false;
    bufferBase = pixels;
    bufferTopDown = platform::surfaceTopDown(s) ? 1 : 0;
    surface = s;
    sleepMs(10);
    if (viewLeft == -1)
        setView(-1, 0, 0, 0, false);
    else
        setView(viewLeft, viewTop, viewRight, viewBottom, false);
    fillPixels(bufferBase, backgroundColour, static_cast<std::int64_t>(bufferWidth) * bufferHeight);
    return true;
}

void presentRect(int x, int y, int width, int height) {
    const platform::Surface s = surface.load();
    if (!s || !windowDC) return;
    platform::copySurfaceToWindow(windowDC, s, x, y, width, height);
}

void awaitFrameTurn() {
    WorkerControl* const waiting = workerWaitBegin();
    platform::awaitFrameTurn();
    workerWaitEnd(waiting);
}

void keepPresentedPicture(int left, int top, int right, int bottom) {
    const platform::Surface s = surface.load();
    if (s) platform::keepPresentedPicture(s, viewLeft + left, viewTop + top, right - left + 1, bottom - top + 1);
}

void keepWholePresentedPicture() {
    const platform::Surface s = surface.load();
    if (s) platform::keepPresentedPicture(s, 0, 0, bufferWidth, bufferHeight);
}

void present() {
    WorkerControl* const waiting = workerWaitBegin();  // the copy may wait for the window's thread
    if (fullPresentPending) {
        presentRect(0, 0, bufferWidth, bufferHeight);
        fullPresentPending = 0;
    } else {
        presentRect(viewLeft, viewTop, viewWidth, viewHeight);
    }
    workerWaitEnd(waiting);
}
