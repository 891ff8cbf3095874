// sdl_window.cpp — the window, its device-context tokens and the frame surfaces.
//
// How a frame reaches the window (drawn in the window's own picture, or copied into a
// texture) is sdl_present's. All SDL video work happens on the user-interface thread; a
// present from the worker waits for it there, as a blit would.
#include <algorithm>
#include <new>

#include "platform/common/frame_block.h"
#include "platform/common/icon_glyph.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_state.h"

namespace platform::sdl {

namespace {

constexpr int windowedWidth = 1024, windowedHeight = 768;

SDL_DisplayMode recordedDesktopMode{};

}  // namespace

void setWindowedMode(bool windowed) { desktopLoop.windowed = windowed; }

int screenWidth() {
    if (desktopLoop.windowed.load()) return windowedWidth;
    if (!desktopLoop.videoReady.load()) ensureVideo();
    return desktopLoop.screenWidth.load();
}

int screenHeight() {
    if (desktopLoop.windowed.load()) return windowedHeight;
    if (!desktopLoop.videoReady.load()) ensureVideo();
    return desktopLoop.screenHeight.load();
}

bool clientRect(WindowHandle window, Rect& out) {
    if (!isOurWindow(window)) return false;
    out = Rect{0, 0, desktopWindow.clientWidth.load(), desktopWindow.clientHeight.load()};
    return true;
}

namespace {

// The program's particle-cloud icon, drawn for the window (the desktop entry's icon names
// the same picture for menus).
void setWindowIcon(SDL_Window* window) {
    const IconImage icon = drawIconGlyph(desktopIconSide);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.pixels.data()), icon.size, icon.size, 32, icon.size * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;  // a window without an icon is still the show
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (!ensureVideo() || !onUiThread() || desktopWindow.handle.load() != 0) return 0;
    int x = spec.x, y = spec.y, width = spec.width, height = spec.height;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (spec.kind) {
    case WindowKind::FullScreen:
        if (desktopLoop.windowed.load()) {
            width = windowedWidth;
            height = windowedHeight;
            x = y = SDL_WINDOWPOS_CENTERED;
        } else {
            width = desktopLoop.screenWidth.load();
            height = desktopLoop.screenHeight.load();
            x = y = 0;
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        }
        break;
    case WindowKind::Captioned:
        break;
    case WindowKind::Child:
        // No parent to live in on this desktop: a small window of its own, shown at once
        // as a visible child would be.
        x = y = SDL_WINDOWPOS_CENTERED;
        flags = SDL_WINDOW_SHOWN;
        break;
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    SDL_Window* window = SDL_CreateWindow(desktopWindowTitle, x, y, width, height, flags);
    if (window == nullptr) return 0;
    setWindowIcon(window);
    if (!preparePresenting(window, width, height)) {
        SDL_DestroyWindow(window);
        return 0;
    }
    desktopWindow.window = window;
    desktopWindow.procedure = spec.procedure;
    desktopWindow.kind = spec.kind;
    desktopWindow.clientWidth = width;
    desktopWindow.clientHeight = height;
    SDL_GetDesktopDisplayMode(0, &recordedDesktopMode);
    watchForOutsideDestroy(window);
    const WindowHandle handle = SDL_GetWindowID(window);
    desktopWindow.handle = handle;
    if (callProcedure(msg::Create, 0, 0) == -1) {  // the procedure refused the window
        destroyMainWindow(false);
        return 0;
    }
    return handle;
}

void showWindow(WindowHandle window, int showCommand) {
    if (!isOurWindow(window)) return;
    runOnUiThread([showCommand] {
        if (desktopWindow.window == nullptr) return std::intptr_t(0);
        if (showCommand == 0) {
            SDL_HideWindow(desktopWindow.window);
        } else {
            SDL_ShowWindow(desktopWindow.window);
            SDL_RaiseWindow(desktopWindow.window);
        }
        return std::intptr_t(0);
    }, 0, true);
}

void updateWindow(WindowHandle window) {
    if (!isOurWindow(window)) return;
    runOnUiThread([] { return callProcedure(msg::Paint, 0, 0); }, 0, true);
}

void bringToFront(WindowHandle window) {
    if (!isOurWindow(window)) return;
    runOnUiThread([] {
        if (desktopWindow.window != nullptr) SDL_RaiseWindow(desktopWindow.window);
        return std::intptr_t(0);
    }, 0, true);
}

int showCursor(bool show) {
    const int count = desktopLoop.cursorCount.fetch_add(show ? 1 : -1) + (show ? 1 : -1);
    if (onUiThread())
        applyCursorVisibility();
    else
        pushUserEvent(ApplyCursor, 0, 0);  // applied by the loop; the count is already right
    return count;
}

void applyCursorVisibility() {
    SDL_ShowCursor(desktopLoop.cursorCount.load() >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

DeviceContext windowDeviceContext(WindowHandle window) {
    // The window itself is the drawing target; the token names it.
    return isOurWindow(window) ? window : 0;
}

void releaseDeviceContext(WindowHandle, DeviceContext) {}  // a token holds no resource

DeviceContext beginPaint(WindowHandle window) { return windowDeviceContext(window); }

void endPaint(WindowHandle) {}  // nothing to validate: presents put what they were given

Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
    // The window's own pixels where they can be the frame; the worker asks the loop for them.
    auto* direct = reinterpret_cast<std::uint32_t*>(runOnUiThread(
        [width, height] { return reinterpret_cast<std::intptr_t>(claimWindowPixels(width, height)); }, 0, true));
    std::uint32_t* const block = direct != nullptr ? direct : common::allocateFrameBlock(width, height);
    if (block == nullptr) return 0;
    auto* surface = new (std::nothrow) FrameSurface{block, width, height, direct != nullptr};
    if (surface == nullptr) {
        if (direct != nullptr)
            releaseWindowPixels();
        else
            common::freeFrameBlock(block);
        return 0;
    }
    if (pixels != nullptr) *pixels = block;
    return reinterpret_cast<Surface>(surface);
}

namespace {

void freeFrameSurface(FrameSurface* frame) {
    if (frame->direct)
        releaseWindowPixels();
    else
        common::freeFrameBlock(frame->pixels);
    delete frame;
}

}  // namespace

void destroySurface(Surface surface) {
    auto* frame = reinterpret_cast<FrameSurface*>(surface);
    if (frame == nullptr) return;
    // A repaint on the user-interface thread takes the core's surface and then copies from
    // it, while the worker may let go of that surface for one of a new size: freed on that
    // thread, it is never freed under a copy. Where the loop takes no calls (it has ended,
    // the window is gone, a close is being handled) it runs no repaint either.
    const std::intptr_t freed = runOnUiThread([frame] {
        freeFrameSurface(frame);
        return std::intptr_t(1);
    }, 0, false);
    if (!freed) freeFrameSurface(frame);
}

bool surfaceTopDown(Surface surface) {
    const auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    return frame != nullptr && frame->direct;
}

// Nothing to keep on either path: the X server has read the window's picture by the time a
// present returns, and a texture holds a copy of its own.
void keepPresentedPicture(Surface, int, int, int, int) {}
void awaitFrameTurn() {}  // the presents are not paced by the display

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    if (frame == nullptr || !isOurWindow(dc) || width <= 0 || height <= 0) return;
    runOnUiThread([frame, x, y, width, height] {
        presentFrameRect(*frame, x, y, width, height);
        return std::intptr_t(0);
    }, 0, true);
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (!isOurWindow(dc)) return;
    runOnUiThread([&picture, x, y] {
        presentPicture(picture, x, y);
        return std::intptr_t(0);
    }, 0, true);
}

std::intptr_t callProcedure(unsigned message, WParam w, LParam l) {
    const WindowHandle handle = desktopWindow.handle.load();
    if (handle == 0 || desktopWindow.procedure == nullptr) return 0;
    return desktopWindow.procedure(handle, message, w, l);
}

void destroyMainWindow(bool sendDestroy) {
    if (desktopWindow.handle.load() == 0) return;
    if (sendDestroy) callProcedure(msg::Destroy, 0, 0);
    killAllTimers();  // timers die with their window
    desktopWindow.handle = 0;
    desktopWindow.clientWidth = desktopWindow.clientHeight = 0;
    releaseAllWaiters();
    endPresenting();
    desktopWindow.window = nullptr;
    desktopWindow.procedure = nullptr;
    // The watch stays armed: errors about the dead window may still arrive.
}

// A new desktop resolution or rotation: the show cannot follow it and says so through the
// display-change message (bits per pixel, and the new size packed as a mouse position).
void handleDisplayMaybeChanged() {
    SDL_DisplayMode mode;
    if (desktopWindow.handle.load() == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
    if (mode.w == recordedDesktopMode.w && mode.h == recordedDesktopMode.h) return;
    recordedDesktopMode = mode;
    desktopLoop.screenWidth = mode.w;
    desktopLoop.screenHeight = mode.h;
    const LParam size = (mode.w & 0xFFFF) | ((mode.h & 0xFFFF) << 16);
    callProcedure(msg::DisplayChange, SDL_BITSPERPIXEL(mode.format), size);
}

}  // namespace platform::sdl
