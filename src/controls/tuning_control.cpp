// tuning_control.cpp — exit, help, information, pause and the tuning's control words.
#include "controls/tuning_control.h"

#include "controls/control_pictures.h"
#include "controls/flash.h"
#include "controls/overlays.h"
#include "controls/render_settings.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "raster/blend_modes.h"
#include "raster/blocks.h"
#include "raster/overlay_store.h"
#include "shell/app.h"
#include "shell/frame_buffer.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/run_flags.h"
#include "shell/timer_slots.h"
#include "shell/worker.h"

TuningControl tuningControl;
int unattendedRun = 0;

namespace {

constexpr int waitSlot = 7;
constexpr int breakKey = vk::Pause;

bool released(int key) { return input.released[key] != 0; }

bool closeButtonClicked() {
    return input.mouseButtonReleased && controls.close && controls.close->containsMouse();
}

// The fade of REPEAT and EXIT (and the rest of a wait after SHOW): at least 20 ticks of
// the wait screen while the worker waits. `untilStop` also ends it at a Break.
void waitScreen(bool untilStop) {
    TuningControl& t = tuningControl;
    const int deferring = input.deferring;
    input.deferring = 0;
    while (t.waitTicks < 20 && !(untilStop && macro.stopRequested)) {
        sleepMs(55);
        if (!frameChecks()) break;
        endFrame();
    }
    input.deferring = deferring;
    stopTimer(waitSlot);
}

void startWaitTimer() {
    tuningControl.waitTicks = 0;
    armTimer(waitSlot, 55, 0, waitTick);
}

}  // namespace

void resetTuningControl() {
    tuningControl.hiding = 0;
    tuningControl.waitTimerRunning = 0;
    tuningControl.waitTicks = 0;
    tuningControl.waitMessageOff = 0;
    unattendedRun = 0;
}

void notifyLauncher() {
    atWaitPoint([] { return platform::sendToLauncher(msg::Copy, launcherWParam, launcherMessageLParam()); });
}

// Esc, or a click on the close box: tell the launcher and end the run.
bool exitRequested() {
    if (!released(vk::Escape) && !closeButtonClicked()) return false;
    notifyLauncher();
    keepRunning = 0;
    return true;
}

int exitCheck() {
    exitRequested();
    return 0;
}

int frameChecks() {
    if (exitRequested()) return 0;
    if (released(vk::F1)) {
        flash.highlighted = -1;
        if (timerSlots.timerPhase[0])
            stopTimer(0);
        else
            armTimer(0, 10000, 1, nullptr);
    }
    if (released(vk::F1 + 1)) {
        flash.informationMode = !flash.informationMode;
        flashButton(L"c_inform", 0, 0, 0, 2);
    }
    if (macroIsPlaying()) {
        imageSizeCommand(L"c_image_size", 32);
        qualityCommand(L"c_r_quality");
        speedCommand(L"c_r_speed");
    }
    macro.stopRequested = released(breakKey) ? 1 : 0;
    return 1;
}

void pauseStep() {
    if (!released(vk::Space)) return;
    endFrame();
    if (unattendedRun) return;
    do {
        sleepMs(200);
        exitCheck();
    } while (!input.anyKeyReleased);
    endFrame();
}

void tuningEnded() {
    if (overlays.keyHints) {  // "all controls available now" is no news where none are
        armTimer(8, 3000, 1, nullptr);
        armTimer(0, 2700, 1, nullptr);
    }
    heavyHint();
}

void hideControl() {
    TuningControl& t = tuningControl;
    if (macro.stopRequested && t.waitTimerRunning) {
        t.hiding = 0;
        t.waitTimerRunning = 0;
        hiddenPlayback = 0;
        stopTimer(waitSlot);
    }
    if (modifierHeld()) return;
    if (!macroIsPlaying()) {
        if (released(vk::Home) && !t.hiding) {
            overlays.hideMessageShown = 1;
            t.hiding = 1;
            flashButton(L"c_tuning_h", 0, 0, 0, 2);
        } else if (released(vk::End) && t.hiding) {
            overlays.hideMessageShown = 0;
            t.hiding = 0;
            flashButton(L"c_tuning_h", 0, 0, 0, 2);
        }
        return;
    }
    if (!t.hiding && released(vk::Home)) {
        t.hiding = 1;
        t.waitTimerRunning = 1;
        hiddenPlayback = 1;
        startWaitTimer();
    } else if (t.hiding && released(vk::End)) {
        t.hiding = 0;
        t.waitTimerRunning = 0;
        hiddenPlayback = 0;
        waitScreen(true);
    }
}

int repeatControl() {
    if (modifierHeld() || !released(vk::Back)) return 0;
    if (!macroIsPlaying()) {
        flashButton(L"c_tuning_r", 0, 0, 0, 2);
        return 0;
    }
    tuningControl.waitMessageOff = 1;
    startWaitTimer();
    waitScreen(true);
    copyTuningToClipboard();
    atWaitPoint([] { return platform::restartProgram(programPath); });
    sleepMs(100);
    return 1;
}

int exitControl() {
    if (modifierHeld() || !released(breakKey)) return 0;
    if (!macroIsPlaying()) {
        flashButton(L"c_tuning_ex", 0, 0, 0, 2);
        return 0;
    }
    tuningControl.waitMessageOff = 1;
    startWaitTimer();
    waitScreen(false);
    return 1;
}

void waitTick() {
    // A tick that arrives after the frame buffer is gone has nothing to draw on.
    if (!frameBufferExists()) return;
    fillRect(0, 0, viewMaxX, viewMaxY, 0x00000000u, blend::OneQuarter);
    ControlPictures& c = controls;
    if (!tuningControl.waitMessageOff && c.hideWait) {
        const PlacementRect& b = c.hideWait->bounds;
        saveOverlayBackground(b.left, b.top, b.right, b.bottom);
        c.hideWait->draw();
    }
    panelStep();
    drawCloseButton();
    present();
    restoreOverlayBackgrounds(1);
    tuningControl.waitTicks = tuningControl.waitTicks + 1;
}
