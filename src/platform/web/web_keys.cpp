// web_keys.cpp — the page's keys as the virtual-key codes of the desktop, and the table
// behind asyncKeyState.
//
// Letters and digits follow the keyboard layout (the key's value), as the system's own
// codes do; every other key is known by its place on the keyboard (the DOM `code`), so
// punctuation keys give the codes of the same places as on the desktop.
#include <cstring>

#include "platform/messages.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_state.h"

namespace platform::web {

namespace {

struct KeyStateTable {
    bool down[256];
    bool pressedSinceQuery[256];
};
KeyStateTable keyStates{};

constexpr int LeftShift = 0xA0, RightShift = 0xA1, LeftControl = 0xA2, RightControl = 0xA3;
constexpr int LeftMenu = 0xA4, RightMenu = 0xA5;

struct NamedKey {
    const char* code;
    int virtualKey;
};

// The DOM names of the keys that are not letters, digits or function keys.
constexpr NamedKey placeNames[] = {
    {"Enter", vk::Return}, {"NumpadEnter", vk::Return}, {"Escape", vk::Escape},
    {"Backspace", vk::Back}, {"Tab", vk::Tab}, {"Space", vk::Space}, {"Pause", vk::Pause},
    {"CapsLock", vk::Capital}, {"PageUp", vk::Prior}, {"PageDown", vk::Next},
    {"End", vk::End}, {"Home", vk::Home}, {"ArrowLeft", vk::Left}, {"ArrowUp", vk::Up},
    {"ArrowRight", vk::Right}, {"ArrowDown", vk::Down}, {"Insert", vk::Insert},
    {"Delete", vk::Delete}, {"Semicolon", vk::Oem1}, {"Equal", vk::OemPlus},
    {"Comma", vk::OemComma}, {"Minus", vk::OemMinus}, {"Period", vk::OemPeriod},
    {"Slash", vk::Oem2}, {"Backquote", vk::Oem3}, {"BracketLeft", vk::Oem4},
    {"Backslash", vk::Oem5}, {"BracketRight", vk::Oem6}, {"Quote", vk::Oem7},
    {"IntlBackslash", 0xE2},  // the extra key beside left Shift
    {"Numpad0", vk::Numpad0}, {"NumpadMultiply", vk::Multiply}, {"NumpadAdd", vk::Add},
    {"NumpadSubtract", vk::Subtract}, {"NumpadDecimal", vk::Decimal}, {"NumpadDivide", vk::Divide},
    {"ShiftLeft", vk::Shift}, {"ShiftRight", vk::Shift}, {"ControlLeft", vk::Control},
    {"ControlRight", vk::Control}, {"AltLeft", vk::Menu}, {"AltRight", vk::Menu},
};

constexpr NamedKey sidedNames[] = {
    {"ShiftLeft", LeftShift}, {"ShiftRight", RightShift}, {"ControlLeft", LeftControl},
    {"ControlRight", RightControl}, {"AltLeft", LeftMenu}, {"AltRight", RightMenu},
};

int codeOfValue(const char* key) {
    if (key[0] == 0 || key[1] != 0) return 0;  // only single characters name a letter or digit
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return vk::KeyA + (c - 'a');
    if (c >= 'A' && c <= 'Z') return vk::KeyA + (c - 'A');
    if (c >= '0' && c <= '9') return vk::Key0 + (c - '0');
    return 0;
}

// "F1".."F24", "KeyA".."KeyZ", "Digit0".."Digit9", "Numpad1".."Numpad9" by their number or letter.
int codeOfNumberedPlace(const char* code) {
    const std::size_t n = std::strlen(code);
    if (n == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return vk::KeyA + (code[3] - 'A');
    if (n == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
        return vk::Key0 + (code[5] - '0');
    if (n == 7 && std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '1' && code[6] <= '9')
        return vk::Numpad0 + (code[6] - '0');
    if ((n == 2 || n == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int number = n == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        if (n == 3 && (code[2] < '0' || code[2] > '9')) return 0;
        if (number >= 1 && number <= 24) return vk::F1 + number - 1;
    }
    return 0;
}

int codeOfPlace(const char* code) {
    if (const int numbered = codeOfNumberedPlace(code)) return numbered;
    for (const NamedKey& k : placeNames)
        if (std::strcmp(k.code, code) == 0) return k.virtualKey;
    return 0;
}

int sidedCode(const char* code) {
    for (const NamedKey& k : sidedNames)
        if (std::strcmp(k.code, code) == 0) return k.virtualKey;
    return 0;
}

}  // namespace

KeyCodes virtualKeyOf(const char* code, const char* key) {
    KeyCodes codes;
    codes.sided = sidedCode(code);
    // A key on the numeric keypad keeps its keypad code whatever it types.
    const bool keypad = std::strncmp(code, "Numpad", 6) == 0;
    codes.generic = keypad ? 0 : codeOfValue(key);
    if (codes.generic == 0) codes.generic = codeOfPlace(code);
    return codes;
}

void recordKeyState(const KeyCodes& codes, bool down) {
    if (codes.generic == 0) return;
    auto set = [down](int code) {
        keyStates.down[code] = down;
        if (down) keyStates.pressedSinceQuery[code] = true;
    };
    if (codes.sided != 0) {
        set(codes.sided);
        // The shared code stays down while either side is held.
        keyStates.down[codes.generic] = down || keyStates.down[codes.sided ^ 1];
        if (down) keyStates.pressedSinceQuery[codes.generic] = true;
    } else {
        set(codes.generic);
    }
}

bool keyHeld(int virtualKey) { return keyStates.down[virtualKey & 0xFF]; }

std::vector<int> heldKeys() {
    std::vector<int> held;
    for (int code = 1; code < 256; ++code) {
        const bool sided = code >= LeftShift && code <= RightMenu;  // never sent as messages
        if (keyStates.down[code] && !sided) held.push_back(code);
    }
    return held;
}

void resetKeyStates() { keyStates = KeyStateTable{}; }

std::uint16_t asyncKeyState(int virtualKey) {
    const int code = virtualKey & 0xFF;
    std::uint16_t state = keyStates.down[code] ? 0x8000 : 0;
    if (keyStates.pressedSinceQuery[code]) state |= 1;
    keyStates.pressedSinceQuery[code] = false;
    return state;
}

// The live show's keys steer it; the render mode is answered by the headless backend.
bool keysSteerShow() { return true; }

}  // namespace platform::web
