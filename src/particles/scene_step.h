// scene_step.h — the particle step under the scene's force, four particles at a time.
//
// The same step as the plain loop of simulation.cpp with sceneForce as the hook (the
// wanderers' push, the pull toward the origin, the spring toward the home), worked out for
// four particles side by side: every float comes from the same single-precision operation
// on the same operands in the same order, and the wanderers' pushes are added one by one
// in the wanderers' order, so the bits are those of the plain loop. The gain is the
// branches: the plain loop asks per particle and per wanderer group whether anything
// pushes, which the cloud answers at random.
#pragma once

#include "particles/particle_system.h"
#include "particles/wanderers.h"

// Whether this build has the vector form (SSE2, or wasm SIMD through its SSE2 header);
// without it the plain loop does the work.
#if defined(__SSE2__)
#define GLIMMERSET_SCENE_STEP_LANES 1
#endif

#if defined(GLIMMERSET_SCENE_STEP_LANES)
// Particles first .. end − 1 of `particles` (index = home index), pushed by the wanderers
// laid out in `lanes`: the groups of four, then the last few one at a time.
void stepSceneParticles(Particle* particles, int first, int end, const WandererLanes& lanes);
#endif
