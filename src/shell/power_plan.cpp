// power_plan.cpp — the power rule, and the record the platform's reports land in.
#include "shell/power_plan.h"

#include <string>

#include "shell/pacing.h"

// Maps the user's choice and the reported power bits to a plan, and words both for the log. A
// report is only stored here: it changes no frame until the worker reads the bits, asks for a plan
// and puts it in force.
PowerShow powerShow;
int powerHalfResolution = 0;

PowerPlan planForPower(BatteryShow choice, unsigned bits) {
    // Whatever the choice: a display that is off shows nothing, so nothing is drawn.
    if (bits & powerbits::DisplayOff) return PowerPlan{.rateCap = 0, .halfResolution = false, .draw = false};
    // Power-saver mode counts even on mains power; with neither bit set the choice has no say.
    if ((bits & (powerbits::OnBattery | powerbits::PowerSaver)) == 0) return PowerPlan{};
    switch (choice) {
    case BatteryShow::Lighter: return PowerPlan{.rateCap = batteryFps, .halfResolution = true, .draw = true};
    case BatteryShow::Black: return PowerPlan{.rateCap = 0, .halfResolution = false, .draw = false};
    case BatteryShow::Same: break;
    }
    return PowerPlan{};
}

const char* describePowerState(unsigned bits) {
    static const char* const names[] = {
        "on mains power",
        "on battery",
        "in power-saver mode",
        "on battery, in power-saver mode",
        "on mains power, the display off",
        "on battery, the display off",
        "in power-saver mode, the display off",
        "on battery, in power-saver mode, the display off",
    };
    // The bits are the index, so the order of the names must follow the bit values; the mask drops
    // unknown bits before the lookup.
    return names[bits & powerbits::All];
}

std::string describePlan(const PowerPlan& plan) {
    if (!plan.draw) return "the show is black and sleeps";
    if (plan.rateCap == 0 && !plan.halfResolution) return "the show runs as set";
    std::string line = "the show runs lighter:";
    if (plan.rateCap > 0) line += " at most " + std::to_string(plan.rateCap) + " frames a second";
    // The comma is needed only after a cap: 15 with half resolution gives "at most 15 frames a
    // second, at half resolution".
    if (plan.halfResolution) line += plan.rateCap > 0 ? ", at half resolution" : " at half resolution";
    return line;
}

// Also clears the cap held in pacing, which would otherwise outlast the plan that set it.
void resetPowerShow() {
    powerShow.choice = BatteryShow::Lighter;
    powerShow.bits = 0;
    powerShow.applied = PowerPlan{};
    powerShow.appliedBits = 0;
    powerHalfResolution = 0;
    pacing.rateCap = 0;
}

void reportPower(unsigned bits) { powerShow.bits = bits & powerbits::All; }
