// win32_state.h — what the Windows backend's files share: the main window's record and
// the helpers that convert between platform.h handles and Win32 handles.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/platform.h"

namespace platform::win32 {

struct MainWindowRecord {
    std::atomic<HWND> handle{nullptr};        // set at WM_NCCREATE, cleared at WM_NCDESTROY
    std::atomic<DWORD> uiThread{0};           // the thread that created it (runs the loop)
    WindowProcedure procedure = nullptr;      // the core's procedure
    WindowKind kind = WindowKind::FullScreen;
    // A message of the backend's own, posted to the main window: the user-interface thread
    // brings the window to the front when the worker asks for it. Registered by name, so
    // it can never meet a number the core or the system uses.
    std::atomic<UINT> bringToFrontRequest{0};
    // A captioned window sized from its client area (captioned.cpp), user-interface thread
    // only: that area, the frame round it at the window's DPI, and the owner it closes with.
    SIZE client{0, 0};
    SIZE frame{0, 0};
    HWND owner = nullptr;
};
extern MainWindowRecord mainWindowRecord;

inline HWND toHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
inline WindowHandle fromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }
inline HDC toHdc(DeviceContext dc) { return reinterpret_cast<HDC>(dc); }
inline DeviceContext fromHdc(HDC dc) { return reinterpret_cast<DeviceContext>(dc); }

// The captioned window sized from the client area its WindowSpec asks for (captioned.cpp):
// where to make it (centred on its owner, or on the WindowSpec's rectangle), then, once made, the
// frame at its own DPI and the watch on its owner; a new DPI; the track limits it needs.
RECT placeCaptionedWindow(const WindowSpec& spec, DWORD style, HWND owner);
void finishCaptionedWindow(HWND window);
void captionedDpiChanged(HWND window, UINT dpi, const RECT& suggested);
void allowCaptionedSize(MINMAXINFO& info);

// The monitors other than the primary one, covered while a full-screen run shows by windows
// that show the main window's picture fitted to each monitor (monitors.cpp): made with the
// main window and removed at its WM_DESTROY (user-interface thread); showOnMonitorCovers
// takes each presented frame (bottom-up, frameWidth x frameHeight) from any thread.
void coverOtherMonitors(HINSTANCE instance);
void showOnMonitorCovers(const std::uint32_t* frame, int frameWidth, int frameHeight);
void removeMonitorCovers();

// The power state for the show (power.cpp), on the user-interface thread: watched from the
// main window's WM_CREATE to its WM_DESTROY; each WM_POWERBROADCAST is followed.
void watchPower(HWND window);
void unwatchPower();
void followPowerBroadcast(HWND window, WPARAM event, LPARAM data);

}  // namespace platform::win32
