// monitors.cpp — black windows over every monitor but the primary one during a
// full-screen run, so the show is the only thing lit.
//
// The covers never take the focus (keys stay with the show's window) and have no show
// logic: a close of any of them is passed on to the main window, which ends the run as
// its own close would, and they go when the main window is destroyed.
#include <windows.h>

#include <vector>

#include "platform/win32/win32_state.h"

namespace platform::win32 {

namespace {

constexpr const wchar_t* coverClassName = L"Glimmerset Monitor Cover";

// Made and removed on the user-interface thread only.
std::vector<HWND> coverWindows;

LRESULT CALLBACK coverProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CLOSE:
        if (const HWND main = mainWindowRecord.handle.load()) PostMessageW(main, WM_CLOSE, 0, 0);
        return 0;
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

}  // namespace

void coverOtherMonitors(HINSTANCE instance) {
    std::vector<RECT> others;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&others));
    if (others.empty() || !registerCoverClass(instance)) return;
    for (const RECT& r : others) {
        const HWND cover = CreateWindowExW(WS_EX_NOACTIVATE, coverClassName, L"", WS_POPUP, r.left, r.top,
                                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
        if (cover == nullptr) continue;  // that monitor stays as it was; the show goes on
        ShowWindow(cover, SW_SHOWNOACTIVATE);
        coverWindows.push_back(cover);
    }
}

void removeMonitorCovers() {
    for (const HWND cover : coverWindows) DestroyWindow(cover);
    coverWindows.clear();
}

}  // namespace platform::win32
