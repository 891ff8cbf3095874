// followers.h — inertia for the held motion keys.
//
// A follower chases a target with a velocity that grows by an acceleration b per driven
// frame up to a maximum speed a, and after the keys are let go loses b of its speed per
// frame until it stops. It reads the variable it drives before every step, so resets and
// the soft bounds that other code applies are picked up, and writes the result back.
// The flight (Follower1D) drives flyOffset; the centre shift (Follower3D, planar) drives
// (moveCentre.x, moveCentre.y, flyOffset) but never changes the third component.
#pragma once

#include "space/vec3.h"

struct Follower1D {
    float target = 0.0f;
    float value = 0.0f;
    float velocity = 0.0f;
    float* outside = nullptr;  // the variable it drives; nullptr = none
    int moving = 0;
    int driven = 0;  // set by the keys for this frame, cleared by the step

    void step(float maxSpeed, float acceleration);
};

struct Follower3D {
    Vec3 target{0, 0, 0};
    Vec3 value{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float* outside[3] = {nullptr, nullptr, nullptr};  // component variables; nullptr = none
    int planar = 0;  // the third component is set aside during the step
    int moving = 0;
    int driven = 0;
    float savedZ = 0.0f;

    void step(float maxSpeed, float acceleration);
};
