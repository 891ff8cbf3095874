// render_settings.cpp — the render settings commands and the launcher link.
#include "controls/render_settings.h"

#include "controls/flash.h"
#include "frame/view.h"
#include "particles/frame_schedule.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "raster/view_fill.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/timer_slots.h"
#include "shell/window.h"

RenderSettings renderSettings;

namespace {

bool released(int key) { return input.released[key] != 0; }

void restartAlternation() { restartFrameSchedule(); }

}  // namespace

void resetRenderSettings() {
    RenderSettings& r = renderSettings;
    r.qualityMode = 0;
    r.lowResolutionChoice = 0;
    r.launcherTargetRate = 0;
    r.launcherTargetMode = 0;
    r.switchPicture = SwitchPicture::None;
}

bool modifierHeld() {
    return input.down[vk::Menu] || input.down[vk::Shift] || input.down[vk::Control];
}

void imageSizeCommand(const wchar_t* name, int step) {
    if (modifierHeld()) return;
    const int W = bufferWidth, H = bufferHeight;
    const int startLeft = viewLeft, startTop = viewTop, startRight = viewRight, startBottom = viewBottom;
    bool anyKey = false;
    auto apply = [](int l, int t, int r, int b) { setView(l, t, r, b, true); };
    if (released(vk::F1 + 4)) {  // F5
        anyKey = true;
        if (W / 2 < viewWidth) apply(viewLeft + step, viewTop, viewRight - step, viewBottom);
    }
    if (released(vk::F1 + 5)) {  // F6
        anyKey = true;
        if (viewWidth < W) apply(viewLeft - step, viewTop, viewRight + step, viewBottom);
    }
    if (released(vk::F1 + 6)) {  // F7
        anyKey = true;
        if (H / 2 < viewHeight) apply(viewLeft, viewTop + step, viewRight, viewBottom - step);
    }
    if (released(vk::F1 + 7)) {  // F8
        anyKey = true;
        if (viewHeight < H) apply(viewLeft, viewTop - step, viewRight, viewBottom + step);
    }
    if (released(vk::F1 + 8)) {  // F9
        anyKey = true;
        if (viewLeft == 0 && viewTop == 0 && viewRight == W - 1 && viewBottom == H - 1) {
            if (H < W) {
                const int d = (W - H) / 2;
                apply(d, 0, W - d - 1, H - 1);
            } else {
                const int d = (H - W) / 2;
                apply(0, d, W - 1, H - d - 1);
            }
        } else {
            apply(0, 0, W - 1, H - 1);
        }
    }
    if (!anyKey) return;
    if (viewLeft == startLeft && viewTop == startTop && viewRight == startRight && viewBottom == startBottom) return;
    halfActive = 0;
    halfPrepared = 0;
    halfSwitchChanged = 1;
    fillBorder();
    flashButton(name, 0, 0, 0, 2);
}

void switchResolution(int low) {
    RenderSettings& r = renderSettings;
    if (r.qualityMode != 0) return;
    if (kaleidoscopeMode == 0) {
        if (low != r.lowResolutionChoice) {
            r.switchPicture = low ? SwitchPicture::Low : SwitchPicture::High;
            armTimer(3, 5000, 1, nullptr);
        }
        halfResolution = low;
    }
    r.lowResolutionChoice = low;
}

void qualityCommand(const wchar_t* name) {
    if (modifierHeld()) return;
    RenderSettings& r = renderSettings;
    bool changed = false;
    if (released('5')) {
        if (r.qualityMode > -1) {
            --r.qualityMode;
            changed = true;
        }
        flashButton(name, 3, r.qualityMode + 1, 1, 2);
    }
    if (released('6')) {
        if (r.qualityMode < 1) {
            ++r.qualityMode;
            changed = true;
        }
        flashButton(name, 3, r.qualityMode + 1, 1, 2);
    }
    if (!changed) return;
    if (r.qualityMode == 0) {
        lightHint();
    } else {
        const int mode = r.qualityMode;
        r.qualityMode = 0;
        switchResolution(mode == -1 ? 1 : 0);
        r.qualityMode = mode;
    }
}

void speedCommand(const wchar_t* name) {
    if (modifierHeld()) return;
    FrameSchedule& s = frameSchedule;
    if (released('7')) {
        if (s.speedMode > 0) {
            --s.speedMode;
            restartAlternation();
        }
        flashButton(name, 3, s.speedMode, 1, 2);
    }
    if (released('8')) {
        if (s.speedMode < 2) {
            ++s.speedMode;
            restartAlternation();
        }
        flashButton(name, 3, s.speedMode, 1, 2);
    }
    const bool lower = released('9'), raise = released('0');
    if (lower) lowerTargetFps(5);
    if (raise) raiseTargetFps(5);
    if (lower || raise) {
        armTimer(3, 5000, 1, nullptr);
        flashButton(name, (40 - 15) / 5 + 1, (pacing.targetFps - 15) / 5, 1, 2);
    }
}

void receiveLauncherMessage(unsigned long long wParam, long long lParam) {
    if (wParam != launcherWParam) return;
    // The mode first: the frame loop reads the rate first, so a new rate comes with its mode.
    renderSettings.launcherTargetMode = static_cast<int>((lParam >> 6) & 3);
    renderSettings.launcherTargetRate = static_cast<int>(lParam & 63) * 5;
}

void receiveLauncherHook() { receiveLauncherMessage(lastWParam.load(), lastLParam.load()); }

void applyLauncherTarget() {
    RenderSettings& r = renderSettings;
    int rate = r.launcherTargetRate.load();
    if (rate == 0) return;
    const int mode = r.launcherTargetMode.load();
    FrameSchedule& s = frameSchedule;
    if (s.speedMode < mode && s.speedMode != 2) {
        ++s.speedMode;
        restartAlternation();
    } else if (s.speedMode > mode) {
        --s.speedMode;
        restartAlternation();
    }
    if (pacing.targetFps < rate)
        raiseTargetFps(5);
    else if (pacing.targetFps > rate)
        lowerTargetFps(5);
    // Reached: the request is done, unless a newer one has come in meanwhile.
    if (pacing.targetFps == rate && s.speedMode == mode) r.launcherTargetRate.compare_exchange_strong(rate, 0);
}

long long launcherMessageLParam() {
    return (pacing.targetFps / 5) | (static_cast<long long>(frameSchedule.speedMode) << 6);
}
