// process_main.cpp — the order of set-up, frame steps and tear-down.
#include "display/process_main.h"

#include "display/frame_buffer.h"
#include "display/half_resolution.h"
#include "display/overlay_store.h"
#include "display/processor_check.h"
#include "input/input_state.h"
#include "particles/frame_schedule.h"
#include "particles/particle_cache.h"
#include "particles/scene.h"
#include "particles/simulation.h"
#include "particles/wanderers.h"
#include "platform/platform.h"
#include "raster/blocks.h"
#include "raster/trails.h"
#include "scene/camera.h"
#include "scene/random.h"
#include "scene/projection.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/messages.h"
#include "shell/worker.h"

int keepRunning = 347;
float aspectFactor = 1.0f;
int skipRenderOnce = 1;
int hiddenPlayback = 1;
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

bool processSetUp() {
    std::wstring failure;
    if (!checkProcessor(failure)) {
        platform::messageBox(mainWindow, failure, app.windowName, platform::MessageIcon::None);
        requestClose();
        return false;
    }
    emptySystemPool();
    destroyFrameBuffer();
    if (!createFrameBuffer()) {
        reportRuntimeError(L"Out of memory");
        return false;
    }
    platform::bringToFront(mainWindow);
    if (input.released[vk::Escape]) {
        processTearDown();
        return false;
    }
    return true;
}

void renderFrame() {
    prepareProjection();
    updateParticleCache(1);
    beginHalfFrame();
    clearFrame();
    fadeTrails();
    const float centreY = moveCentre.y;
    moveCentre.y = centreY * aspectFactor;
    drawParticles();
    moveCentre.y = centreY;
    endHalfFrame();
    if (postDrawHook) postDrawHook();
    present();
    restoreOverlayBackgrounds(1);
}

int frameStep() {
    workerCheckpoint();  // a close from outside takes the worker over here
    if (simulationDue()) {
        reseedHomes(100);
        updateCameras();
        updateWanderers();
        simulateSystems();
    }
    FrameSchedule& s = frameSchedule;
    if (s.renderToggle == 0) {
        skipRenderOnce = 0;
        renderFrame();
    }
    s.frameCounter += 1;
    if (s.speedMode == 0) s.simulationToggle ^= 1;
    if (s.speedMode == 2) s.renderToggle ^= 1;
    pollHeldKeys();
    endFrame();

    ++framesStepped;
    if (onFrameStepped) onFrameStepped(framesStepped);
    if (frameStepLimit > 0 && framesStepped >= frameStepLimit) return 0;
    return keepRunning == 347 ? 1 : 0;
}

void processTearDown() {
    destroyFrameBuffer();
    emptySystemPool();
    releaseParticleCache();
    releaseOverlayStore();
}

void processMain() {
    if (startSeed >= 0) seedRandom(static_cast<unsigned>(startSeed));
    setDrawingDefaults();
    if (!processSetUp()) return;
    buildScene();
    while (frameStep()) {
    }
    processTearDown();
}
