// The Windows power reports as powerbits: the start from GetSystemPowerStatus, and each
// power-setting notification changing its own part only.
#include <gtest/gtest.h>

#include "platform/win32/power_rules.h"

namespace {

using platform::win32::PowerSetting;
using powerbits::DisplayOff;
using powerbits::OnBattery;
using powerbits::PowerSaver;

// The two bytes are judged independently: only an AC line of 0 sets OnBattery, so 255, the unknown
// state, counts as mains, and a saver flag of 1 gives PowerSaver even on mains.
TEST(WindowsPowerRules, TheStartFromTheSystemPowerStatus) {
    const struct {
        // Only the lowest bit of flags counts: 0xFE, with every other bit set, still gives 0.
        std::uint8_t acLine, flags;
        unsigned bits;
    } cases[] = {
        {1, 0, 0}, {0, 0, OnBattery}, {255, 0, 0}, {0, 1, OnBattery | PowerSaver}, {1, 1, PowerSaver}, {1, 0xFE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win32::powerBitsFromStatus(c.acLine, c.flags), c.bits)
            << int(c.acLine) << " " << int(c.flags);
}

// Each row starts from bits that may already be set, so a result that dropped or added another
// setting's bit would fail: PowerSource 0 on OnBattery | PowerSaver must leave PowerSaver.
TEST(WindowsPowerRules, EachNotificationChangesItsOwnPart) {
    const struct {
        unsigned before;
        PowerSetting setting;
        // Read according to the setting: 0 clears OnBattery or PowerSaver, but sets DisplayOff.
        std::uint32_t value;
        unsigned after;
    } cases[] = {
        {0, PowerSetting::PowerSource, 1, OnBattery},
        {0, PowerSetting::PowerSource, 2, OnBattery},  // a UPS is no mains power
        {OnBattery | PowerSaver, PowerSetting::PowerSource, 0, PowerSaver},
        {OnBattery, PowerSetting::BatterySaver, 1, OnBattery | PowerSaver},
        {OnBattery | PowerSaver, PowerSetting::BatterySaver, 0, OnBattery},
        {OnBattery, PowerSetting::DisplayState, 0, OnBattery | DisplayOff},
        {OnBattery | DisplayOff, PowerSetting::DisplayState, 1, OnBattery},
        {DisplayOff, PowerSetting::DisplayState, 2, 0},  // dimmed is still seen
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::win32::powerBitsAfter(c.before, c.setting, c.value), c.after)
            << c.before << " " << static_cast<int>(c.setting) << " " << c.value;
}

}  // namespace
