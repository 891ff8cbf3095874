// messages.h — window message numbers and virtual-key codes the core speaks.
//
// The saver was designed around window messages and virtual-key codes; every backend
// translates its native events into these numbers, so core code never needs a system
// header to know what a key or a message is.
#pragma once

namespace msg {
constexpr unsigned Create = 0x0001;
constexpr unsigned Destroy = 0x0002;
constexpr unsigned Paint = 0x000F;
constexpr unsigned Close = 0x0010;
constexpr unsigned GetMinMaxInfo = 0x0024;
constexpr unsigned DisplayChange = 0x007E;
constexpr unsigned KeyDown = 0x0100;
constexpr unsigned KeyUp = 0x0101;
constexpr unsigned SysKeyDown = 0x0104;
constexpr unsigned SysKeyUp = 0x0105;
constexpr unsigned Timer = 0x0113;
constexpr unsigned MouseMove = 0x0200;
constexpr unsigned LButtonDown = 0x0201;
constexpr unsigned LButtonUp = 0x0202;
constexpr unsigned RButtonDown = 0x0204;
constexpr unsigned RButtonUp = 0x0205;
constexpr unsigned MButtonDown = 0x0207;
constexpr unsigned MButtonUp = 0x0208;
constexpr unsigned MouseWheel = 0x020A;
constexpr unsigned Cut = 0x0300;
constexpr unsigned Copy = 0x0301;
constexpr unsigned Paste = 0x0302;
// Our own message, sent by a backend whose window may be resized under the show (the
// X hack): lParam = new client width | height << 16. No window system sends this number;
// on Windows any program may post it, so the Windows backend, which resizes nothing under
// the show, keeps it from the core.
constexpr unsigned ClientResized = 0x8000 + 347;
// Our own message, sent by a backend that learns the machine's power state (a battery, a
// power-saver mode, the display off): wParam = the powerbits of platform/power_bits.h. On
// Windows the backend makes it from the system's power notifications and keeps the number
// itself, which any program may post, from the core.
constexpr unsigned PowerChanged = 0x8000 + 348;

// lParam of GetMinMaxInfo points at this record (the layout of the system's own).
struct MinMaxInfo {
    int reservedX, reservedY;
    int maxSizeX, maxSizeY;
    int maxPositionX, maxPositionY;
    int minTrackX, minTrackY;
    int maxTrackX, maxTrackY;
};
}  // namespace msg

// Virtual-key codes (the Windows numbering).
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D;
constexpr int Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr int Escape = 0x1B, Space = 0x20;
constexpr int Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr int Insert = 0x2D, Delete = 0x2E;
constexpr int Key0 = 0x30;                  // '0'..'9' are 0x30..0x39
constexpr int KeyA = 0x41;                  // 'A'..'Z' are 0x41..0x5A
constexpr int Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr int F1 = 0x70;                    // F1..F24 are 0x70..0x87
constexpr int Cancel = 0x03;                // Ctrl+Break
constexpr int Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF;
constexpr int Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE;
}  // namespace vk
