// process_main.cpp — the order of set-up, frame steps and tear-down.
#include "show/process_main.h"

#include "controls/commands.h"
#include "controls/control_pictures.h"
#include "controls/overlays.h"
#include "controls/render_settings.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "shell/power_plan.h"
#include "show/power_follow.h"
#include "shell/thread_pacing.h"
#include "input/data_folders.h"
#include "input/key_names.h"
#include "input/macro_player.h"
#include "input/tuning.h"
#include "particles/frame_schedule.h"
#include "particles/particle_cache.h"
#include "particles/scene.h"
#include "particles/simulation.h"
#include "particles/wanderers.h"
#include "platform/common/decision_log.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "raster/band_work.h"
#include "raster/blocks.h"
#include "raster/half_resolution.h"
#include "raster/overlay_store.h"
#include "raster/trails.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/frame_buffer.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "shell/render_pool.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "shell/worker.h"
#include "show/frame_allocation.h"
#include "show/frame_resize.h"
#include "show/processor_check.h"
#include "space/camera.h"
#include "space/projection.h"
#include "space/random.h"

float aspectFactor = 1.0f;
int skipRenderOnce = 1;
void (*postDrawHook)() = nullptr;
int frameStepLimit = 0;
long long startSeed = -1;
int framesStepped = 0;
void (*onFrameStepped)(int) = nullptr;

void resetProcessState() {
    keepRunning = 347;
    aspectFactor = 1.0f;
    skipRenderOnce = 1;
    hiddenPlayback = 1;
    postDrawHook = nullptr;
    framesStepped = 0;
}

namespace {
constexpr int frameRateOverlaySlot = 3;
constexpr unsigned frameRateOverlayMs = 5000;
}  // namespace

void inputSetup() {
    if (overlays.keyHints) armTimer(frameRateOverlaySlot, frameRateOverlayMs, 1, nullptr);
    endFrame();
    installKeyNameReplacements();
    setUpPolledKeys();
    clearFollowers();  // the held-key inertia starts at rest
    if (viewWidth > 0 && viewHeight > 0)
        aspectFactor = 1.25f * static_cast<float>(viewHeight) / static_cast<float>(viewWidth);
}

bool processSetUp() {
    std::wstring failure;
    if (!checkProcessor(failure)) {
        WorkerControl* const waiting = workerWaitBegin();  // a close from outside may come while the message shows
        platform::messageBox(mainWindow, failure, app.windowName, platform::MessageIcon::None);
        workerWaitEnd(waiting);
        requestClose();
        return false;
    }
    deriveFolders();
    startRenderThreads(renderThreadSetting);  // the bands share these threads; a live run's follow its frames
    eventHooks.onCopy = receiveLauncherHook;
    emptySystemPool();
    destroyFrameBuffer();
    if (!createFrameBuffer()) {
        reportOutOfMemory();
        return false;
    }
    postDrawHook = overlayPass;
    overlays.keyHints = platform::keysSteerShow() ? 1 : 0;
    tuning.startHint = drawStartHint;
    loadPreset();
    // A seed given from outside wins over the tuning's own.
    if (startSeed >= 0) seedRandom(static_cast<unsigned>(startSeed));
    applyMarkers();
    if (!createControls()) return false;
    applyStartSettings();
    placeControls();
    onViewChanged = placeControls;
    platform::bringToFront(mainWindow);
    if (input.released[vk::Escape]) {
        processTearDown();
        return false;
    }
    if (input.down[vk::Pause] || input.released[vk::Pause]) dropMacro();
    carryOverHook = commandsCarryOver;
    preClearHook = commandsPreClear;
    return true;
}

void renderFrame() {
    prepareProjection();
    updateParticleCache(depthSort);
    beginHalfFrame();
    holdBandWork();  // the clear and fade ride along with the discs, band by band
    clearFrame();
    fadeTrails();
    const float centreY = moveCentre.y;
    moveCentre.y = centreY * aspectFactor;
    drawParticles();
    moveCentre.y = centreY;
    releaseBandWork();
    endHalfFrame();
    if (postDrawHook) postDrawHook();
    present();
    restoreOverlayBackgrounds(1);
}

int frameStep() {
    workerCheckpoint();  // a close from outside takes the worker over here
    applyFrameResize();  // a window that changed size: the buffer follows it here
    // Before the frame's clock starts: a display that shows nothing of the window holds
    // the worker here, and the wait is no slow frame.
    awaitFrameTurn();
    if (!followPower()) return 0;  // a dark show holds here, outside the frame's time
    pacingFrameStart();
    if (simulationDue()) {
        reseedHomes(100);
        updateCameras();
        updateWanderers();
        simulateSystems();
    }
    FrameSchedule& s = frameSchedule;
    if (s.renderToggle == 0) {
        if (macroIsPlaying() && (hiddenPlayback || skipRenderOnce)) {
            skipRenderOnce = 0;
        } else {
            skipRenderOnce = 0;
            renderFrame();
            pacingFrameEnd();
        }
    }
    s.frameCounter += 1;
    if (s.speedMode == 0) s.simulationToggle ^= 1;
    if (s.speedMode == 2) s.renderToggle ^= 1;
    if (!macroIsPlaying()) pollHeldKeys();

    frameChecks();
    pauseStep();

    const bool wasPlaying = macroIsPlaying();
    macroStep();
    if (wasPlaying && macro.stopRequested) tuningEnded();
    imageSizeCommand(L"c_image_size", 32);
    runCommands();
    hideControl();
    if (repeatControl() || exitControl()) return 0;
    qualityCommand(L"c_r_quality");
    speedCommand(L"c_r_speed");
    endFrame();
    if (!macroIsPlaying()) applyLauncherTarget();

    ++framesStepped;
    if (onFrameStepped) onFrameStepped(framesStepped);
    if (frameStepLimit > 0 && framesStepped >= frameStepLimit) return 0;
    return keepRunning == 347 ? 1 : 0;
}

void processTearDown() {
    destroyControls();
    onViewChanged = nullptr;
    destroyFrameBuffer();
    emptySystemPool();
    releaseParticleCache();
    releaseOverlayStore();
}

void processMain() {
    setDrawingDefaults();
    if (!processSetUp()) return;
    buildScene();
    inputSetup();
    clearFollowers();
    while (frameStep()) {
    }
    processTearDown();
}
