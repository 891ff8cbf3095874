// monitors.cpp — the show on every monitor during a full-screen run: the show's own window
// stays on the primary monitor, and each other monitor gets a "cover" window that shows the
// same picture, fitted to that monitor's resolution (drawn once, scaled per cover).
//
// The covers never take the focus (keys stay with the show's window) and have no show
// logic: a close of any of them is passed on to the main window, which ends the run as
// its own close would, and they go when the main window is destroyed.
//
// Threads: the covers' windows belong to the user-interface thread, which makes and
// destroys them and paints them; the picture reaches them from whichever thread presents
// the main window (the worker, or a repaint), through showOnMonitorCovers. One lock guards
// the covers' records, and nothing done under it waits for another thread (scaling, GDI
// blits, GetDC/ReleaseDC send no message), so the user-interface thread waits at most for
// one scaled frame: a close from outside never hangs on a cover. A cover without memory for
// its picture (its DIB section, or the scaler's tables) stays black; the show goes on.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/common/picture_scale.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

constexpr const wchar_t* coverClassName = L"Glimmerset Monitor Cover";

struct Cover {
    HWND window = nullptr;
    int width = 0, height = 0;          // the monitor's pixels
    HDC memoryDC = nullptr;             // holds the DIB section below, or null: the cover stays black
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    std::uint32_t* pixels = nullptr;    // bottom-up, width x height
    common::PictureScaler scaler;       // from the frame size last presented to this monitor's
    int scalerFrameWidth = 0, scalerFrameHeight = 0;  // the frame size the scaler was made (or failed) for
    bool hasPicture = false;            // pixels hold a scaled frame
};

SRWLOCK coverLock = SRWLOCK_INIT;
std::vector<std::unique_ptr<Cover>> covers;  // guarded by coverLock
std::atomic<bool> anyCover{false};          // a present without covers skips the lock

struct CoverLock {
    CoverLock() { AcquireSRWLockExclusive(&coverLock); }
    ~CoverLock() { ReleaseSRWLockExclusive(&coverLock); }
    CoverLock(const CoverLock&) = delete;
    CoverLock& operator=(const CoverLock&) = delete;
};

Cover* coverOf(HWND window) {
    for (const auto& cover : covers)
        if (cover->window == window) return cover.get();
    return nullptr;
}

void paintCover(HWND window) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr) return;
    {
        const CoverLock lock;
        const Cover* cover = coverOf(window);
        if (cover != nullptr && cover->hasPicture)
            BitBlt(dc, 0, 0, cover->width, cover->height, cover->memoryDC, 0, 0, SRCCOPY);
        else
            FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK coverProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CLOSE:
        if (const HWND main = mainWindowRecord.handle.load()) PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the paint fills every pixel: the picture, or black
    case WM_PAINT:
        paintCover(window);
        return 0;
    case WM_NCDESTROY: {
        // Gone before the run's end (the system may take a window away): no present
        // reaches it any more.
        const CoverLock lock;
        if (Cover* cover = coverOf(window)) cover->window = nullptr;
        return DefWindowProcW(window, message, w, l);
    }
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY) == 0)
        reinterpret_cast<std::vector<RECT>*>(list)->push_back(info.rcMonitor);
    return TRUE;
}

bool registerCoverClass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, coverClassName, &existing)) return true;
    WNDCLASSEXW coverClass{};
    coverClass.cbSize = sizeof coverClass;
    coverClass.lpfnWndProc = coverProcedure;
    coverClass.hInstance = instance;
    coverClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    coverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = coverClassName;
    return RegisterClassExW(&coverClass) != 0;
}

// The cover's picture: a 32-bit bottom-up DIB section of the monitor's size in a memory DC.
// Left without one when the system has no memory for it.
void makeCoverPicture(Cover& cover) {
    if (cover.width <= 0 || cover.height <= 0 ||
        static_cast<std::uint64_t>(cover.width) * static_cast<std::uint64_t>(cover.height) * 4 > 0x7FFFFFFFu)
        return;
    const HDC memoryDC = CreateCompatibleDC(nullptr);
    if (memoryDC == nullptr) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = cover.width;
    info.bmiHeader.biHeight = cover.height;  // positive: bottom-up, as the show's frame
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        DeleteDC(memoryDC);
        return;
    }
    cover.memoryDC = memoryDC;
    cover.bitmap = bitmap;
    cover.previousBitmap = SelectObject(memoryDC, bitmap);
    cover.pixels = static_cast<std::uint32_t*>(bits);
}

void releaseCoverPicture(Cover& cover) {
    if (cover.memoryDC == nullptr) return;
    SelectObject(cover.memoryDC, cover.previousBitmap);
    DeleteObject(cover.bitmap);
    DeleteDC(cover.memoryDC);
    cover.memoryDC = nullptr;
    cover.pixels = nullptr;
}

// The scaler from a frame of frameWidth x frameHeight to the cover, made once per frame size;
// false when its tables found no memory.
bool fitScaler(Cover& cover, int frameWidth, int frameHeight) {
    if (cover.scalerFrameWidth == frameWidth && cover.scalerFrameHeight == frameHeight) return !cover.scaler.empty();
    cover.scalerFrameWidth = frameWidth;
    cover.scalerFrameHeight = frameHeight;
    try {
        cover.scaler = common::PictureScaler(frameWidth, frameHeight, cover.width, cover.height);
    } catch (const std::bad_alloc&) {
        cover.scaler = common::PictureScaler();
    }
    return !cover.scaler.empty();
}

}  // namespace

void coverOtherMonitors(HINSTANCE instance) {
    std::vector<RECT> others;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&others));
    if (others.empty() || !registerCoverClass(instance)) return;
    {
        const CoverLock lock;
        try {
            covers.reserve(others.size());
        } catch (const std::bad_alloc&) {
            return;  // no record for any cover: the other monitors stay as they were
        }
    }
    for (const RECT& r : others) {
        auto cover = std::unique_ptr<Cover>(new (std::nothrow) Cover);
        if (cover == nullptr) continue;
        cover->width = r.right - r.left;
        cover->height = r.bottom - r.top;
        makeCoverPicture(*cover);
        // Listed before the window exists, so that its first paint finds it.
        Cover* record = cover.get();
        {
            const CoverLock lock;
            covers.push_back(std::move(cover));  // room reserved above
        }
        const HWND window = CreateWindowExW(WS_EX_NOACTIVATE, coverClassName, L"", WS_POPUP, r.left, r.top,
                                            record->width, record->height, nullptr, nullptr, instance, nullptr);
        {
            const CoverLock lock;
            record->window = window;
        }
        if (window == nullptr) continue;  // that monitor stays as it was; the show goes on
        ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    const CoverLock lock;
    anyCover = !covers.empty();
}

void showOnMonitorCovers(const std::uint32_t* frame, int frameWidth, int frameHeight) {
    if (!anyCover.load() || frame == nullptr || frameWidth <= 0 || frameHeight <= 0) return;
    const CoverLock lock;
    for (const auto& cover : covers) {
        if (cover->window == nullptr || cover->pixels == nullptr) continue;
        if (!fitScaler(*cover, frameWidth, frameHeight)) {
            // No memory to fit frames of this size: black, not a picture of another time.
            if (cover->hasPicture) InvalidateRect(cover->window, nullptr, FALSE);
            cover->hasPicture = false;
            continue;
        }
        // Both pictures are bottom-up: the scaler walks them from their top rows upwards in memory.
        cover->scaler.scale(frame + static_cast<std::ptrdiff_t>(frameHeight - 1) * frameWidth, -frameWidth,
                            cover->pixels + static_cast<std::ptrdiff_t>(cover->height - 1) * cover->width,
                            -cover->width);
        cover->hasPicture = true;
        if (const HDC dc = GetDC(cover->window)) {
            BitBlt(dc, 0, 0, cover->width, cover->height, cover->memoryDC, 0, 0, SRCCOPY);
            ReleaseDC(cover->window, dc);
        }
    }
}

void removeMonitorCovers() {
    std::vector<std::unique_ptr<Cover>> leaving;
    {
        const CoverLock lock;
        anyCover = false;
        leaving.swap(covers);
    }
    // Out of the list, no present or paint reaches them any more.
    for (const auto& cover : leaving) {
        if (cover->window != nullptr) DestroyWindow(cover->window);
        releaseCoverPicture(*cover);
    }
}

}  // namespace platform::win32
