// xhack_window.cpp — the adopted window, its device-context tokens and the frame surfaces.
//
// The window is the daemon's (or the root window): it is never created, mapped, raised,
// resized or given a cursor here. createMainWindow only takes it over as the program's
// one window. A frame surface is the bottom-up pixel block the show draws into, with a
// frame image of the window's visual beside it; presents copy rectangles from one to the
// other and put them on the window.
#include <new>
#include <set>

#include "platform/common/frame_block.h"
#include "platform/messages.h"
#include "platform/xhack/xhack_backend.h"
#include "platform/xhack/xhack_state.h"

namespace platform::xhack {

namespace {

struct FrameSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    FrameImage* image = nullptr;
    bool direct = false;  // pixels are the image's own (top-down); else a bottom-up block of ours
};

// Surfaces alive, under drawLock: a repaint on the user-interface thread must never copy
// from a surface the worker has just released (a resize makes the buffer anew).
std::set<const FrameSurface*> liveSurfaces;

}  // namespace

int screenWidth() { return hackDisplay.width.load(); }
int screenHeight() { return hackDisplay.height.load(); }

bool clientRect(WindowHandle window, Rect& out) {
    if (!hackLoop.isOurWindow(window)) return false;
    out = Rect{0, 0, hackDisplay.width.load(), hackDisplay.height.load()};
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (hackDisplay.target == 0 || hackLoop.hasWindow() || !hackLoop.onUiThread()) return 0;
    const WindowHandle handle = static_cast<WindowHandle>(hackDisplay.target);
    return hackLoop.adoptWindow(handle, spec.procedure) ? handle : 0;
}

// The daemon shows, stacks and owns the window.
void showWindow(WindowHandle, int) {}
void bringToFront(WindowHandle) {}

void updateWindow(WindowHandle window) {
    if (!hackLoop.isOurWindow(window)) return;
    hackLoop.runOnUiThread([] { return hackLoop.callProcedure(msg::Paint, 0, 0); }, 0);
}

// The cursor belongs to the daemon: only the display counter is kept.
int showCursor(bool show) { return hackLoop.showCursor(show); }

DeviceContext windowDeviceContext(WindowHandle window) { return hackLoop.isOurWindow(window) ? window : 0; }
void releaseDeviceContext(WindowHandle, DeviceContext) {}  // a token holds no resource
DeviceContext beginPaint(WindowHandle window) { return windowDeviceContext(window); }
void endPaint(WindowHandle) {}

// The frame is drawn straight into the window's image where its layout allows (the usual
// 24-bit visual): the present then only puts it on the window. Otherwise the core draws in
// a bottom-up block of its own, converted into the image at each present.
Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;
    auto* surface = new (std::nothrow) FrameSurface{nullptr, width, height, nullptr, false};
    if (surface == nullptr) return 0;
    std::lock_guard lock(hackDisplay.drawLock);
    surface->image = createFrameImage(width, height);
    if (surface->image != nullptr) {
        surface->pixels = directPixels(surface->image);
        surface->direct = surface->pixels != nullptr;
        if (!surface->direct) surface->pixels = common::allocateFrameBlock(width, height);
    }
    if (surface->pixels == nullptr) {
        destroyFrameImage(surface->image);
        delete surface;
        return 0;
    }
    liveSurfaces.insert(surface);
    if (pixels != nullptr) *pixels = surface->pixels;
    return reinterpret_cast<Surface>(surface);
}

void destroySurface(Surface surface) {
    auto* frame = reinterpret_cast<FrameSurface*>(surface);
    if (frame == nullptr) return;
    {
        std::lock_guard lock(hackDisplay.drawLock);
        liveSurfaces.erase(frame);
        destroyFrameImage(frame->image);
    }
    if (!frame->direct) common::freeFrameBlock(frame->pixels);
    delete frame;
}

bool surfaceTopDown(Surface surface) {
    const auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    return frame != nullptr && frame->direct;
}

// The server has read the image by the time a put returns (it waits for the server).
void keepPresentedPicture(Surface, int, int, int, int) {}
void awaitFrameTurn() {}  // the presents are not paced by the display

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    if (frame == nullptr || !hackLoop.isOurWindow(dc) || width <= 0 || height <= 0) return;
    std::lock_guard lock(hackDisplay.drawLock);
    if (!liveSurfaces.contains(frame)) return;
    if (frame->direct)
        putImageRect(frame->image, x, y, width, height);
    else
        putFrameRect(frame->image, frame->pixels, frame->width, frame->height, x, y, width, height);
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (!hackLoop.isOurWindow(dc) || picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) return;
    std::lock_guard lock(hackDisplay.drawLock);
    putPicture(picture.pixels.data(), picture.width, picture.height, x, y);
}

}  // namespace platform::xhack
