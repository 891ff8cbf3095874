// sdl_keys.cpp — the key translation and the key-state table.
//
// The table is written by the user-interface thread as key events arrive and read by the
// worker's held-key poll, so it is a row of atomic words and never asks SDL itself.
#include "platform/sdl/sdl_keys.h"

#include <atomic>
#include <cstdint>

#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

namespace {

// One record per virtual-key code: down now, and pressed since the last query.
struct KeyStateTable {
    std::atomic<std::uint32_t> down[256];
    std::atomic<std::uint32_t> pressedSinceQuery[256];
};
KeyStateTable keyStates;

constexpr int LeftShift = 0xA0, RightShift = 0xA1, LeftControl = 0xA2, RightControl = 0xA3;
constexpr int LeftMenu = 0xA4, RightMenu = 0xA5;

// Letters and digits follow the keyboard layout, as the system's own codes do.
int codeOfSymbol(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return vk::KeyA + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return vk::Key0 + (sym - SDLK_0);
    return 0;
}

// Everything else by the key's place on the keyboard (punctuation codes name places).
int codeOfScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return vk::KeyA + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return vk::Key0 + 1 + (code - SDL_SCANCODE_1);
    if (code == SDL_SCANCODE_0) return vk::Key0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return vk::F1 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return vk::F1 + 12 + (code - SDL_SCANCODE_F13);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return vk::Numpad0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return vk::Return;
    case SDL_SCANCODE_ESCAPE: return vk::Escape;
    case SDL_SCANCODE_BACKSPACE: return vk::Back;
    case SDL_SCANCODE_TAB: return vk::Tab;
    case SDL_SCANCODE_SPACE: return vk::Space;
    case SDL_SCANCODE_PAUSE: return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK: return vk::Capital;
    case SDL_SCANCODE_PAGEUP: return vk::Prior;
    case SDL_SCANCODE_PAGEDOWN: return vk::Next;
    case SDL_SCANCODE_END: return vk::End;
    case SDL_SCANCODE_HOME: return vk::Home;
    case SDL_SCANCODE_LEFT: return vk::Left;
    case SDL_SCANCODE_UP: return vk::Up;
    case SDL_SCANCODE_RIGHT: return vk::Right;
    case SDL_SCANCODE_DOWN: return vk::Down;
    case SDL_SCANCODE_INSERT: return vk::Insert;
    case SDL_SCANCODE_DELETE: return vk::Delete;
    case SDL_SCANCODE_SEMICOLON: return vk::Oem1;
    case SDL_SCANCODE_EQUALS: return vk::OemPlus;
    case SDL_SCANCODE_COMMA: return vk::OemComma;
    case SDL_SCANCODE_MINUS: return vk::OemMinus;
    case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
    case SDL_SCANCODE_SLASH: return vk::Oem2;
    case SDL_SCANCODE_GRAVE: return vk::Oem3;
    case SDL_SCANCODE_LEFTBRACKET: return vk::Oem4;
    case SDL_SCANCODE_BACKSLASH: return vk::Oem5;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::Oem6;
    case SDL_SCANCODE_APOSTROPHE: return vk::Oem7;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;  // the extra key beside left Shift
    case SDL_SCANCODE_KP_0: return vk::Numpad0;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::Multiply;
    case SDL_SCANCODE_KP_PLUS: return vk::Add;
    case SDL_SCANCODE_KP_MINUS: return vk::Subtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::Decimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::Divide;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return vk::Shift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return vk::Control;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return vk::Menu;
    default: return 0;
    }
}

int sidedCode(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_LSHIFT: return LeftShift;
    case SDL_SCANCODE_RSHIFT: return RightShift;
    case SDL_SCANCODE_LCTRL: return LeftControl;
    case SDL_SCANCODE_RCTRL: return RightControl;
    case SDL_SCANCODE_LALT: return LeftMenu;
    case SDL_SCANCODE_RALT: return RightMenu;
    default: return 0;
    }
}

}  // namespace

KeyCodes virtualKeyOf(const SDL_Keysym& key) {
    KeyCodes codes;
    codes.sided = sidedCode(key.scancode);
    codes.generic = codeOfSymbol(key.sym);
    if (codes.generic == 0) codes.generic = codeOfScancode(key.scancode);
    return codes;
}

void recordKeyState(const KeyCodes& codes, bool down) {
    if (codes.generic == 0) return;
    auto set = [down](int code) {
        keyStates.down[code] = down ? 1u : 0u;
        if (down) keyStates.pressedSinceQuery[code] = 1u;
    };
    if (codes.sided != 0) {
        set(codes.sided);
        // The shared code stays down while either side is held.
        const int other = codes.sided ^ 1;
        keyStates.down[codes.generic] = (down || keyStates.down[other].load()) ? 1u : 0u;
        if (down) keyStates.pressedSinceQuery[codes.generic] = 1u;
    } else {
        set(codes.generic);
    }
}

bool keyHeld(int virtualKey) {
    return keyStates.down[virtualKey & 0xFF].load() != 0;
}

void resetKeyStates() {
    for (int i = 0; i < 256; ++i) {
        keyStates.down[i] = 0;
        keyStates.pressedSinceQuery[i] = 0;
    }
}

std::uint16_t asyncKeyState(int virtualKey) {
    const int code = virtualKey & 0xFF;
    std::uint16_t state = keyStates.down[code].load() != 0 ? 0x8000 : 0;
    if (keyStates.pressedSinceQuery[code].exchange(0) != 0) state |= 1;
    return state;
}

bool keysSteerShow() { return true; }

}  // namespace platform::sdl
