// projection.cpp — the projection settings and the per-point arithmetic.
#include "space/projection.h"

#include "frame/view.h"

// Turns camera-space points into view coordinates, a scale and two fade factors, using global
// settings that the setters and the view controls change. prepareProjection must run before a
// frame's points are projected, because it derives the near-fade switch and fog channels from the
// current settings. project then tests the near plane, takes the fog factor from depthFade and
// applies scale, zoom and centre shift.
float maxScale = 10.0f;
float perspectiveBase = -100.0f;
float eyeZ = -200.0f;
float clampZ = -195.0f;
float nearZ = -195.0f;
float fadeStartZ = -100.0f;
float fadeEndZ = 600.0f;
float fadeLength = 700.0f;
int fadeCurve = fade::Smooth;
float nearFadeDepth = 5.0f;
int nearFadeOn = 5;
float minimumSize = 0.5f;
int depthSort = 1;
float zoom = 1.0f;
Point2 moveCentre{0.0f, 0.0f};
float flyOffset = 0.0f;
int fogRed = 0, fogGreen = 0, fogBlue = 0;

void resetProjection() {
    maxScale = 10.0f;
    perspectiveBase = -100.0f;
    eyeZ = -200.0f;
    clampZ = -195.0f;
    nearZ = -195.0f;
    fadeStartZ = -100.0f;
    fadeEndZ = 600.0f;
    fadeLength = 700.0f;
    fadeCurve = fade::Smooth;
    nearFadeDepth = 5.0f;
    nearFadeOn = 5;
    minimumSize = 0.5f;
    depthSort = 1;
    zoom = 1.0f;
    moveCentre = {0.0f, 0.0f};
    flyOffset = 0.0f;
    fogRed = fogGreen = fogBlue = 0;
}

void setPerspective(float base, float nearPlane) {
    perspectiveBase = base;
    eyeZ = 2.0f * base;
    // Uses maxScale as it stands now, so a later change to it does not move clampZ. With base -100
    // and maxScale 10: -200 + 100 / 20 = -195.
    clampZ = 2.0f * base - base / (2.0f * maxScale);
    nearZ = (nearPlane == -1.0f) ? clampZ : nearPlane;
}

void setDepthFade(float endZ, float startZ, int curve) {
    fadeEndZ = endZ;
    fadeStartZ = startZ;
    fadeLength = endZ - startZ;
    fadeCurve = curve;
}

void prepareProjection() {
    // Truncation means a depth below 1, such as 0.5, switches the near fade off.
    nearFadeOn = static_cast<int>(nearFadeDepth);
    fogRed = static_cast<int>((backgroundColour >> 16) & 0xFF) * 255;
    fogGreen = static_cast<int>((backgroundColour >> 8) & 0xFF) * 255;
    fogBlue = static_cast<int>(backgroundColour & 0xFF) * 255;
}

float depthFade(float z) {
    if (fadeCurve == fade::None) return 1.0f;
    const float d = z - fadeStartZ;
    // Returning here keeps u below l in the curves; with a zero length, later points get 0 before
    // any division.
    if (d <= 0.0f) return 1.0f;
    const float l = fadeLength;
    const float u = l - d;
    switch (fadeCurve) {
        case fade::SmoothSquared: {
            if (u < 0.0f) return 0.0f;
            const float c = u / l * 0.5f;
            const float f = (6.0f - 4.0f * c) * c * c;
            return f * f;
        }
        case fade::Smooth: {
            if (u < 0.0f) return 0.0f;
            // Halfway through the default range, z = 250 gives u = 350 and c = 0.25, so the result
            // is 5 * 0.0625 = 0.3125; SmoothStep gives 0.5 there.
            const float c = u / l * 0.5f;
            return (6.0f - 4.0f * c) * c * c;
        }
        case fade::SmoothStep: {
            if (u < 0.0f) return 0.0f;
            const float c = u / l;
            return (3.0f - 2.0f * c) * c * c;
        }
        default:
            return d > l ? 0.0f : 1.0f - d / l;
    }
}

ProjectedPoint project(float x, float y, float z) {
    ProjectedPoint out{};
    const float zz = z + flyOffset;
    // A rejected point goes back with drawn false and its other fields zero.
    if (zz < nearZ) return out;
    out.drawn = true;
    // With nearZ -195 and depth 5, a point at -193 gets 2 / 5 = 0.4.
    out.nearFade = (nearFadeOn != 0 && zz - nearZ < nearFadeDepth) ? (zz - nearZ) / nearFadeDepth : 1.0f;
    out.depthFade = depthFade(zz);
    out.scale = perspectiveScale(zz) * zoom;
    // The centre shift is added after the perspective scale, so it moves near and far points
    // equally.
    out.column = toViewCoordinate((x * out.scale + moveCentre.x) * viewScale + static_cast<float>(viewHalfWidth) + 0.5f);
    out.row = toViewCoordinate((y * out.scale + moveCentre.y) * viewScale + static_cast<float>(viewHalfHeight) + 0.5f);
    return out;
}

float spriteRadius(float sizeFactor, float particleSize, float scale) {
    const float r = sizeFactor * viewScale * scale * particleSize * 100.0f;
    return r < minimumSize ? minimumSize : r;
}
