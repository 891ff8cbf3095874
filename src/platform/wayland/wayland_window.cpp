// wayland_window.cpp — the saver's one window (the show's surface) and its device-context
// tokens. The surfaces exist from start-up on (openSaver); createMainWindow only makes
// them the program's window. Size and place are the output's: the core is told the
// show's output's size in pixels as the screen's.
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"
#include "shell/messages.h"

namespace platform::wayland {

int screenWidth() { return saverDisplay.width.load(); }
int screenHeight() { return saverDisplay.height.load(); }

bool clientRect(WindowHandle window, Rect& out) {
    if (!isOurWindow(window)) return false;
    out = Rect{0, 0, saverDisplay.width.load(), saverDisplay.height.load()};
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (saverDisplay.showOutput == nullptr || saverLoop.handle.load() != 0 || !onUiThread()) return 0;
    saverLoop.procedure = spec.procedure;
    saverLoop.handle = saverWindow;
    if (callProcedure(msg::Create, 0, 0) == -1) {
        forgetWindow();
        return 0;
    }
    return saverWindow;
}

// The layer shell places, stacks and sizes the surfaces.
void showWindow(WindowHandle, int) {}
void bringToFront(WindowHandle) {}

void updateWindow(WindowHandle window) {
    if (!isOurWindow(window)) return;
    runOnUiThread([] { return callProcedure(msg::Paint, 0, 0); }, 0);
}

// The pointer is hidden on every surface it enters: only the display counter is kept.
int showCursor(bool show) { return saverLoop.cursorCount.fetch_add(show ? 1 : -1) + (show ? 1 : -1); }

DeviceContext windowDeviceContext(WindowHandle window) { return isOurWindow(window) ? window : 0; }
void releaseDeviceContext(WindowHandle, DeviceContext) {}  // a token holds no resource
DeviceContext beginPaint(WindowHandle window) { return windowDeviceContext(window); }
void endPaint(WindowHandle) {}

}  // namespace platform::wayland
