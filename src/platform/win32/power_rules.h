// power_rules.h — the Windows power reports as the core's powerbits (platform/power_bits.h):
// pure, without a system header, so that the table test runs on every platform.
//
// GetSystemPowerStatus gives the start: ACLineStatus 0 is battery (1 mains, 255 unknown,
// taken as mains) and bit 0 of SystemStatusFlag is the battery saver. The power-setting
// notifications then change one part each, with a DWORD of data: the power source
// (0 mains, 1 battery, 2 a short-term source such as a UPS, treated as battery), the
// battery saver (0 off, 1 on) and the console's display (0 off, 1 on, 2 dimmed: still seen).
#pragma once

#include <cstdint>

#include "platform/power_bits.h"

namespace platform::win32 {

enum class PowerSetting { PowerSource, BatterySaver, DisplayState };

constexpr unsigned powerBitsFromStatus(std::uint8_t acLineStatus, std::uint8_t systemStatusFlag) {
    return (acLineStatus == 0 ? powerbits::OnBattery : 0u) | ((systemStatusFlag & 1u) != 0 ? powerbits::PowerSaver : 0u);
}

constexpr unsigned powerBitsAfter(unsigned bits, PowerSetting setting, std::uint32_t value) {
    const auto set = [bits](unsigned bit, bool on) { return on ? bits | bit : bits & ~bit; };
    switch (setting) {
    case PowerSetting::PowerSource: return set(powerbits::OnBattery, value == 1 || value == 2);
    case PowerSetting::BatterySaver: return set(powerbits::PowerSaver, value != 0);
    case PowerSetting::DisplayState: return set(powerbits::DisplayOff, value == 0);
    }
    return bits;
}

}  // namespace platform::win32
