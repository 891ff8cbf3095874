// sdl_window.cpp — the window, its device-context tokens and the frame surfaces.
//
// The show draws into a bottom-up 32-bit block; presenting copies a rectangle of it,
// rows flipped, into a streaming ARGB texture the size of the client area and shows the
// texture. All SDL video work happens on the user-interface thread; a present from the
// worker waits for it there, as a blit would.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "icon.h"
#include "platform/common/frame_block.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_state.h"
#include "shell/messages.h"

namespace platform::sdl {

namespace {

constexpr int windowedWidth = 1024, windowedHeight = 768;

// A frame surface: the pixel block the show draws into, bottom-up, no row padding.
struct FrameSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

SDL_DisplayMode recordedDesktopMode{};

SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
}

void clearTexture() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(desktopWindow.texture, nullptr, &pixels, &pitch) != 0) return;
    std::memset(pixels, 0, static_cast<std::size_t>(pitch) * desktopWindow.textureHeight);
    SDL_UnlockTexture(desktopWindow.texture);
}

// Copies picture rows y .. y + height - 1 (row 0 at the top) of the surface into the
// texture; memory row 0 of the surface is the picture's bottom row.
void copyToTexture(const FrameSurface& surface, int x, int y, int width, int height) {
    int right = std::min({x + width, surface.width, desktopWindow.textureWidth});
    int bottom = std::min({y + height, surface.height, desktopWindow.textureHeight});
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x >= right || y >= bottom) return;
    SDL_Rect rect{x, y, right - x, bottom - y};
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(desktopWindow.texture, &rect, &target, &pitch) != 0) return;
    auto* out = static_cast<std::uint8_t*>(target);
    for (int row = y; row < bottom; ++row) {
        const std::uint32_t* source =
            surface.pixels + static_cast<std::size_t>(surface.height - 1 - row) * surface.width + x;
        std::memcpy(out, source, static_cast<std::size_t>(rect.w) * 4);
        out += pitch;
    }
    SDL_UnlockTexture(desktopWindow.texture);
}

// Copies a top-down picture into the texture at (x, y), clipped to the texture.
void pictureToTexture(const DecodedPicture& picture, int x, int y) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + picture.width, desktopWindow.textureWidth);
    const int y1 = std::min(y + picture.height, desktopWindow.textureHeight);
    if (x0 >= x1 || y0 >= y1 || picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height)
        return;
    SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(desktopWindow.texture, &rect, &target, &pitch) != 0) return;
    auto* out = static_cast<std::uint8_t*>(target);
    for (int row = y0; row < y1; ++row) {
        std::memcpy(out, picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width + (x0 - x),
                    static_cast<std::size_t>(rect.w) * 4);
        out += pitch;
    }
    SDL_UnlockTexture(desktopWindow.texture);
}

void presentRectangle(const FrameSurface* surface, int x, int y, int width, int height) {
    if (desktopWindow.texture == nullptr) return;
    copyToTexture(*surface, x, y, width, height);
    presentTexture();
}

}  // namespace

void setWindowedMode(bool windowed) { desktopLoop.windowed = windowed; }
bool windowedMode() { return desktopLoop.windowed.load(); }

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
    SDL_Renderer* renderer = createRenderer(window);
    SDL_Texture* texture = renderer == nullptr ? nullptr
        : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the alpha byte is not opacity
    desktopWindow.window = window;
    desktopWindow.renderer = renderer;
    desktopWindow.texture = texture;
    desktopWindow.textureWidth = width;
    desktopWindow.textureHeight = height;
    desktopWindow.procedure = spec.procedure;
    desktopWindow.kind = spec.kind;
    desktopWindow.clientWidth = width;
    desktopWindow.clientHeight = height;
    SDL_GetDesktopDisplayMode(0, &recordedDesktopMode);
    watchForOutsideDestroy(window);
    clearTexture();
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

void endPaint(WindowHandle) {}  // nothing to validate: every present shows the whole texture

Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return 0;
    std::uint32_t* const block = common::allocateFrameBlock(width, height);
    if (block == nullptr) return 0;
    auto* surface = new (std::nothrow) FrameSurface{block, width, height};
    if (surface == nullptr) {
        common::freeFrameBlock(block);
        return 0;
    }
    if (pixels != nullptr) *pixels = block;
    return reinterpret_cast<Surface>(surface);
}

void destroySurface(Surface surface) {
    auto* frame = reinterpret_cast<FrameSurface*>(surface);
    if (frame == nullptr) return;
    common::freeFrameBlock(frame->pixels);
    delete frame;
}

// A locked streaming texture is write-only: the core, which reads its last frame back
// (trails, overlays), keeps a surface of its own, copied in at each present.
bool surfaceTopDown(Surface) { return false; }
void keepPresentedPicture(Surface, int, int, int, int) {}  // the texture holds its own copy

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    if (frame == nullptr || !isOurWindow(dc) || width <= 0 || height <= 0) return;
    runOnUiThread([frame, x, y, width, height] {
        presentRectangle(frame, x, y, width, height);
        return std::intptr_t(0);
    }, 0, true);
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (!isOurWindow(dc)) return;
    runOnUiThread([&picture, x, y] {
        if (desktopWindow.texture == nullptr) return std::intptr_t(0);
        pictureToTexture(picture, x, y);
        presentTexture();
        return std::intptr_t(0);
    }, 0, true);
}

void presentTexture() {
    if (desktopWindow.renderer == nullptr) return;
    SDL_RenderCopy(desktopWindow.renderer, desktopWindow.texture, nullptr, nullptr);
    SDL_RenderPresent(desktopWindow.renderer);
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
    if (desktopWindow.texture != nullptr) SDL_DestroyTexture(desktopWindow.texture);
    if (desktopWindow.renderer != nullptr) SDL_DestroyRenderer(desktopWindow.renderer);
    if (desktopWindow.window != nullptr) SDL_DestroyWindow(desktopWindow.window);
    desktopWindow.texture = nullptr;
    desktopWindow.renderer = nullptr;
    desktopWindow.window = nullptr;
    desktopWindow.textureWidth = desktopWindow.textureHeight = 0;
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
