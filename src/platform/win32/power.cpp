// power.cpp — the machine's power state for the show (platform/power_bits.h): read at the
// start from GetSystemPowerStatus, then followed through the power-setting notifications
// of the power source, the battery saver and the console's display, which come to the
// main window as WM_POWERBROADCAST / PBT_POWERSETTINGCHANGE. Each report goes to the
// core's procedure as msg::PowerChanged, on the window's own thread.
#include <windows.h>

#include <cstring>

#include "platform/win32/power_rules.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_state.h"
#include "platform/messages.h"

namespace platform::win32 {

namespace {

// The documented identifiers of the three power settings (the battery saver's is missing
// from the cross compiler's headers).
constexpr GUID powerSourceSetting = {0x5d3e9a59, 0xe9d5, 0x4b00, {0xa6, 0xbd, 0xff, 0x34, 0xff, 0x51, 0x65, 0x48}};
constexpr GUID batterySaverSetting = {0xe00958c0, 0xc213, 0x4ace, {0xac, 0x77, 0xfe, 0xcc, 0xed, 0x2e, 0xee, 0xa5}};
constexpr GUID displayStateSetting = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// The fourth byte of the status is the battery saver's flag since Windows 10 (its
// SystemStatusFlag); the cross compiler's headers still call it Reserved1.
unsigned bitsFromStatus(const SYSTEM_POWER_STATUS& status) {
    return powerBitsFromStatus(status.ACLineStatus, status.Reserved1);
}

struct PowerWatch {
    HPOWERNOTIFY registrations[3] = {};
    unsigned bits = 0;
};
PowerWatch powerWatch;

void report(HWND window) {
    const WindowProcedure core = mainWindowRecord.procedure;
    if (core != nullptr) core(fromHwnd(window), msg::PowerChanged, powerWatch.bits, 0);
}

bool sameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void watchPower(HWND window) {
    SYSTEM_POWER_STATUS status{};
    powerWatch.bits = GetSystemPowerStatus(&status) ? bitsFromStatus(status) : 0;
    report(window);
    // Each registration is answered at once with the setting's present value. A system
    // that does not know one (the battery saver before Windows 10) refuses it: that part
    // keeps its start value.
    const GUID* const settings[] = {&powerSourceSetting, &batterySaverSetting, &displayStateSetting};
    for (int i = 0; i < 3; ++i)
        powerWatch.registrations[i] = RegisterPowerSettingNotification(window, settings[i], DEVICE_NOTIFY_WINDOW_HANDLE);
}

void unwatchPower() {
    for (HPOWERNOTIFY& registration : powerWatch.registrations) {
        if (registration != nullptr) UnregisterPowerSettingNotification(registration);
        registration = nullptr;
    }
}

void followPowerBroadcast(HWND window, WPARAM event, LPARAM data) {
    if (event == PBT_APMPOWERSTATUSCHANGE) {
        // The older notice of a new power source, without its data: ask again.
        SYSTEM_POWER_STATUS status{};
        if (!GetSystemPowerStatus(&status)) return;
        const unsigned start = bitsFromStatus(status);
        powerWatch.bits = (powerWatch.bits & powerbits::DisplayOff) | start;
        report(window);
        return;
    }
    if (event != PBT_POWERSETTINGCHANGE || data == 0) return;
    const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(data);
    if (setting->DataLength < sizeof(DWORD)) return;
    DWORD value = 0;
    std::memcpy(&value, setting->Data, sizeof value);
    PowerSetting which;
    if (sameGuid(setting->PowerSetting, powerSourceSetting))
        which = PowerSetting::PowerSource;
    else if (sameGuid(setting->PowerSetting, batterySaverSetting))
        which = PowerSetting::BatterySaver;
    else if (sameGuid(setting->PowerSetting, displayStateSetting))
        which = PowerSetting::DisplayState;
    else
        return;
    powerWatch.bits = powerBitsAfter(powerWatch.bits, which, value);
    report(window);
}

}  // namespace platform::win32
