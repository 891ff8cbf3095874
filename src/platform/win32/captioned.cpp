// captioned.cpp — the captioned (settings) window: sized from the client area the core asks
// for, placed over its owner, and closed when its owner goes.
//
// The frame is the system's, and its caption and borders grow with the DPI: at 144 DPI a
// window of the 96-DPI outer size would cut the bottom rows off the picture. So the outer
// size is the client area plus the frame at the DPI the window is drawn at: from
// AdjustWindowRectExForDpi with the window's own DPI where Windows has them (10, version 1607
// on; looked up at run time, as Windows 7 has neither), else from AdjustWindowRectEx, whose
// frame is the system DPI's, which is the one every frame is drawn at on those versions.
//
// An owner in another process (the display settings) does not take its owned windows with
// it when it goes, so the owner is watched: a timer whose ticks go to its own callback,
// never to the core's procedure.
#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

using AdjustForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DpiForWindowFunction = UINT(WINAPI*)(HWND);

// user32 is loaded in every program that has windows; only the lookup can fail.
template <class Function>
Function user32Function(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// A timer id no core timer has (theirs are slot numbers, 0..255).
constexpr UINT_PTR ownerWatchTimer = 0x4F574E;
constexpr UINT ownerWatchMs = 200;

// How much bigger than its client area a window of this style is at this DPI (0: the
// system's DPI).
SIZE frameSize(DWORD style, UINT dpi) {
    RECT r{0, 0, 0, 0};
    const auto adjustForDpi = user32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    const BOOL done = dpi != 0 && adjustForDpi != nullptr ? adjustForDpi(&r, style, FALSE, 0, dpi)
                                                          : AdjustWindowRectEx(&r, style, FALSE, 0);
    if (!done) return SIZE{0, 0};  // no frame known: at least the client area's size
    return SIZE{r.right - r.left, r.bottom - r.top};
}

UINT windowDpi(HWND window) {
    const auto dpiForWindow = user32Function<DpiForWindowFunction>("GetDpiForWindow");
    return dpiForWindow != nullptr ? dpiForWindow(window) : 0;
}

SIZE outerSize() {
    const MainWindowRecord& r = mainWindowRecord;
    return SIZE{r.client.cx + r.frame.cx, r.client.cy + r.frame.cy};
}

void CALLBACK watchOwner(HWND window, UINT, UINT_PTR id, DWORD) {
    if (IsWindow(mainWindowRecord.owner)) return;
    KillTimer(window, id);
    PostMessageW(window, WM_CLOSE, 0, 0);  // as its close box would
}

}  // namespace

RECT placeCaptionedWindow(const WindowSpec& spec, DWORD style, HWND owner) {
    MainWindowRecord& record = mainWindowRecord;
    record.client = SIZE{spec.clientWidth, spec.clientHeight};
    record.frame = frameSize(style, 0);
    record.owner = owner;
    POINT centre{spec.x + spec.width / 2, spec.y + spec.height / 2};
    RECT ownerRect;
    if (owner != nullptr && GetWindowRect(owner, &ownerRect))
        centre = POINT{ownerRect.left + (ownerRect.right - ownerRect.left) / 2,
                       ownerRect.top + (ownerRect.bottom - ownerRect.top) / 2};
    const SIZE outer = outerSize();
    const LONG left = centre.x - outer.cx / 2, top = centre.y - outer.cy / 2;
    return RECT{left, top, left + outer.cx, top + outer.cy};
}

void finishCaptionedWindow(HWND window) {
    MainWindowRecord& record = mainWindowRecord;
    // Made on the system DPI's frame: now the window's own monitor is known.
    const UINT dpi = windowDpi(window);
    const SIZE frame = dpi != 0 ? frameSize(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), dpi) : record.frame;
    RECT placed;
    if ((frame.cx != record.frame.cx || frame.cy != record.frame.cy) && GetWindowRect(window, &placed)) {
        const POINT centre{placed.left + (placed.right - placed.left) / 2, placed.top + (placed.bottom - placed.top) / 2};
        record.frame = frame;
        const SIZE outer = outerSize();
        SetWindowPos(window, nullptr, centre.x - outer.cx / 2, centre.y - outer.cy / 2, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (record.owner != nullptr) SetTimer(window, ownerWatchTimer, ownerWatchMs, watchOwner);
}

void captionedDpiChanged(HWND window, UINT dpi, const RECT& suggested) {
    MainWindowRecord& record = mainWindowRecord;
    record.frame = frameSize(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), dpi);
    const SIZE outer = outerSize();
    SetWindowPos(window, nullptr, suggested.left, suggested.top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void allowCaptionedSize(MINMAXINFO& info) {
    // The core's limits are the window's design size at 96 DPI; the frame may be bigger.
    const SIZE outer = outerSize();
    info.ptMaxTrackSize.x = std::max(info.ptMaxTrackSize.x, outer.cx);
    info.ptMaxTrackSize.y = std::max(info.ptMaxTrackSize.y, outer.cy);
}

}  // namespace platform::win32
