// key_names.cpp — the release and press name tables.
#include "input/key_names.h"

#include <cstring>

#include "platform/messages.h"

KeyNames keyNames;

namespace {

// Letters, digits and function keys have generated names; keep their text here so the
// tables can point at it.
char letterRelease[26][2], letterPress[26][2];
char digitRelease[10][3], digitPress[10][3];
char functionRelease[12][4], functionPress[12][4];

void setNames(int code, const char* release, const char* press) {
    keyNames.release[code] = release;
    keyNames.press[code] = press;
}

}  // namespace

void resetKeyNames() {
    for (int k = 0; k < 256; ++k) setNames(k, nullptr, nullptr);
    for (int i = 0; i < 26; ++i) {
        letterRelease[i][0] = static_cast<char>('A' + i);
        letterPress[i][0] = static_cast<char>('a' + i);
        letterRelease[i][1] = letterPress[i][1] = 0;
        setNames(vk::KeyA + i, letterRelease[i], letterPress[i]);
    }
    for (int i = 0; i < 10; ++i) {
        digitRelease[i][0] = 'N';
        digitPress[i][0] = 'n';
        digitRelease[i][1] = digitPress[i][1] = static_cast<char>('0' + i);
        digitRelease[i][2] = digitPress[i][2] = 0;
        setNames(vk::Key0 + i, digitRelease[i], digitPress[i]);
    }
    for (int i = 0; i < 12; ++i) {
        const int n = i + 1;
        int p = 0;
        functionRelease[i][p] = 'F';
        functionPress[i][p++] = 'f';
        if (n >= 10) {
            functionRelease[i][p] = functionPress[i][p] = '1';
            ++p;
        }
        functionRelease[i][p] = functionPress[i][p] = static_cast<char>('0' + n % 10);
        ++p;
        functionRelease[i][p] = functionPress[i][p] = 0;
        setNames(vk::F1 + i, functionRelease[i], functionPress[i]);
    }
    setNames(vk::Escape, "Esc", "esc");
    setNames(vk::Left, "CL", "cl");
    setNames(vk::Up, "CU", "cu");
    setNames(vk::Right, "CR", "cr");
    setNames(vk::Down, "CD", "cd");
    // Keys whose release name the set-up supplies: only the press name is fixed.
    keyNames.press[vk::Back] = "backsp";
    keyNames.press[vk::Tab] = "tab";
    keyNames.press[vk::Return] = "enter";
    keyNames.press[vk::Pause] = "break";
    keyNames.press[vk::Space] = "space";
    keyNames.press[vk::End] = "end";
    keyNames.press[vk::Home] = "home";
    keyNames.press[vk::Insert] = "ins";
    keyNames.press[vk::Delete] = "del";
    keyNames.press[vk::Oem1] = "colon";
    keyNames.press[vk::OemComma] = "lcorner";
    keyNames.press[vk::OemPeriod] = "rcorner";
    keyNames.press[vk::Oem2] = "slash";
    keyNames.press[vk::Oem4] = "lbracket";
    keyNames.press[vk::Oem5] = "bslash";
    keyNames.press[vk::Oem6] = "rbracket";
    keyNames.press[vk::Oem7] = "quote";
}

void installKeyNameReplacements() {
    // Both names: the polled steering keys and the modifiers. The keypad and main plus and
    // minus keys share their names, so the keypad codes (found first) always answer.
    setNames(vk::Add, "Pl", "pl");
    setNames(vk::OemPlus, "Pl", "pl");
    setNames(vk::Subtract, "Mn", "mn");
    setNames(vk::OemMinus, "Mn", "mn");
    setNames(vk::Control, "Ct", "Ct");  // release only: a macro cannot hold Ctrl
    setNames(vk::Prior, "Pu", "pu");
    setNames(vk::Next, "Pd", "pd");
    setNames(vk::Shift, "Sh", "sh");
    // Release names only; the control words ride on Home, End, Backspace and Break.
    keyNames.release[vk::Home] = "HIDE";
    keyNames.release[vk::End] = "SHOW";
    keyNames.release[vk::Back] = "REPEAT";
    keyNames.release[vk::Space] = "Sp";
    keyNames.release[vk::Return] = "En";
    keyNames.release[vk::Insert] = "In";
    keyNames.release[vk::Delete] = "Dl";
    keyNames.release[vk::Tab] = "Tb";
    keyNames.release[vk::Oem7] = "Qo";
    setNames(vk::Menu, "At", "At");  // release only, as for Ctrl
    keyNames.release[vk::Oem4] = "Lb";
    keyNames.release[vk::Oem6] = "Rb";
    keyNames.release[vk::Oem1] = "Cn";
    keyNames.release[vk::OemComma] = "Lc";
    keyNames.release[vk::OemPeriod] = "Rc";
    keyNames.release[vk::Oem2] = "Sl";
    keyNames.release[vk::Oem5] = "BSl";
    keyNames.release[vk::Pause] = "EXIT";
}

KeyNameMatch lookupKeyName(const char* name) {
    for (int k = 0; k < 256; ++k)
        if (keyNames.release[k] && std::strcmp(keyNames.release[k], name) == 0) return {k, 1};
    for (int k = 0; k < 256; ++k)
        if (keyNames.press[k] && std::strcmp(keyNames.press[k], name) == 0) return {k, 0};
    return {0, 0};
}

ControlWord controlWordFor(int code, int isRelease) {
    if (!isRelease) return ControlWord::None;
    switch (code) {
        case vk::Home: return ControlWord::Hide;
        case vk::End: return ControlWord::Show;
        case vk::Back: return ControlWord::Repeat;
        case vk::Pause: return ControlWord::Exit;
        default: return ControlWord::None;
    }
}

// The tables start as the fixed data, before any set-up runs.
namespace {
struct KeyNamesStart {
    KeyNamesStart() { resetKeyNames(); }
} keyNamesStart;
}  // namespace
