// camera.h — the oriented frames of the scene and the camera pool.
//
// A camera is a position, an optional offset and three axis rows, with two rotations it
// applies to itself once per simulation step: the spin (about its own axes, by signed step
// counts) and the orbit (a precomputed matrix, applied once the frame has been turned).
// The scene has one camera, index 1 of `cameraPool`; the particle system uses it as its
// frame, so turning the camera turns the cloud.
//
// Cosines and sines are computed in double precision from the float angle and stored as
// floats. Rotation results are not re-normalised.
#pragma once

#include "space/object_pool.h"
#include "space/vec3.h"

struct Camera {
    float spinAngle = 0.0f;   // radians per step of the spin
    float orbitAngle = 0.0f;  // radians per step of the orbit
    float spinCos = 1.0f, spinSin = 0.0f;
    float orbitCos = 1.0f, orbitSin = 0.0f;
    int rotated = 0;    // the axes differ from identity; gates the orbit step
    int hasOffset = 0;  // `offset` is applied
    Vec3 position{0, 0, 0};
    Vec3 offset{0, 0, 0};  // added to a point before it is rotated
    Vec3 worldPosition{0, 0, 0};
    Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 orbitMatrix[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 worldAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int spinSteps[3] = {0, 0, 0};   // signed step counts about axes 0, 1, 2
    int orbitSteps[3] = {0, 0, 0};

    void setPosition(float x, float y, float z);
    void setOffset(float x, float y, float z);
    void setSpinSteps(int nx, int ny, int nz);
    void setSpinAngle(float a);
    void setOrbitSteps(int mx, int my, int mz);  // rebuilds orbitMatrix
    void setOrbitAngle(float a);                  // also rebuilds orbitMatrix
    void setAxes(Vec3 r0, Vec3 r1, Vec3 r2);      // each row normalised
    Vec3 frameToWorld(Vec3 p) const;              // world point of p given in this frame
    void rotationPass();                          // one step: orbit, then spin
    void worldPass();                             // world fields = local ones
};

// The world point of p in a frame with the given world axes and position: offset first
// (when set), then the rows weighted by the components, then the position added.
inline Vec3 frameTransform(const Vec3 axes[3], Vec3 position, Vec3 offset, int hasOffset, Vec3 p) {
    if (hasOffset) p = p + offset;
    return {p.x * axes[0].x + p.y * axes[1].x + p.z * axes[2].x + position.x,
            p.x * axes[0].y + p.y * axes[1].y + p.z * axes[2].y + position.y,
            p.x * axes[0].z + p.y * axes[1].z + p.z * axes[2].z + position.z};
}

extern ObjectPool<Camera> cameraPool;  // index 0 is reserved: it means "no camera"
extern Camera* currentCamera;
extern int currentCameraIndex;

void initCameraPool();     // at program start, before the other pools
void destroyCameraPool();  // at program exit

// Once per simulation step: the rotation pass over every camera, then the world pass.
// Camera 1 (the first) is current afterwards.
void updateCameras();
