// sdl_loop.cpp — the message loop: SDL events become calls of the window procedure with
// the message numbers and virtual-key codes of platform/messages.h, in the order they arrive;
// the power state comes in among them from the power watcher's thread (power_bus.h).
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/common/posix/power_bus.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_state.h"

namespace platform::sdl {

namespace {

// Alt turns keys into system keys, as on the desktop the show was designed on: the show
// ignores those, so Alt combinations never reach its commands.
struct AltTracking {
    bool otherKeySinceAlt = false;  // a key went down while Alt was held
};
AltTracking altTracking;

constexpr WParam buttonLeft = 0x01, buttonRight = 0x02, keyShift = 0x04, keyControl = 0x08,
                 buttonMiddle = 0x10;

WParam mouseKeyFlags(Uint32 buttons) {
    WParam flags = 0;
    if (buttons & SDL_BUTTON_LMASK) flags |= buttonLeft;
    if (buttons & SDL_BUTTON_RMASK) flags |= buttonRight;
    if (buttons & SDL_BUTTON_MMASK) flags |= buttonMiddle;
    if (keyHeld(vk::Shift)) flags |= keyShift;
    if (keyHeld(vk::Control)) flags |= keyControl;
    return flags;
}

LParam packPosition(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(x) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16));
}

void dispatchKey(const SDL_KeyboardEvent& key) {
    const KeyCodes codes = virtualKeyOf(key.keysym);
    if (codes.generic == 0) return;
    const bool down = key.type == SDL_KEYDOWN;
    recordKeyState(codes, down);
    const bool isAlt = codes.generic == vk::Menu;
    const bool altHeld = keyHeld(vk::Menu) && !keyHeld(vk::Control);
    bool system;
    if (isAlt) {
        // Alt alone is a system key; released after another key it is a plain key up.
        if (down && !key.repeat) altTracking.otherKeySinceAlt = false;
        system = down || !altTracking.otherKeySinceAlt;
    } else {
        if (down && keyHeld(vk::Menu)) altTracking.otherKeySinceAlt = true;
        system = altHeld;
    }
    // Key lParam: repeat count 1, scan code, previous state (bit 30), transition (bit 31).
    LParam l = 1 | (static_cast<LParam>(key.keysym.scancode & 0xFF) << 16);
    if (key.repeat || !down) l |= LParam(1) << 30;
    if (!down) l |= LParam(1) << 31;
    const unsigned message = down ? (system ? msg::SysKeyDown : msg::KeyDown)
                                  : (system ? msg::SysKeyUp : msg::KeyUp);
    callProcedure(message, static_cast<WParam>(codes.generic), l);
}

void dispatchButton(const SDL_MouseButtonEvent& button) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    unsigned message;
    switch (button.button) {
    case SDL_BUTTON_LEFT: message = down ? msg::LButtonDown : msg::LButtonUp; break;
    case SDL_BUTTON_RIGHT: message = down ? msg::RButtonDown : msg::RButtonUp; break;
    case SDL_BUTTON_MIDDLE: message = down ? msg::MButtonDown : msg::MButtonUp; break;
    default: return;
    }
    callProcedure(message, mouseKeyFlags(SDL_GetMouseState(nullptr, nullptr)),
                  packPosition(button.x, button.y));
}

// Every close, from outside or sent (Alt+F4, the display-change notice, the worker's end):
// waiting worker calls are released first, so a procedure that stops the worker never
// waits on a worker that waits on it.
std::intptr_t dispatchClose(WParam w, LParam l) {
    beginClose();
    const std::intptr_t result = callProcedure(msg::Close, w, l);
    endClose();
    return result;
}

// A close from outside: the window manager, a signal, the window destroyed.
void dispatchOutsideClose() {
    if (desktopWindow.handle.load() == 0) return;
    dispatchClose(0, 0);
}

void dispatchWindowEvent(const SDL_WindowEvent& event) {
    if (desktopWindow.window == nullptr || event.windowID != desktopWindow.handle.load()) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        callProcedure(msg::Paint, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        desktopWindow.clientWidth = event.data1;
        desktopWindow.clientHeight = event.data2;
        windowSizeChanged();
        // A texture is stretched over the window; the window's own picture is its size, so
        // the show follows the new size, as it follows a page or the daemon's window.
        if (!presentsThroughRenderer())
            callProcedure(msg::ClientResized, 0, (event.data1 & 0xFFFF) | ((event.data2 & 0xFFFF) << 16));
        handleDisplayMaybeChanged();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        handleDisplayMaybeChanged();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        dispatchOutsideClose();
        break;
    default:
        break;
    }
}

void dispatchUserEvent(const SDL_UserEvent& event) {
    switch (event.code) {
    case CallsPending: runPendingCalls(); break;
    case TimerTick:
        deliverTimerTick(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(event.data1)),
                         static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.data2)));
        break;
    case ApplyCursor: applyCursorVisibility(); break;
    case DestroyRetired: destroyRetiredWindow(); break;
    case PowerChanged: callProcedure(msg::PowerChanged, reinterpret_cast<std::uintptr_t>(event.data1), 0); break;
    default: break;  // Wake: only ends the wait
    }
}

void dispatchEvent(const SDL_Event& event) {
    if (event.type == desktopLoop.eventType) {
        dispatchUserEvent(event.user);
        return;
    }
    switch (event.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: dispatchKey(event.key); break;
    case SDL_MOUSEMOTION:
        callProcedure(msg::MouseMove, mouseKeyFlags(event.motion.state),
                      packPosition(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: dispatchButton(event.button); break;
    case SDL_MOUSEWHEEL: {
        int mx = 0, my = 0;
        const Uint32 buttons = SDL_GetMouseState(&mx, &my);
        const WParam delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(event.wheel.y * 120));
        callProcedure(msg::MouseWheel, mouseKeyFlags(buttons) | (delta << 16), packPosition(mx, my));
        break;
    }
    case SDL_WINDOWEVENT: dispatchWindowEvent(event.window); break;
    case SDL_DISPLAYEVENT: handleDisplayMaybeChanged(); break;
    case SDL_QUIT: dispatchOutsideClose(); break;  // a signal, or the last window closed
    default: break;
    }
}

// On the power watcher's thread: the state goes to the window through the event queue.
void pushPowerState(unsigned bits) { pushUserEvent(PowerChanged, bits, 0); }

}  // namespace

int runMessageLoop() {
    if (!onUiThread()) return desktopLoop.quitCode.load();
    // SDL's own loop cannot poll the system bus: a small thread of ours does, and posts.
    common::startPowerWatchThread(pushPowerState);
    while (!desktopLoop.quitRequested.load()) {
        SDL_Event event;
        // The timeout only guards against a lost wake-up; quits and calls push events.
        if (SDL_WaitEventTimeout(&event, 100) == 1) dispatchEvent(event);
        if (windowDestroyedOutside() && desktopWindow.handle.load() != 0) dispatchOutsideClose();
    }
    desktopLoop.loopEnded = true;
    common::stopPowerWatchThread();
    releaseAllWaiters();
    // The process ends after the loop: the window goes without further messages.
    destroyMainWindow(false);
    return desktopLoop.quitCode.load();
}

void postQuit(int code) {
    desktopLoop.quitCode = code;
    desktopLoop.quitRequested = true;
    pushUserEvent(Wake, 0, 0);
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!isOurWindow(window)) return 0;
    return runOnUiThread([message, w, l] {
        return message == msg::Close ? dispatchClose(w, l) : callProcedure(message, w, l);
    }, 0, true);
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (!isOurWindow(window)) return 0;
    switch (message) {
    case msg::Close:
        runOnUiThread([] { destroyMainWindow(true); return std::intptr_t(0); }, 0, true);
        return 0;
    case msg::SysKeyDown:
        // Alt+F4 closes the window, as the system's default handling does.
        if (w == static_cast<WParam>(vk::F1 + 3) && keyHeld(vk::Menu))
            return sendMessage(window, msg::Close, 0, 0);
        return 0;
    default:
        return 0;
    }
}

void resetLoopTracking() { altTracking = AltTracking{}; }

}  // namespace platform::sdl
