// wayland_input.cpp — the seat: its pointer and keyboard, there only while the seat has
// them. Input never steers the saver; it ends it. A key press, a button, the wheel, or a
// pointer that moves away from where it entered (saver_rules.h) is the user's return.
// The pointer is hidden on every surface it enters.
#include "platform/wayland/wayland_state.h"

#include <unistd.h>

#include <algorithm>

namespace platform::wayland {

namespace {

constexpr std::uint32_t seatVersion = 5;  // pointer frames; release requests

void onPointerEnter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);  // no cursor image: hidden
    // A surface appearing under a resting pointer gets an enter too: only motion from
    // here on counts.
    pointerEntered(saverDisplay.pointerOrigin, wl_fixed_to_double(x), wl_fixed_to_double(y));
    seatFocusEvent(FocusEvent::PointerEnter, surface);
}

void onPointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface* surface) {
    seatFocusEvent(FocusEvent::PointerLeave, surface);
}

void onPointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    if (pointerMovedAway(saverDisplay.pointerOrigin, wl_fixed_to_double(x), wl_fixed_to_double(y))) endRun("the pointer moved");
}

void onPointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) endRun("a button was pressed");
}

// The wheel is the user's hand on the mouse as much as a button is.
void onPointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) { endRun("the wheel turned"); }

void onPointerFrame(void*, wl_pointer*) {}
void onPointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void onPointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void onPointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
void onPointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

const wl_pointer_listener pointerListener = {
    onPointerEnter, onPointerLeave,      onPointerMotion,   onPointerButton,      onPointerAxis,
    onPointerFrame, onPointerAxisSource, onPointerAxisStop, onPointerAxisDiscrete, onPointerAxisValue120,
};

// The keymap says what keys mean; here every key means the same, so it is only closed.
void onKeyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }

// Keys already held when the focus came are no press.
void onKeyboardEnter(void*, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
    seatFocusEvent(FocusEvent::KeyboardEnter, surface);
}
void onKeyboardLeave(void*, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    seatFocusEvent(FocusEvent::KeyboardLeave, surface);
}

void onKeyboardKey(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) endRun("a key was pressed");
}

void onKeyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t) {}
void onKeyboardRepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener = {onKeyboardKeymap, onKeyboardEnter,     onKeyboardLeave,
                                               onKeyboardKey,    onKeyboardModifiers, onKeyboardRepeatInfo};

void releasePointer() {
    SaverDisplay& d = saverDisplay;
    if (d.pointer == nullptr) return;
    if (wl_pointer_get_version(d.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(d.pointer);
    else
        wl_pointer_destroy(d.pointer);
    d.pointer = nullptr;
}

void releaseKeyboard() {
    SaverDisplay& d = saverDisplay;
    if (d.keyboard == nullptr) return;
    if (wl_keyboard_get_version(d.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(d.keyboard);
    else
        wl_keyboard_destroy(d.keyboard);
    d.keyboard = nullptr;
}

// Devices come and go (a keyboard plugged in, a virtual one made by a tool).
void onSeatCapabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    SaverDisplay& d = saverDisplay;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    d.seatFocus.pointer = pointer;  // what could show a locker's hold (saver_rules.h)
    d.seatFocus.keyboard = keyboard;
    if (pointer && d.pointer == nullptr) {
        d.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(d.pointer, &pointerListener, nullptr);
    } else if (!pointer) {
        releasePointer();
    }
    if (keyboard && d.keyboard == nullptr) {
        d.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(d.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard) {
        releaseKeyboard();
    }
}

void onSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {onSeatCapabilities, onSeatName};

}  // namespace

// The first seat only: the one a single user sits at.
void bindSeat(std::uint32_t globalName, std::uint32_t version) {
    SaverDisplay& d = saverDisplay;
    if (d.seat != nullptr) return;
    d.seat = static_cast<wl_seat*>(
        wl_registry_bind(d.registry, globalName, &wl_seat_interface, std::min(version, seatVersion)));
    d.seatName = globalName;
    wl_seat_add_listener(d.seat, &seatListener, nullptr);
}

void releaseSeat() {
    SaverDisplay& d = saverDisplay;
    if (d.seat == nullptr) return;
    releaseKeyboard();
    releasePointer();
    if (wl_seat_get_version(d.seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(d.seat);
    else
        wl_seat_destroy(d.seat);
    d.seat = nullptr;
    d.seatName = 0;
    d.seatFocus.keyboard = d.seatFocus.pointer = false;
}

}  // namespace platform::wayland
