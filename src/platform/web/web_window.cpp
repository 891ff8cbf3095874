// web_window.cpp — the canvas as the show's window: its size in device pixels, the frame
// surfaces, the present (bottom-up ARGB rows to top-down RGBA, then putImageData) and the
// cursor.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/common/frame_block.h"
#include "platform/messages.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"
#include "platform/web/web_state.h"

// The page's side. The canvas is the element with the id "show"; without one there is no
// window at all (createMainWindow fails and the run ends at once).
EM_JS(int, glimmerset_canvas_exists, (), { return document.getElementById('show') ? 1 : 0; });

// The canvas's size in device pixels: its CSS box times the pixel ratio, rounded; or, where
// the ResizeObserver reported the device-pixel box for this very CSS box and ratio, that box,
// which is exactly as the browser snaps the canvas to the screen's pixels. That box is taken
// only within a pixel of the product: an emulated ratio (developer tools) leaves it at the
// real screen's. A canvas without a box (none yet) takes the window's size.
EM_JS(void, glimmerset_canvas_device_size, (int* width, int* height), {
    const canvas = document.getElementById('show');
    const ratio = window.devicePixelRatio || 1;
    const box = canvas ? canvas.getBoundingClientRect() : {width: 0, height: 0};
    const cssWidth = box.width || window.innerWidth || 0, cssHeight = box.height || window.innerHeight || 0;
    let w = Math.round(cssWidth * ratio), h = Math.round(cssHeight * ratio);
    const seen = canvas && canvas.glimmersetDeviceBox;
    if (seen && seen.cssWidth === cssWidth && seen.cssHeight === cssHeight && seen.ratio === ratio &&
        Math.abs(seen.width - w) <= 1 && Math.abs(seen.height - h) <= 1) {
        w = seen.width;
        h = seen.height;
    }
    HEAP32[width >> 2] = w;
    HEAP32[height >> 2] = h;
});

// Tells the show when the canvas's device-pixel size may have changed without a resize of
// the window: its box changed (the ResizeObserver), or the pixel ratio did (browser zoom,
// the window moved to another screen) — a media query on the present ratio, set anew at
// every change. The device-pixel box is kept for glimmerset_canvas_device_size.
EM_JS(void, glimmerset_canvas_watch, (), {
    const canvas = document.getElementById('show');
    if (!canvas || canvas.glimmersetWatched) return;
    canvas.glimmersetWatched = true;
    const changed = () => _glimmerset_canvas_changed();
    if (typeof ResizeObserver === 'function') {
        const observer = new ResizeObserver((entries) => {
            for (const entry of entries) {
                const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
                const css = entry.contentBoxSize && entry.contentBoxSize[0];
                canvas.glimmersetDeviceBox = device && css ? {width: device.inlineSize, height: device.blockSize,
                    cssWidth: css.inlineSize, cssHeight: css.blockSize, ratio: window.devicePixelRatio || 1} : null;
            }
            changed();
        });
        try {
            observer.observe(canvas, {box: 'device-pixel-content-box'});
        } catch (e) {
            observer.observe(canvas);  // a browser without the device-pixel box
        }
    }
    if (typeof window.matchMedia === 'function') {
        const followRatio = () => {
            const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
            const onChange = () => {
                query.removeEventListener('change', onChange);
                followRatio();
                changed();
            };
            query.addEventListener('change', onChange);
        };
        followRatio();
    }
});

EM_JS(void, glimmerset_canvas_resize, (int width, int height), {
    const canvas = document.getElementById('show');
    if (!canvas) return;
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
});

EM_JS(void, glimmerset_canvas_put, (const unsigned char* rgba, int width, int height, int x, int y, int w, int h), {
    const canvas = document.getElementById('show');
    if (!canvas || canvas.width !== width || canvas.height !== height) return;
    const context = canvas.getContext('2d', {alpha: false});
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    context.putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
});

EM_JS(void, glimmerset_canvas_cursor, (int visible), {
    const canvas = document.getElementById('show');
    if (canvas) canvas.style.cursor = visible ? "" : "none";
});

EM_JS(void, glimmerset_canvas_focus, (), {
    const canvas = document.getElementById('show');
    if (canvas && document.activeElement !== canvas) canvas.focus({preventScroll: true});
});

namespace platform::web {

PageWindow pageWindow;

namespace {

// A frame surface: the pixel block the show draws into, bottom-up, no row padding.
struct FrameSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// The rectangle of the window's picture that (x, y, width, height) covers, clipped.
bool clipToWindow(int& x, int& y, int& right, int& bottom, int limitWidth, int limitHeight) {
    right = std::min(right, std::min(limitWidth, pageWindow.width));
    bottom = std::min(bottom, std::min(limitHeight, pageWindow.height));
    x = std::max(x, 0);
    y = std::max(y, 0);
    return x < right && y < bottom;
}

void putRectangle(int x, int y, int right, int bottom) {
    glimmerset_canvas_put(pageWindow.rgba.data(), pageWindow.width, pageWindow.height, x, y, right - x, bottom - y);
}

}  // namespace

bool isOurWindow(WindowHandle window) { return window != 0 && window == pageWindow.handle; }

std::intptr_t callProcedure(unsigned message, WParam w, LParam l) {
    if (pageWindow.handle == 0 || pageWindow.procedure == nullptr) return 0;
    return pageWindow.procedure(pageWindow.handle, message, w, l);
}

void canvasSizeForPage(int& width, int& height) {
    int deviceWidth = 0, deviceHeight = 0;
    glimmerset_canvas_device_size(&deviceWidth, &deviceHeight);
    deviceWidth = std::max(deviceWidth, minCanvasSide);
    deviceHeight = std::max(deviceHeight, minCanvasSide);
    // A page larger than the bound keeps its shape: the picture is drawn smaller and stretched.
    const double scale = std::min({1.0, static_cast<double>(maxCanvasWidth) / deviceWidth,
                                   static_cast<double>(maxCanvasHeight) / deviceHeight});
    width = std::max(minCanvasSide, static_cast<int>(std::lround(deviceWidth * scale)));
    height = std::max(minCanvasSide, static_cast<int>(std::lround(deviceHeight * scale)));
}

void watchCanvasSize() { glimmerset_canvas_watch(); }

void resizeCanvas(int width, int height) {
    pageWindow.width = width;
    pageWindow.height = height;
    pageWindow.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (std::size_t i = 3; i < pageWindow.rgba.size(); i += 4) pageWindow.rgba[i] = 255;
    glimmerset_canvas_resize(width, height);
}

void destroyPageWindow(bool sendDestroy) {
    if (pageWindow.handle == 0) return;
    if (sendDestroy) callProcedure(msg::Destroy, 0, 0);
    killAllTimers();  // timers die with their window
    pageWindow.handle = 0;
    pageWindow.procedure = nullptr;
}

int screenWidth() {
    int width = 0, height = 0;
    canvasSizeForPage(width, height);
    return width;
}

int screenHeight() {
    int width = 0, height = 0;
    canvasSizeForPage(width, height);
    return height;
}

bool clientRect(WindowHandle window, Rect& out) {
    if (!isOurWindow(window)) return false;
    out = Rect{0, 0, pageWindow.width, pageWindow.height};
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (pageWindow.handle != 0 || !glimmerset_canvas_exists()) return 0;
    // There is no parent window in a page: every kind is the canvas at the asked size.
    const int width = std::clamp(spec.width, 1, 0xFFFF), height = std::clamp(spec.height, 1, 0xFFFF);
    resizeCanvas(width, height);
    registerPageEvents();
    pageWindow.procedure = spec.procedure;
    pageWindow.handle = pageWindowHandle;
    pageWindow.lastPresent = -1;
    pageLoop.quitRequested = false;  // a new window is a new run
    pageLoop.quitCode = 0;
    resetKeyStates();
    pageWindow.cursorCount = 0;
    glimmerset_canvas_cursor(1);
    if (callProcedure(msg::Create, 0, 0) == -1) {  // the procedure refused the window
        destroyPageWindow(false);
        return 0;
    }
    tellWindowOfBattery();  // each run starts with the state the page knows (web_power.cpp)
    return pageWindowHandle;
}

void showWindow(WindowHandle window, int) {
    if (isOurWindow(window)) glimmerset_canvas_focus();
}

void updateWindow(WindowHandle window) {
    if (isOurWindow(window)) callProcedure(msg::Paint, 0, 0);
}

void bringToFront(WindowHandle window) {
    if (isOurWindow(window)) glimmerset_canvas_focus();
}

int showCursor(bool show) {
    pageWindow.cursorCount += show ? 1 : -1;
    glimmerset_canvas_cursor(pageWindow.cursorCount >= 0 ? 1 : 0);
    return pageWindow.cursorCount;
}

DeviceContext windowDeviceContext(WindowHandle window) { return isOurWindow(window) ? window : 0; }
void releaseDeviceContext(WindowHandle, DeviceContext) {}  // a token holds no resource
DeviceContext beginPaint(WindowHandle window) { return windowDeviceContext(window); }
void endPaint(WindowHandle) {}

Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return 0;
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

bool surfaceTopDown(Surface) { return false; }  // the canvas takes a copy at each present
void keepPresentedPicture(Surface, int, int, int, int) {}
void awaitFrameTurn() {}  // the presents are not paced by the display

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    const auto* frame = reinterpret_cast<const FrameSurface*>(surface);
    if (frame == nullptr || !isOurWindow(dc) || width <= 0 || height <= 0) return;
    int right = x + width, bottom = y + height;
    if (clipToWindow(x, y, right, bottom, frame->width, frame->height)) {
        // Picture row `row` is memory row height - 1 - row; 0xAARRGGBB is B, G, R, A in memory.
        for (int row = y; row < bottom; ++row) {
            const std::uint32_t* source = frame->pixels + static_cast<std::size_t>(frame->height - 1 - row) * frame->width;
            std::uint8_t* target = pageWindow.rgba.data() + (static_cast<std::size_t>(row) * pageWindow.width) * 4;
            for (int column = x; column < right; ++column) {
                const std::uint32_t p = source[column];
                std::uint8_t* out = target + static_cast<std::size_t>(column) * 4;
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
                out[3] = 255;  // the alpha byte is arithmetic left-over, not opacity
            }
        }
        putRectangle(x, y, right, bottom);
    }
    // The browser shows the canvas only when it gets the thread back: a worker that draws
    // frame after frame without sleeping still lets every frame be seen.
    if (onWorkerFiber()) {
        if (lastWorkerYield() < pageWindow.lastPresent) workerYield(0);
        pageWindow.lastPresent = pageClock();
    }
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (!isOurWindow(dc) || picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) return;
    int x0 = x, y0 = y, right = x + picture.width, bottom = y + picture.height;
    if (!clipToWindow(x0, y0, right, bottom, pageWindow.width, pageWindow.height)) return;
    for (int row = y0; row < bottom; ++row) {
        const std::uint32_t* source = picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width;
        std::uint8_t* target = pageWindow.rgba.data() + (static_cast<std::size_t>(row) * pageWindow.width) * 4;
        for (int column = x0; column < right; ++column) {
            const std::uint32_t p = source[column - x];
            std::uint8_t* out = target + static_cast<std::size_t>(column) * 4;
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
            out[3] = 255;
        }
    }
    putRectangle(x0, y0, right, bottom);
}

}  // namespace platform::web
