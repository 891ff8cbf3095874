// frame_buffer.cpp — the frame buffer's surface, its size and its copy to the window.
#include "shell/frame_buffer.h"

#include <atomic>

#include "frame/view.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/worker.h"

namespace {
// Read by the repaint on the user-interface thread while the worker owns it.
std::atomic<platform::Surface> surface{0};
}

platform::Surface exchangeFrameSurface(platform::Surface next) { return surface.exchange(next); }

void requestScreenSize(int width, int height) {
    if (width == 7777777) {
        width = platform::screenWidth();
        height = platform::screenHeight();
    }
    app.windowWidth = bufferWidth = width;
    app.windowHeight = bufferHeight = height;
}

bool frameBufferExists() { return surface.load() != 0; }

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
