// camera.cpp — camera set-up, the two rotations and the camera pool.
#include "space/camera.h"

#include <cmath>
#include <new>


namespace {

const Vec3 kIdentity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

Camera* makeCamera() { return new (std::nothrow) Camera(); }
void freeCamera(Camera* camera) { delete camera; }

// Rows a and b turn within their plane: a' = a·c + b·ns, b' = b·c − a·ns. The sine is
// scaled by the step count, not the angle, so n = 2 gives c and 2s.
void turnPair(Vec3& a, Vec3& b, float c, float ns) {
    const Vec3 oldA = a;
    a = {a.x * c + b.x * ns, a.y * c + b.y * ns, a.z * c + b.z * ns};
    b = {b.x * c - oldA.x * ns, b.y * c - oldA.y * ns, b.z * c - oldA.z * ns};
}

}  // namespace

Camera* currentCamera = nullptr;
int currentCameraIndex = 0;
constinit ObjectPool<Camera> cameraPool(&currentCamera, &currentCameraIndex, makeCamera, freeCamera, 0);

void Camera::setPosition(float x, float y, float z) { position = {x, y, z}; }

void Camera::setOffset(float x, float y, float z) {
    offset = {x, y, z};
    hasOffset = (x != 0.0f || y != 0.0f || z != 0.0f) ? 1 : 0;
}

void Camera::setSpinSteps(int nx, int ny, int nz) {
    spinSteps[0] = nx;
    spinSteps[1] = ny;
    spinSteps[2] = nz;
}

void Camera::setSpinAngle(float a) {
    spinAngle = a;
    spinCos = static_cast<float>(std::cos(static_cast<double>(a)));
    spinSin = static_cast<float>(std::sin(static_cast<double>(a)));
}

void Camera::setOrbitSteps(int mx, int my, int mz) {
    orbitSteps[0] = orbitSteps[1] = orbitSteps[2] = 0;
    if (mx != 0 || my != 0 || mz != 0) {
        // One orbit step is the spin rotation of an identity frame with the orbit's angle
        // and step counts; run it on the camera itself and keep the result.
        Vec3 keptAxes[3] = {axes[0], axes[1], axes[2]};
        const int keptSteps[3] = {spinSteps[0], spinSteps[1], spinSteps[2]};
        const float keptCos = spinCos, keptSin = spinSin;
        spinCos = orbitCos;
        spinSin = orbitSin;
        setSpinSteps(mx, my, mz);
        for (int i = 0; i < 3; ++i) axes[i] = kIdentity[i];
        rotationPass();
        for (int i = 0; i < 3; ++i) orbitMatrix[i] = axes[i];
        for (int i = 0; i < 3; ++i) axes[i] = keptAxes[i];
        setSpinSteps(keptSteps[0], keptSteps[1], keptSteps[2]);
        spinCos = keptCos;
        spinSin = keptSin;
        // `rotated` keeps what this pass gave it: a non-zero turn starts the orbit.
    }
    orbitSteps[0] = mx;
    orbitSteps[1] = my;
    orbitSteps[2] = mz;
}

void Camera::setOrbitAngle(float a) {
    orbitAngle = a;
    orbitCos = static_cast<float>(std::cos(static_cast<double>(a)));
    orbitSin = static_cast<float>(std::sin(static_cast<double>(a)));
    setOrbitSteps(orbitSteps[0], orbitSteps[1], orbitSteps[2]);
}

void Camera::setAxes(Vec3 r0, Vec3 r1, Vec3 r2) {
    axes[0] = normalise(r0);
    axes[1] = normalise(r1);
    axes[2] = normalise(r2);
}

Vec3 Camera::frameToWorld(Vec3 p) const {
    return frameTransform(worldAxes, worldPosition, offset, hasOffset, p);
}

void Camera::rotationPass() {
    if ((orbitSteps[0] != 0 || orbitSteps[1] != 0 || orbitSteps[2] != 0) && rotated) {
        const Vec3 s0 = orbitMatrix[0], s1 = orbitMatrix[1], s2 = orbitMatrix[2];
        for (Vec3& r : axes) {
            const Vec3 old = r;
            r = {old.x * s0.x + old.y * s1.x + old.z * s2.x,
                 old.x * s0.y + old.y * s1.y + old.z * s2.y,
                 old.x * s0.z + old.y * s1.z + old.z * s2.z};
        }
    }
    if (spinSteps[0] != 0) turnPair(axes[1], axes[2], spinCos, static_cast<float>(spinSteps[0]) * spinSin);
    if (spinSteps[1] != 0) turnPair(axes[2], axes[0], spinCos, static_cast<float>(spinSteps[1]) * spinSin);
    if (spinSteps[2] != 0) turnPair(axes[0], axes[1], spinCos, static_cast<float>(spinSteps[2]) * spinSin);
    rotated = (axes[0].x != 1.0f || axes[1].y != 1.0f) ? 1 : 0;
}

void Camera::worldPass() {
    for (int i = 0; i < 3; ++i) worldAxes[i] = axes[i];
    worldPosition = position;
    rotated = (worldAxes[0].x != 1.0f || worldAxes[1].y != 1.0f) ? 1 : 0;
}

void initCameraPool() { cameraPool.init(&currentCamera, &currentCameraIndex, makeCamera, freeCamera, 0); }

void destroyCameraPool() { cameraPool.destroy(); }

void updateCameras() {
    if (cameraPool.first()) do currentCamera->rotationPass(); while (cameraPool.next());
    if (cameraPool.first()) do currentCamera->worldPass(); while (cameraPool.next());
}
