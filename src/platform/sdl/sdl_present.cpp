// sdl_present.cpp — the desktop window's two present paths (see sdl_present.h).
#include "platform/sdl/sdl_present.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/common/decision_log.h"
#include "platform/sdl/sdl_state.h"

namespace platform::sdl {

namespace {

enum class Path { None, WindowSurface, Renderer };

struct Presenting {
    Path path = Path::None;
    SDL_Window* window = nullptr;
    // Window surface: SDL's, valid until it is fetched again. It is fetched again only while
    // the core draws in no pixels of it: a new fetch frees the old pixels.
    SDL_Surface* surface = nullptr;
    bool copyOnly = false;        // GLIMMERSET_SDL_PRESENT=copy: never hand out the pixels
    bool directStale = false;     // the window changed size under a direct frame
    // Renderer: a streaming ARGB8888 texture the size the window had when it was made.
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
};
Presenting presenting;

// The direct frame's life crosses threads: the worker releases it, the loop ends the
// window. Under this lock, a window whose pixels are still drawn in is only retired.
std::mutex directLock;
std::atomic<bool> directLive{false};  // read without the lock by the loop's presents
SDL_Window* retiredWindow = nullptr;

std::string_view presentChoice() {
    const char* choice = std::getenv("GLIMMERSET_SDL_PRESENT");
    return choice != nullptr ? choice : "";
}

bool startRenderer(SDL_Window* window, int width, int height) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) return false;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        SDL_DestroyRenderer(renderer);
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // the alpha byte is not opacity
    presenting.renderer = renderer;
    presenting.texture = texture;
    presenting.textureWidth = width;
    presenting.textureHeight = height;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        std::memset(pixels, 0, static_cast<std::size_t>(pitch) * height);
        SDL_UnlockTexture(texture);
    }
    presenting.path = Path::Renderer;
    return true;
}

// X11 only: elsewhere SDL has no window surface of the window system's own and would fill
// one through a texture, a copy more than the renderer path.
bool startWindowSurface(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11" || presentChoice() == "renderer") return false;
    // Without this SDL may back the surface with a texture of a renderer of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return false;
    SDL_FillRect(surface, nullptr, 0);  // black until the first frame, never what memory held
    presenting.surface = surface;
    presenting.copyOnly = presentChoice() == "copy";
    presenting.path = Path::WindowSurface;
    return true;
}

// The window surface to write into: the one handed out while a direct frame lives, else
// fetched (anew after a size change).
SDL_Surface* writableSurface(bool directFrame) {
    if (directFrame || directLive) return presenting.directStale ? nullptr : presenting.surface;
    presenting.surface = SDL_GetWindowSurface(presenting.window);
    return presenting.surface;
}

// The rectangle clipped to both pictures; false when nothing is left.
bool clip(int& x, int& y, int& width, int& height, int w1, int h1, int w2, int h2) {
    const int right = std::min({x + width, w1, w2}), bottom = std::min({y + height, h1, h2});
    x = std::max(x, 0);
    y = std::max(y, 0);
    width = right - x;
    height = bottom - y;
    return width > 0 && height > 0;
}

void putOnWindow(int x, int y, int width, int height) {
    const SDL_Rect rect{x, y, width, height};
    // X11: the server has read the image when this returns, so the next frame may draw.
    SDL_UpdateWindowSurfaceRects(presenting.window, &rect, 1);
}

// Rows of 0x??RRGGBB pixels into the window surface's layout: the frame's alpha byte is
// arithmetic left-over, never opacity.
void convertRow(const std::uint32_t* source, SDL_Surface* target, int x, int row, int width) {
    auto* out = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::size_t>(row) * target->pitch +
                static_cast<std::size_t>(x) * target->format->BytesPerPixel;
    SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, source, width * 4, target->format->format, out, target->pitch);
}

void presentThroughRenderer() {
    SDL_RenderCopy(presenting.renderer, presenting.texture, nullptr, nullptr);
    SDL_RenderPresent(presenting.renderer);
}

// Copies the window rows of `rect` into the texture; rowAt(row) is where window row `row`
// starts at rect.x in the source.
template <typename RowAt>
void copyRowsToTexture(const SDL_Rect& rect, RowAt rowAt) {
    void* target = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(presenting.texture, &rect, &target, &pitch) != 0) return;
    auto* out = static_cast<std::uint8_t*>(target);
    for (int row = rect.y; row < rect.y + rect.h; ++row, out += pitch)
        std::memcpy(out, rowAt(row), static_cast<std::size_t>(rect.w) * 4);
    SDL_UnlockTexture(presenting.texture);
}

void copyFrameToTexture(const FrameSurface& frame, int x, int y, int width, int height) {
    if (!clip(x, y, width, height, frame.width, frame.height, presenting.textureWidth, presenting.textureHeight))
        return;
    copyRowsToTexture(SDL_Rect{x, y, width, height}, [&](int row) {  // the frame is bottom-up
        return frame.pixels + static_cast<std::size_t>(frame.height - 1 - row) * frame.width + x;
    });
}

void copyPictureToTexture(const DecodedPicture& picture, int x, int y) {
    int left = x, top = y, width = picture.width, height = picture.height;
    if (!clip(left, top, width, height, x + picture.width, y + picture.height, presenting.textureWidth,
              presenting.textureHeight))
        return;
    copyRowsToTexture(SDL_Rect{left, top, width, height}, [&](int row) {
        return picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width + (left - x);
    });
}

void destroyWindowNow(SDL_Window* window) {
    if (presenting.texture != nullptr) SDL_DestroyTexture(presenting.texture);
    if (presenting.renderer != nullptr) SDL_DestroyRenderer(presenting.renderer);
    SDL_DestroyWindow(window);
}

}  // namespace

bool preparePresenting(SDL_Window* window, int width, int height) {
    presenting = Presenting{};
    presenting.window = window;
    const bool started = startWindowSurface(window) || startRenderer(window, width, height);
    if (started)
        common::logDecision(std::string("present (") + SDL_GetCurrentVideoDriver() + "): " +
                            (presenting.path == Path::Renderer ? "a streaming texture, through the renderer"
                             : presenting.copyOnly          ? "the window surface, each frame copied into it"
                                                            : "the window surface, drawn into where its layout allows"));
    return started;
}

bool presentsThroughRenderer() { return presenting.path == Path::Renderer; }

void endPresenting() {
    SDL_Window* window = presenting.window;
    if (window == nullptr) return;
    bool keep = false;
    {
        std::lock_guard lock(directLock);
        if (directLive) {
            keep = true;
            retiredWindow = window;
        }
    }
    if (keep)
        SDL_HideWindow(window);  // gone for the viewer; its pixels stay until released
    else
        destroyWindowNow(window);
    presenting = Presenting{};
}

std::uint32_t* claimWindowPixels(int width, int height) {
    if (presenting.path != Path::WindowSurface || presenting.copyOnly) return nullptr;
    std::lock_guard lock(directLock);
    if (directLive || retiredWindow != nullptr) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(presenting.window);
    presenting.surface = surface;
    presenting.directStale = false;
    // The frame's layout: 32-bit words 0x??RRGGBB whose top byte the visual ignores, rows
    // top-down without padding. Vector loads want at least 16-byte alignment.
    if (surface == nullptr || surface->w != width || surface->h != height ||
        surface->format->format != SDL_PIXELFORMAT_RGB888 || surface->pitch != width * 4 ||
        reinterpret_cast<std::uintptr_t>(surface->pixels) % 16 != 0)
        return nullptr;
    directLive = true;
    return static_cast<std::uint32_t*>(surface->pixels);
}

void releaseWindowPixels() {
    std::lock_guard lock(directLock);
    directLive = false;
    if (retiredWindow != nullptr) pushUserEvent(DestroyRetired, 0, 0);
}

void destroyRetiredWindow() {
    SDL_Window* window = nullptr;
    {
        std::lock_guard lock(directLock);
        if (directLive) return;
        window = std::exchange(retiredWindow, nullptr);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
}

void presentFrameRect(const FrameSurface& frame, int x, int y, int width, int height) {
    switch (presenting.path) {
    case Path::Renderer:
        copyFrameToTexture(frame, x, y, width, height);
        presentThroughRenderer();
        return;
    case Path::WindowSurface: {
        SDL_Surface* surface = writableSurface(frame.direct);
        if (surface == nullptr || (directLive && !frame.direct) ||
            !clip(x, y, width, height, frame.width, frame.height, surface->w, surface->h))
            return;
        if (!frame.direct) {
            for (int row = y; row < y + height; ++row)
                convertRow(frame.pixels + static_cast<std::size_t>(frame.height - 1 - row) * frame.width + x,
                           surface, x, row, width);
        }
        putOnWindow(x, y, width, height);
        return;
    }
    case Path::None:
        return;
    }
}

void presentPicture(const DecodedPicture& picture, int x, int y) {
    if (picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) return;
    if (presenting.path == Path::Renderer) {
        copyPictureToTexture(picture, x, y);
        presentThroughRenderer();
        return;
    }
    SDL_Surface* surface = presenting.path == Path::WindowSurface ? writableSurface(false) : nullptr;
    int left = x, top = y, width = picture.width, height = picture.height;
    if (surface == nullptr || !clip(left, top, width, height, x + picture.width, y + picture.height, surface->w, surface->h))
        return;
    // A frame drawn in the window's pixels keeps them: what the picture covers comes back
    // once it is on the window.
    std::vector<std::uint8_t> kept;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * surface->format->BytesPerPixel;
    auto rowAt = [&](int row) {
        return static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(row) * surface->pitch +
               static_cast<std::size_t>(left) * surface->format->BytesPerPixel;
    };
    if (directLive) {
        kept.resize(rowBytes * height);
        for (int row = 0; row < height; ++row) std::memcpy(kept.data() + row * rowBytes, rowAt(top + row), rowBytes);
    }
    for (int row = top; row < top + height; ++row)
        convertRow(picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width + (left - x), surface,
                   left, row, width);
    putOnWindow(left, top, width, height);
    if (directLive)
        for (int row = 0; row < height; ++row) std::memcpy(rowAt(top + row), kept.data() + row * rowBytes, rowBytes);
}

void windowSizeChanged() {
    // SDL refuses the old surface from now on; a direct frame keeps drawing in it until the
    // show, following the new size, releases it.
    if (presenting.path == Path::WindowSurface && directLive) presenting.directStale = true;
}

}  // namespace platform::sdl
