// power_bits.h — the machine's power state as the platforms report it to the window
// procedure: msg::PowerChanged's wParam (messages.h). What the show does about it is the
// core's rule (shell/power_plan.h).
#pragma once

namespace powerbits {
constexpr unsigned OnBattery = 1;   // running from a battery
constexpr unsigned PowerSaver = 2;  // the system's power-saver profile or battery saver
constexpr unsigned DisplayOff = 4;  // the display is off: nothing drawn can be seen
constexpr unsigned All = OnBattery | PowerSaver | DisplayOff;
}  // namespace powerbits
