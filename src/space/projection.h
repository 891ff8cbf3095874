// projection.h — from camera space to the view: perspective, near plane, depth fog, zoom.
//
// The eye sits on the z axis at `eyeZ` looking toward +z; a point at z = 0 has scale 1.
// Points in front of `nearZ` are not drawn, points just behind it fade in over
// `nearFadeDepth`, and the depth fade (fog) takes distant points toward the background
// colour. The user's zoom, flight offset and centre shift are applied here too. All of it
// is single precision with truncation toward zero; the brush draw (sprite/brush.h) does
// the same steps inline, the particle's part once for all the brushes of its chain.
#pragma once


struct Point2 {
    float x, y;
};

// Depth-fade curve shapes (`fadeCurve`); any other value is a straight ramp.
namespace fade {
constexpr int None = 0;
constexpr int Smooth = 1002;         // smooth-step on half the range: 1 at the start, 0 at the end
constexpr int SmoothSquared = 1001;  // the same, squared
constexpr int SmoothStep = 3000;     // classic smooth-step over the whole range
}  // namespace fade

// --- settings (single precision unless said); the values in force while the scene runs --
extern float maxScale;         // 10: scale at and in front of clampZ
extern float perspectiveBase;  // −100: half the eye's z
extern float eyeZ;             // −200: scale 1 at z = 0
extern float clampZ;           // −195
extern float nearZ;            // −195: points with z below it are not drawn
extern float fadeStartZ;       // −100
extern float fadeEndZ;         // 600
extern float fadeLength;       // 700
extern int fadeCurve;          // fade::Smooth
extern float nearFadeDepth;    // 5: points fade in over this depth behind nearZ
extern int nearFadeOn;         // nearFadeDepth truncated, refreshed per frame; 0 = off
extern float minimumSize;      // 0.5: smallest sprite radius in pixels
extern int depthSort;          // 1 by default: draw far to near, stop at the near plane
// --- the user's view controls ---------------------------------------------------------
extern float zoom;             // 0.25..4, 1 at start
extern Point2 moveCentre;      // picture-centre shift in world units, 0 at start
extern float flyOffset;        // added to every z, 0 at start
// --- fog: the background channels × 255 (0..65025), refreshed per rendered frame -------
extern int fogRed, fogGreen, fogBlue;

void resetProjection();  // start values, for tests

void setPerspective(float base, float nearPlane);             // near −1: nearZ = clampZ
void setDepthFade(float endZ, float startZ, int curve);
void prepareProjection();  // per rendered frame: near-fade switch and fog channels

// Perspective scale at depth z: maxScale at and in front of clampZ, else eyeZ / (eyeZ − z).
inline float perspectiveScale(float z) { return z <= clampZ ? maxScale : eyeZ / (eyeZ - z); }

float depthFade(float z);  // 0..1

// A view coordinate from a scaled world coordinate: truncation toward zero, saturated far
// outside the int range so wild positions cannot overflow the conversion.
inline int toViewCoordinate(float v) {
    if (!(v > -1.0e9f)) return -1000000000;  // also catches NaN
    if (v > 1.0e9f) return 1000000000;
    return static_cast<int>(v);
}

struct ProjectedPoint {
    bool drawn;       // false: in front of the near plane
    int column, row;  // view coordinates
    float scale;      // perspective scale × zoom
    float nearFade;   // 0..1
    float depthFade;  // 0..1
};

ProjectedPoint project(float x, float y, float z);

// The brush's sizeFactor × viewScale × scale × particle size × 100, at least minimumSize.
float spriteRadius(float sizeFactor, float particleSize, float scale);
