// power_follow.cpp — the worker's side of following the power plan.
#include "show/power_follow.h"

#include <cstdint>
#include <string>

#include "controls/tuning_control.h"
#include "frame/view.h"
#include "platform/common/decision_log.h"
#include "raster/view_fill.h"
#include "shell/input_state.h"
#include "shell/frame_buffer.h"
#include "shell/pacing.h"
#include "shell/power_plan.h"
#include "shell/worker.h"
#include "show/frame_resize.h"
#include "show/process_main.h"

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
