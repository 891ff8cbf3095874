// surface.cpp — device contexts, paints, the frame surface and the copies to the window.
//
// The frame surface is a 32-bit bottom-up DIB section selected into a memory DC: its bits
// are exactly the block the core draws into (rows bottom-up, no padding, since 32-bit rows
// are always DWORD-aligned), and presenting is one BitBlt. In DC coordinates GDI puts the
// picture's top row at y = 0, so the core's picture coordinates need no conversion. A
// present to the main window also reaches the covers of the other monitors (monitors.cpp).
#include <windows.h>

#include <cstdint>
#include <map>
#include <new>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

struct DibSurface {
    HDC memoryDC = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    const std::uint32_t* pixels = nullptr;  // the section's bits, bottom-up
    int width = 0, height = 0;
};

// The paint in progress of each window. Paints happen on the thread that owns the window,
// which for every window of this program is the user-interface thread.
std::map<HWND, PAINTSTRUCT> paintsInProgress;

BITMAPINFO bitmapInfo32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom-up; negative: top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

}  // namespace

DeviceContext windowDeviceContext(WindowHandle window) {
    if (window == 0) return 0;
    return fromHdc(GetDC(toHwnd(window)));
}

void releaseDeviceContext(WindowHandle window, DeviceContext dc) {
    if (dc != 0) ReleaseDC(toHwnd(window), toHdc(dc));
}

DeviceContext beginPaint(WindowHandle window) {
    const HWND hwnd = toHwnd(window);
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(hwnd, &paint);
    if (dc == nullptr) return 0;
    paintsInProgress[hwnd] = paint;
    return fromHdc(dc);
}

void endPaint(WindowHandle window) {
    const auto found = paintsInProgress.find(toHwnd(window));
    if (found == paintsInProgress.end()) return;
    EndPaint(found->first, &found->second);
    paintsInProgress.erase(found);
}

Surface createSurface(DeviceContext dc, int width, int height, std::uint32_t** pixels) {
    if (pixels != nullptr) *pixels = nullptr;
    // 32-bit rows: width * height * 4 must stay inside the DIB section's 32-bit size.
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 > 0x7FFFFFFFu)
        return 0;
    auto* surface = new (std::nothrow) DibSurface;
    if (surface == nullptr) return 0;
    surface->memoryDC = CreateCompatibleDC(toHdc(dc));  // dc 0: compatible with the screen
    if (surface->memoryDC == nullptr) {
        delete surface;
        return 0;
    }
    const BITMAPINFO info = bitmapInfo32(width, height);
    void* bits = nullptr;
    surface->bitmap = CreateDIBSection(surface->memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (surface->bitmap == nullptr || bits == nullptr) {
        if (surface->bitmap != nullptr) DeleteObject(surface->bitmap);
        DeleteDC(surface->memoryDC);
        delete surface;
        return 0;
    }
    surface->previousBitmap = SelectObject(surface->memoryDC, surface->bitmap);
    surface->pixels = static_cast<const std::uint32_t*>(bits);
    surface->width = width;
    surface->height = height;
    if (pixels != nullptr) *pixels = static_cast<std::uint32_t*>(bits);
    return reinterpret_cast<Surface>(surface);
}

void destroySurface(Surface surface) {
    auto* dib = reinterpret_cast<DibSurface*>(surface);
    if (dib == nullptr) return;
    if (dib->previousBitmap != nullptr) SelectObject(dib->memoryDC, dib->previousBitmap);
    DeleteObject(dib->bitmap);
    DeleteDC(dib->memoryDC);
    delete dib;
}

// The DIB section is the window's own copy source already: bottom-up, blitted by GDI.
bool surfaceTopDown(Surface) { return false; }
void keepPresentedPicture(Surface, int, int, int, int) {}  // the blit copied the pixels
void awaitFrameTurn() {}  // the presents are not paced by the display

void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height) {
    const auto* dib = reinterpret_cast<const DibSurface*>(surface);
    if (dib == nullptr || dc == 0 || width <= 0 || height <= 0) return;
    BitBlt(toHdc(dc), x, y, width, height, dib->memoryDC, x, y, SRCCOPY);
    // What the show's window shows, every other monitor shows too.
    if (WindowFromDC(toHdc(dc)) == mainWindowRecord.handle.load())
        showOnMonitorCovers(dib->pixels, dib->width, dib->height);
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    if (dc == 0 || picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height)
        return;
    // A top-down DIB: the picture's rows are stored top row first. GDI clips to the DC.
    const BITMAPINFO info = bitmapInfo32(picture.width, -picture.height);
    SetDIBitsToDevice(toHdc(dc), x, y, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height),
                      0, 0, 0, static_cast<UINT>(picture.height), picture.pixels.data(), &info, DIB_RGB_COLORS);
}

}  // namespace platform::win32
