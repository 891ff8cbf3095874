// scene.cpp — building the one scene of the show.
#include "particles/scene.h"

#include "space/random.h"

void createObjectPools() {
    initCameraPool();
    initBrushPool();
    initSystemPool();
}

void destroyObjectPools() {
    destroySystemPool();
    destroyBrushPool();
    destroyCameraPool();
}

void setDrawingDefaults() {
    depthSort = 0;
    minimumSize = 0.5f;
    setPerspective(-100.0f, -1.0f);
    setDepthFade(600.0f, -100.0f, fade::Smooth);
}

void emptySystemPool() { systemPool.clear(); }

namespace {

void buildBrushes() {
    // Main discs 0, 1, 2 share size and chain to their second discs 3, 4, 5; their kinds
    // and colours come from the palette.
    if (brushPool.select(0)) {
        currentBrush->sizeFactor = 0.01f;
        currentBrush->next = 3;
    }
    copyBrush(0, 1);
    if (currentBrushIndex == 1) currentBrush->next = 4;
    copyBrush(0, 2);
    if (currentBrushIndex == 2) currentBrush->next = 5;
    rebuildPalette();  // also creates brushes 3..5 and sets the background
    if (brushPool.select(3)) {
        currentBrush->sizeFactor = 0.008f;
        const int grey = paletteState.glowGrey;
        currentBrush->init(brush_kind::Subtractive, 0xFF000000u | static_cast<Pixel>(grey) * 0x010101u);
    }
    copyBrush(3, 4);
    copyBrush(3, 5);
}

void buildParticles(ParticleSystem& system) {
    system.boxCentre = {0, 0, 0};
    system.boxHalfSize = {300, 250, 300};
    system.createParticles(kSceneParticles, 0, 2);
    if (system.count == 0) return;
    system.selectParticle(0);
    currentParticle->step = 0.000005f;
    currentParticle->drag = 0.35f;
    currentParticle->response = 0.45f;
    // Every particle gets these constants and keeps its own position, velocity, brush and colour.
    templateKeepMask = keep::Position | keep::Velocity | keep::Brush | keep::Colour;
    system.copyTemplate(0, -1, -1);
    recordHomePositions(system);
}

void buildCamera() {
    if (!cameraPool.select(1)) return;
    Camera& c = *currentCamera;
    c.setAxes({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    c.setPosition(0, 0, 0);
    c.setOffset(0, 0, 0);
    c.setSpinSteps(0, 0, 0);
    c.setOrbitSteps(0, 1, 0);
    c.setSpinAngle(kSceneTurn);
    c.setOrbitAngle(kSceneTurn);
}

}  // namespace

void buildScene() {
    buildBrushes();
    // The particles draw 51000 random numbers and the wanderers 120, in that order. System 0
    // is normally selected by the process set-up already; selecting it again is harmless.
    if (!systemPool.select(0)) return;
    ParticleSystem& system = *currentSystem;
    buildParticles(system);
    setWanderTimes(150, 50, 200, 50, 100, 25, 150, 50);
    setWanderRanges(0, 0, 0, 275, 225, 275, 200000, 100000, 150, 125);
    createWanderers(15);
    system.forceHook = sceneForce;
    pullFactor = 2.5f;
    system.frameCamera = 1;
    buildCamera();
}


void resetSceneState() {
    destroyObjectPools();
    createObjectPools();
    releaseParticleCache();
    resetWanderers();
    resetSimulation();
    resetParticleGlobals();
    resetPaletteState();
    resetProjection();
    resetBrushState();
    resetFrameSchedule();
    resetRandom();
}
