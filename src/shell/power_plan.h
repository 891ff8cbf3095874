// power_plan.h — how the show follows the machine's power: one pure rule from the power
// state and the user's choice to what the show does, and the record the platform's reports
// land in (the worker puts it in force: show/power_follow.h).
//
// The platform learns the power state (UPower and power-profiles-daemon on Linux, the
// power notifications on Windows, the page's battery) and sends it to the window procedure
// as msg::PowerChanged with the powerBits in wParam; nothing else writes it. The worker
// reads it at each frame boundary (followPower, show/power_follow.h) and puts the plan in force:
//   lighter  a frame-rate cap (pacing.rateCap) and half resolution (powerHalfResolution),
//            neither of them the user's own settings: the rate keys, the launcher
//            message and the quality keys keep working on the user's values, which
//            return as they were once the cap goes;
//   dark     no frames at all: the picture goes black once and the worker sleeps at the
//            frame boundary, looking at the state a few times a second, until the plan
//            draws again (the show then goes on where it stopped).
// A run that never hears a report (the headless renderer, a machine on mains power) runs
// exactly as before.
#pragma once

#include <atomic>
#include <string>

#include "platform/power_bits.h"

// What the show does on battery or in power-saver mode (`--on-battery`).
enum class BatteryShow { Lighter, Black, Same };


// The lighter show's limits.
constexpr int batteryFps = 15;           // frames a second at most
constexpr int powerCheckMs = 250;        // how often a dark show looks at the state again

struct PowerPlan {
    int rateCap = 0;              // frames a second at most; 0: the user's rate only
    bool halfResolution = false;  // draw at half resolution whatever the quality setting
    bool draw = true;             // false: no frames, a black picture
    bool operator==(const PowerPlan&) const = default;
};

// The rule: pure, the same on every platform.
PowerPlan planForPower(BatteryShow choice, unsigned bits);
// "on battery", "in power-saver mode", "on battery, power saver, display off", "on mains power".
const char* describePowerState(unsigned bits);
// What the show does under a plan, for the decision log.
std::string describePlan(const PowerPlan& plan);

struct PowerShow {
    BatteryShow choice = BatteryShow::Lighter;  // set before the run
    std::atomic<unsigned> bits{0};              // the latest report (window procedure)
    PowerPlan applied{};                        // in force on the worker
    unsigned appliedBits = 0;                   // the state it was made for
};
extern PowerShow powerShow;
extern int powerHalfResolution;  // half resolution the plan asks for (half_resolution.cpp reads it)

void resetPowerShow();  // start values, for tests; keeps nothing of an earlier run
// Any thread (the window procedure): a new report.
void reportPower(unsigned bits);
