// window.cpp — the main window, its class and procedure, and the message loop.
//
// The native procedure hands every message to the core's procedure as it comes, but the
// core's resize and power messages, which only another program could send here (the power
// message is made from WM_POWERBROADCAST, power.cpp): the core's message
// numbers are the system's, and what the core does not handle it passes back through
// defaultWindowProcedure to DefWindowProcW (which also turns Alt+F4 into a close). A
// captioned window sized from its client area also has its DPI changes and track limits
// seen to here (captioned.cpp). Messages sent while CreateWindowExW runs (WM_GETMINMAXINFO, WM_CREATE) reach
// the core too, because the record names the procedure before the window is made.
#include <windows.h>

#include <cstddef>

#include "platform/messages.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"

namespace platform::win32 {

// The core speaks the system's numbers; messages and their records pass through unchanged.
static_assert(msg::Create == WM_CREATE && msg::Destroy == WM_DESTROY && msg::Paint == WM_PAINT &&
              msg::Close == WM_CLOSE && msg::GetMinMaxInfo == WM_GETMINMAXINFO &&
              msg::DisplayChange == WM_DISPLAYCHANGE && msg::KeyDown == WM_KEYDOWN && msg::KeyUp == WM_KEYUP &&
              msg::SysKeyDown == WM_SYSKEYDOWN && msg::SysKeyUp == WM_SYSKEYUP && msg::Timer == WM_TIMER &&
              msg::MouseMove == WM_MOUSEMOVE && msg::LButtonDown == WM_LBUTTONDOWN &&
              msg::LButtonUp == WM_LBUTTONUP && msg::RButtonDown == WM_RBUTTONDOWN &&
              msg::RButtonUp == WM_RBUTTONUP && msg::MButtonDown == WM_MBUTTONDOWN &&
              msg::MButtonUp == WM_MBUTTONUP && msg::MouseWheel == WM_MOUSEWHEEL && msg::Copy == WM_COPY &&
              msg::Paste == WM_PASTE);
static_assert(vk::Escape == VK_ESCAPE && vk::Menu == VK_MENU && vk::F1 == VK_F1 && vk::Oem7 == VK_OEM_7 &&
              vk::Numpad0 == VK_NUMPAD0 && vk::Prior == VK_PRIOR && vk::Cancel == VK_CANCEL);
static_assert(sizeof(msg::MinMaxInfo) == sizeof(MINMAXINFO) &&
              offsetof(msg::MinMaxInfo, maxTrackX) == offsetof(MINMAXINFO, ptMaxTrackSize.x) &&
              offsetof(msg::MinMaxInfo, maxTrackY) == offsetof(MINMAXINFO, ptMaxTrackSize.y) &&
              offsetof(msg::MinMaxInfo, minTrackX) == offsetof(MINMAXINFO, ptMinTrackSize.x));

MainWindowRecord mainWindowRecord;

namespace {

HINSTANCE programInstance() { return GetModuleHandleW(nullptr); }

LRESULT CALLBACK mainWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) mainWindowRecord.handle = window;
    if (message == mainWindowRecord.bringToFrontRequest.load() && message != 0) {
        SetForegroundWindow(window);
        BringWindowToTop(window);
        return 0;
    }
    // The core's message for a window resized under the show is sent only by backends whose
    // window someone else resizes (the X hack's, the page's); this one never sends it. Its
    // number is one any program may post to any window, so here it could only come from
    // outside, asking for a frame of up to 65535 x 65535: it never reaches the core.
    if (message == msg::ClientResized) return 0;
    // The core's power message is made here from the system's own notifications; a post of
    // its number from outside is dropped like the resize.
    if (message == msg::PowerChanged) return 0;
    if (message == WM_POWERBROADCAST) {
        if (mainWindowRecord.kind != WindowKind::Child) followPowerBroadcast(window, w, l);
        return TRUE;
    }
    const bool fitted = mainWindowRecord.client.cx > 0;
    if (message == WM_DPICHANGED && fitted && l != 0) {
        captionedDpiChanged(window, HIWORD(w), *reinterpret_cast<const RECT*>(l));
        return 0;
    }
    if (message == WM_DESTROY) {
        removeMonitorCovers();
        unwatchPower();
    }
    const WindowProcedure core = mainWindowRecord.procedure;
    const LRESULT result = core != nullptr ? core(fromHwnd(window), message, w, l)
                                           : DefWindowProcW(window, message, w, l);
    if (message == WM_GETMINMAXINFO && fitted && l != 0) allowCaptionedSize(*reinterpret_cast<MINMAXINFO*>(l));
    // A preview draws a few frames into a small window: the full-screen show and the
    // settings follow the power state, the preview has no need to.
    if (message == WM_CREATE && result != -1 && mainWindowRecord.kind != WindowKind::Child) watchPower(window);
    if (message == WM_NCDESTROY) mainWindowRecord.handle = nullptr;
    return result;
}

bool registerWindowClass(const WindowSpec& spec, HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mainWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = spec.title;
    if (spec.kind == WindowKind::Child) {
        // The preview draws every pixel itself: no icon, cursor or background.
        windowClass.style = CS_PARENTDC;
    } else {
        windowClass.hIcon = LoadIconW(instance, L"ICON_MAIN");
        if (windowClass.hIcon == nullptr) windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    }
    return RegisterClassExW(&windowClass) != 0;
}

DWORD windowStyle(WindowKind kind) {
    switch (kind) {
    case WindowKind::Child: return WS_CHILD | WS_VISIBLE | WS_DISABLED;
    case WindowKind::Captioned: return WS_CAPTION | WS_SYSMENU;
    case WindowKind::FullScreen: break;
    }
    return WS_POPUP;
}

}  // namespace

// --- window ----------------------------------------------------------------------------

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

bool clientRect(WindowHandle window, Rect& out) {
    RECT r;
    if (window == 0 || !IsWindow(toHwnd(window)) || !GetClientRect(toHwnd(window), &r)) return false;
    out = Rect{r.left, r.top, r.right, r.bottom};
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (spec.title == nullptr || spec.procedure == nullptr || mainWindowRecord.handle.load() != nullptr)
        return 0;
    const HINSTANCE instance = programInstance();
    if (!registerWindowClass(spec, instance)) return 0;
    mainWindowRecord.procedure = spec.procedure;
    mainWindowRecord.kind = spec.kind;
    mainWindowRecord.uiThread = GetCurrentThreadId();
    mainWindowRecord.bringToFrontRequest = RegisterWindowMessageW(L"Glimmerset bring to front");
    const DWORD style = windowStyle(spec.kind);
    RECT placed{spec.x, spec.y, spec.x + spec.width, spec.y + spec.height};
    HWND parent = spec.kind == WindowKind::Child ? toHwnd(spec.parent) : nullptr;
    const bool fitted = spec.kind == WindowKind::Captioned && spec.clientWidth > 0 && spec.clientHeight > 0;
    if (fitted) {
        // An owner that is no window (a stale handle after "/c:") is no owner: the window
        // still opens, centred on the screen.
        const HWND owner = spec.parent != 0 && IsWindow(toHwnd(spec.parent)) ? toHwnd(spec.parent) : nullptr;
        placed = placeCaptionedWindow(spec, style, owner);
        parent = owner;
    }
    const HWND window = CreateWindowExW(0, spec.title, spec.title, style, placed.left, placed.top,
                                        placed.right - placed.left, placed.bottom - placed.top, parent, nullptr,
                                        instance, nullptr);
    if (window == nullptr) {
        // A bad preview parent, or a procedure that refused WM_CREATE.
        mainWindowRecord.procedure = nullptr;
        mainWindowRecord.handle = nullptr;
        mainWindowRecord.client = SIZE{0, 0};
        mainWindowRecord.owner = nullptr;
        UnregisterClassW(spec.title, instance);
        return 0;
    }
    if (fitted) finishCaptionedWindow(window);
    if (spec.kind == WindowKind::FullScreen) coverOtherMonitors(instance);
    return fromHwnd(window);
}

void showWindow(WindowHandle window, int showCommand) { ShowWindow(toHwnd(window), showCommand); }

void updateWindow(WindowHandle window) { UpdateWindow(toHwnd(window)); }

void bringToFront(WindowHandle window) {
    const HWND hwnd = toHwnd(window);
    if (hwnd == nullptr || !IsWindow(hwnd)) return;
    // From the worker this is only a request: moving a window of another thread would wait
    // for that thread, and the user-interface thread may be busy stopping the worker.
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) {
        const UINT request = mainWindowRecord.bringToFrontRequest.load();
        if (request != 0) PostMessageW(hwnd, request, 0, 0);
        return;
    }
    SetForegroundWindow(hwnd);
    BringWindowToTop(hwnd);
}

int showCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

// --- events ----------------------------------------------------------------------------

int runMessageLoop() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 0;  // the queue itself failed: nothing more can arrive
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void postQuit(int code) {
    // The quit belongs to the loop's thread, whichever thread asks for it.
    const DWORD uiThread = mainWindowRecord.uiThread.load();
    if (uiThread == 0 || uiThread == GetCurrentThreadId())
        PostQuitMessage(code);
    else
        PostThreadMessageW(uiThread, WM_QUIT, static_cast<WPARAM>(code), 0);
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (window == 0) return 0;
    return SendMessageW(toHwnd(window), message, w, l);
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam w, LParam l) {
    return DefWindowProcW(toHwnd(window), message, w, l);
}

}  // namespace platform::win32
