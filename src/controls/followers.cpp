// followers.cpp — the motion followers' step.
#include "controls/followers.h"

#include <cmath>

void Follower1D::step(float a, float b) {
    if (outside) value = *outside;
    float next;
    if (driven) {
        velocity = target <= value ? velocity - b : velocity + b;
        if (std::fabs(velocity) > a) velocity = velocity < 0.0f ? -a : a;
        next = value + velocity;
        moving = 1;
    } else {
        if (!moving) {
            target = value;
            return;
        }
        const float speed = std::fabs(velocity);
        if (speed < b) {
            velocity = 0.0f;
            moving = 0;
            return;
        }
        velocity = velocity * (1.0f - b / speed);
        next = value + velocity;
        target = next;
    }
    value = next;
    if (outside) *outside = value;
    driven = 0;
}

namespace {

void readOutside(float* const outside[3], Vec3& v) {
    if (outside[0]) v.x = *outside[0];
    if (outside[1]) v.y = *outside[1];
    if (outside[2]) v.z = *outside[2];
}

}  // namespace

void Follower3D::step(float a, float b) {
    readOutside(outside, value);
    // A planar follower works in the plane z = 0: the third component of the value is kept
    // aside, so neither the chase direction nor the written result can touch it.
    if (planar) {
        savedZ = value.z;
        value.z = 0.0f;
        target.z = 0.0f;
        velocity.z = 0.0f;
    }
    const auto restoreZ = [this] {
        if (planar) value.z = savedZ;
    };
    Vec3 next;
    if (driven) {
        // A target closer than 1e-16 gives no direction; the tiny difference is used as it is.
        velocity = velocity + normalise(target - value) * b;
        const float speed = length(velocity);
        if (speed > a) velocity = velocity * (a / speed);
        next = value + velocity;
        moving = 1;
    } else {
        if (!moving) {
            target = value;
            restoreZ();
            return;
        }
        const float speed = length(velocity);
        if (speed < b) {
            velocity = Vec3{0, 0, 0};
            moving = 0;
            restoreZ();
            return;
        }
        velocity = velocity * (1.0f - b / speed);
        next = value + velocity;
        target = next;
    }
    value = next;
    restoreZ();
    if (outside[0]) *outside[0] = value.x;
    if (outside[1]) *outside[1] = value.y;
    if (outside[2] && !planar) *outside[2] = value.z;
    driven = 0;
}
