// power_plan.cpp — the power rule, and the worker's side of following it.
#include "display/power_plan.h"

#include <string>

#include "controls/tuning_control.h"
#include "display/frame_buffer.h"
#include "display/frame_resize.h"
#include "display/pacing.h"
#include "display/process_main.h"
#include "display/view.h"
#include "input/input_state.h"
#include "platform/common/decision_log.h"
#include "shell/worker.h"

PowerShow powerShow;
int powerHalfResolution = 0;

PowerPlan planForPower(BatteryShow choice, unsigned bits) {
    // Whatever the choice: a display that is off shows nothing, so nothing is drawn.
    if (bits & powerbits::DisplayOff) return PowerPlan{.rateCap = 0, .halfResolution = false, .draw = false};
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
    return names[bits & powerbits::All];
}

std::string describePlan(const PowerPlan& plan) {
    if (!plan.draw) return "the show is black and sleeps";
    if (plan.rateCap == 0 && !plan.halfResolution) return "the show runs as set";
    std::string line = "the show runs lighter:";
    if (plan.rateCap > 0) line += " at most " + std::to_string(plan.rateCap) + " frames a second";
    if (plan.halfResolution) line += plan.rateCap > 0 ? ", at half resolution" : " at half resolution";
    return line;
}

void resetPowerShow() {
    powerShow.choice = BatteryShow::Lighter;
    powerShow.bits = 0;
    powerShow.applied = PowerPlan{};
    powerShow.appliedBits = 0;
    powerHalfResolution = 0;
    pacing.rateCap = 0;
}

void reportPower(unsigned bits) { powerShow.bits = bits & powerbits::All; }

namespace {

// Makes the plan for `bits` the one in force; says so when what the show does changes.
void applyPower(unsigned bits) {
    PowerShow& p = powerShow;
    const PowerPlan plan = planForPower(p.choice, bits);
    const bool changed = !(plan == p.applied);
    p.appliedBits = bits;
    p.applied = plan;
    pacing.rateCap = plan.rateCap;
    powerHalfResolution = plan.halfResolution ? 1 : 0;
    platform::common::logDecision(std::string("power: ") + describePowerState(bits) +
                                  (changed ? ": " + describePlan(plan) : std::string(", no change")));
}

// The whole buffer black and shown, borders included.
void darkenPicture() {
    if (!frameBufferExists() || bufferBase == nullptr) return;
    keepWholePresentedPicture();
    fillPixels(bufferBase, 0, static_cast<std::int64_t>(bufferWidth) * bufferHeight);
    fullPresentPending = 1;
    present();
}

}  // namespace

bool followPower() {
    PowerShow& p = powerShow;
    unsigned bits = p.bits.load();
    if (bits == p.appliedBits) return true;  // the common case: one atomic read
    applyPower(bits);
    if (p.applied.draw) return true;
    darkenPicture();
    // No frames: the worker sleeps (a wait point: a close from outside takes it here), the
    // render threads are not woken, and the simulation stands still. Esc still ends a run
    // whose window takes keys.
    while (!p.applied.draw) {
        sleepMs(powerCheckMs);
        exitCheck();
        endFrame();
        if (keepRunning != 347) return false;
        const Pixel* const base = bufferBase;
        const int width = bufferWidth, height = bufferHeight;
        applyFrameResize();
        if (base != bufferBase || width != bufferWidth || height != bufferHeight) darkenPicture();
        bits = p.bits.load();
        if (bits != p.appliedBits) applyPower(bits);
    }
    return true;
}
