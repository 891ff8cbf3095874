// scene.h — the show: pools, drawing defaults, the one scene, and its tear-down.
//
// The scene is a cloud of 17000 particles in a 600 × 500 × 600 box, each drawn as a bright
// additive disc followed by a smaller dark subtractive disc, turning slowly about the
// vertical axis, pulled toward homes that keep moving and stirred by fifteen wanderers.
//
// Call order for the process:
//   program start:  createObjectPools()
//   process main:   setDrawingDefaults(); [process set-up: emptySystemPool() ...]
//                   buildScene();
//   each simulation frame: reseedHomes(100); updateCameras(); updateWanderers();
//                   simulateSystems();
//   each rendered frame:   prepareProjection(); updateParticleCache(depthSort);
//                   [clear / trails]  moveCentre.y × aspect: drawParticles(); restore
//   process tear-down: emptySystemPool(); releaseParticleCache()
//   program exit:   destroyObjectPools()
#pragma once

#include "particles/frame_schedule.h"
#include "particles/palettes.h"
#include "particles/particle_cache.h"
#include "particles/particle_system.h"
#include "particles/simulation.h"
#include "particles/wanderers.h"
#include "space/camera.h"
#include "space/projection.h"
#include "sprite/brush.h"

constexpr int kSceneParticles = 17000;
constexpr float kSceneTurn = 0.00418879f;  // radians per simulation step: a turn in 1500 steps

// The pools work from program start without these (their slot arrays are made on first
// use); createObjectPools makes the slot arrays up front, destroyObjectPools frees all.
void createObjectPools();   // camera, brush and system pool, in that order
void destroyObjectPools();  // in the reverse order

void setDrawingDefaults();  // depth order off, sprite and projection parameters
void emptySystemPool();     // process set-up and tear-down: destructs every system
void buildScene();          // brushes, palette, system 0 with its particles, homes, wanderers, camera

// Every global record of the scene back to its start values, pools emptied (tests).
void resetSceneState();
