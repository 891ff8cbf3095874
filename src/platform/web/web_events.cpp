// web_events.cpp — keyboard, mouse, focus and size events of the page as window messages
// with the virtual-key codes of platform/messages.h, in the order the browser delivers them.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/messages.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_state.h"

namespace platform::web {

namespace {

constexpr const char* canvasTarget = "#show";

// Alt turns keys into system keys, as on the desktop the show was designed on: the show
// ignores those, so Alt combinations never reach its commands.
struct AltTracking {
    bool otherKeySinceAlt = false;  // a key went down while Alt was held
};
AltTracking altTracking;
bool eventsRegistered = false;

constexpr WParam buttonLeft = 0x01, buttonRight = 0x02, keyShift = 0x04, keyControl = 0x08,
                 buttonMiddle = 0x10;

LParam packPosition(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16));
}

WParam mouseKeyFlags(unsigned short buttons) {
    WParam flags = 0;
    if (buttons & 1) flags |= buttonLeft;
    if (buttons & 2) flags |= buttonRight;
    if (buttons & 4) flags |= buttonMiddle;
    if (keyHeld(vk::Shift)) flags |= keyShift;
    if (keyHeld(vk::Control)) flags |= keyControl;
    return flags;
}

// The browser keeps the keys it needs itself: full screen, developer tools, and every
// shortcut with Ctrl or Cmd (paste, reload, close the tab). The show still hears them.
bool browserKeepsKey(const EmscriptenKeyboardEvent& key, int code) {
    return key.ctrlKey || key.metaKey || key.altKey || code == vk::F1 + 10 || code == vk::F1 + 11 ||
           code == vk::Tab || code == 0;
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent* key, void*) {
    const KeyCodes codes = virtualKeyOf(key->code, key->key);
    if (codes.generic == 0 || pageWindow.handle == 0) return EM_FALSE;
    const bool down = eventType == EMSCRIPTEN_EVENT_KEYDOWN;
    recordKeyState(codes, down);
    const bool isAlt = codes.generic == vk::Menu;
    const bool altHeld = keyHeld(vk::Menu) && !keyHeld(vk::Control);
    bool system;
    if (isAlt) {
        // Alt alone is a system key; released after another key it is a plain key up.
        if (down && !key->repeat) altTracking.otherKeySinceAlt = false;
        system = down || !altTracking.otherKeySinceAlt;
    } else {
        if (down && keyHeld(vk::Menu)) altTracking.otherKeySinceAlt = true;
        system = altHeld;
    }
    // Key lParam: repeat count 1, previous state (bit 30), transition (bit 31).
    LParam l = 1;
    if (key->repeat || !down) l |= LParam(1) << 30;
    if (!down) l |= LParam(1) << 31;
    const unsigned message = down ? (system ? msg::SysKeyDown : msg::KeyDown)
                                  : (system ? msg::SysKeyUp : msg::KeyUp);
    callProcedure(message, static_cast<WParam>(codes.generic), l);
    return browserKeepsKey(*key, codes.generic) ? EM_FALSE : EM_TRUE;
}

// Page coordinates of the canvas element to pixels of the canvas picture.
void canvasPosition(const EmscriptenMouseEvent& mouse, int& x, int& y) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(canvasTarget, &cssWidth, &cssHeight);
    x = cssWidth > 0 ? static_cast<int>(mouse.targetX * pageWindow.width / cssWidth) : static_cast<int>(mouse.targetX);
    y = cssHeight > 0 ? static_cast<int>(mouse.targetY * pageWindow.height / cssHeight) : static_cast<int>(mouse.targetY);
}

EM_BOOL onMouse(int eventType, const EmscriptenMouseEvent* mouse, void*) {
    if (pageWindow.handle == 0) return EM_FALSE;
    int x = 0, y = 0;
    canvasPosition(*mouse, x, y);
    const WParam flags = mouseKeyFlags(mouse->buttons);
    unsigned message = 0;
    if (eventType == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        message = msg::MouseMove;
    } else {
        const bool down = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
        switch (mouse->button) {
        case 0: message = down ? msg::LButtonDown : msg::LButtonUp; break;
        case 1: message = down ? msg::MButtonDown : msg::MButtonUp; break;
        case 2: message = down ? msg::RButtonDown : msg::RButtonUp; break;
        default: return EM_FALSE;
        }
    }
    callProcedure(message, flags, packPosition(x, y));
    return EM_FALSE;  // the page's own handlers (full screen on a click) see it too
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    followCanvasSize();
    return EM_FALSE;
}

// A page that loses the keyboard never hears the key-ups of the keys still held.
EM_BOOL onBlur(int, const EmscriptenFocusEvent*, void*) {
    for (const int code : heldKeys()) {
        KeyCodes codes;
        codes.generic = code;
        recordKeyState(codes, false);
        if (pageWindow.handle != 0) callProcedure(msg::KeyUp, static_cast<WParam>(code), LParam(1) | LParam(3) << 30);
    }
    resetKeyStates();
    altTracking = AltTracking{};
    return EM_FALSE;
}

}  // namespace

// A page that changed size or pixel ratio: the canvas follows at once, the show at its next frame.
void followCanvasSize() {
    if (pageWindow.handle == 0) return;
    int width = 0, height = 0;
    canvasSizeForPage(width, height);
    if (width == pageWindow.width && height == pageWindow.height) return;
    resizeCanvas(width, height);
    callProcedure(msg::ClientResized, 0, (width & 0xFFFF) | ((height & 0xFFFF) << 16));
    callProcedure(msg::Paint, 0, 0);
}

void registerPageEvents() {
    if (eventsRegistered) return;
    eventsRegistered = true;
    const char* document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(document, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(document, nullptr, EM_FALSE, onKey);
    emscripten_set_mousemove_callback(canvasTarget, nullptr, EM_FALSE, onMouse);
    emscripten_set_mousedown_callback(canvasTarget, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(canvasTarget, nullptr, EM_FALSE, onMouse);
    emscripten_set_resize_callback(window, nullptr, EM_FALSE, onResize);
    emscripten_set_blur_callback(window, nullptr, EM_FALSE, onBlur);
    watchCanvasSize();
    watchBattery();
}

}  // namespace platform::web

// The page's size watch (web_window.cpp) calls this.
extern "C" EMSCRIPTEN_KEEPALIVE void glimmerset_canvas_changed() { platform::web::followCanvasSize(); }
