// wayland_window.cpp — the saver's one window (the show's surface) and its device-context
// tokens. The surfaces exist from start-up on (openSaver); createMainWindow only makes
// them the program's window. Size and place are the output's: the core is told the
// show's output's size in pixels as the screen's.
#include "platform/messages.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"

namespace platform::wayland {

int screenWidth() { return saverDisplay.width.load(); }
int screenHeight() { return saverDisplay.height.load(); }

bool clientRect(WindowHandle window, Rect& out) {
    if (!saverLoop.isOurWindow(window)) return false;
    out = Rect{0, 0, saverDisplay.width.load(), saverDisplay.height.load()};
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (saverDisplay.showOutput == nullptr || saverLoop.hasWindow() || !saverLoop.onUiThread()) return 0;
    return saverLoop.adoptWindow(saverWindow, spec.procedure) ? saverWindow : 0;
}

// The layer shell places, stacks and sizes the surfaces.
void showWindow(WindowHandle, int) {}
void bringToFront(WindowHandle) {}

void updateWindow(WindowHandle window) {
    if (!saverLoop.isOurWindow(window)) return;
    saverLoop.runOnUiThread([] { return saverLoop.callProcedure(msg::Paint, 0, 0); }, 0);
}

// The pointer is hidden on every surface it enters: only the display counter is kept.
int showCursor(bool show) { return saverLoop.showCursor(show); }

DeviceContext windowDeviceContext(WindowHandle window) { return saverLoop.isOurWindow(window) ? window : 0; }
void releaseDeviceContext(WindowHandle, DeviceContext) {}  // a token holds no resource
DeviceContext beginPaint(WindowHandle window) { return windowDeviceContext(window); }
void endPaint(WindowHandle) {}

}  // namespace platform::wayland
