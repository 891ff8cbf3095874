// simulation.h — one simulation step of every particle, and the scene's force field.
//
// Per particle: the force pushes the velocity, the particle moves with the pushed
// velocity, then the velocity is damped. The scene's force field pulls each particle
// toward its home position (a spring of constant 150) and a little toward the origin,
// plus the wanderers' push (wanderers.h). Every step a run of homes moves to new random
// places in the emitter box, so the cloud keeps reshaping itself. Under the scene's own
// force the step runs four particles at a time (scene_step.h), with the plain loop's bits.
//
// Order per simulation step (the frame step calls them): reseedHomes(100), updateCameras,
// updateWanderers, simulateSystems.
#pragma once

#include "particles/particle_system.h"

constexpr int kHomeCount = 17000;  // one home per particle of the scene's system
constexpr float kSpringConstant = 150.0f;

extern Vec3 homePositions[kHomeCount];
extern float pullFactor;  // pull toward the origin; the scene sets 2.5

void resetSimulation();  // pullFactor 1, homes zero, for tests

void simulateSystems();                // every system of the pool, in index order
void simulate(ParticleSystem& system); // one step of all its particles
Vec3* sceneForce(Vec3* out);           // the scene's force hook
void recordHomePositions(ParticleSystem& system);  // homes = current positions
void reseedHomes(int n);               // n consecutive homes from a random start, wrapping
