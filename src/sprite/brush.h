// brush.h — the look of a particle: a sprite brush turns one projected particle into one disc.
//
// A brush is a colour with an opacity (its alpha byte), a blend mode and a size factor.
// Particles are drawn by chains of brushes (`next` links them; −9 ends a chain): in the
// scene an additive disc followed by a smaller subtractive disc at the same centre.
// `Brush::draw` applies the near-plane and depth fades, the particle's and the brush's
// opacity and the global brightness, projects the particle with the settings of
// space/projection.h, mixes the colours with integer channel arithmetic scaled by
// 65025 = 255 × 255, and draws the disc with drawDisc (raster/disc.h).
//
// Brushes live in `brushPool`; the caller selects a brush before drawing with it.
#pragma once

#include "raster/blend_modes.h"
#include "space/object_pool.h"

#include <cstdint>

using Pixel = std::uint32_t;

namespace brush_kind {
constexpr int Default = 0x10001;      // 65537: Normal
constexpr int Additive = 0x10003;     // 65539: Add
constexpr int Subtractive = 0x10004;  // 65540: Subtract
}  // namespace brush_kind

constexpr int kChainEnd = -9;  // `next` of the last brush of a chain

// One disc as a brush has made it from a particle, ready for drawDisc.
struct BrushDisc {
    int x, y;       // view coordinates of the centre
    float radius;
    Pixel colour;
    BlendMode mode;
};

// What a brush makes of a particle.
enum class BrushOutcome {
    Nothing,    // invisible: no opacity, no intensity, or faded below 0.001
    Disc,       // a disc to draw
    NearPlane,  // in front of the near plane: the draw reports depthSort
};

// The part of a brush's disc that depends on the particle alone: its depth with the flight
// offset, the near and depth fades, the perspective scale and the place on the view. The
// brushes of one chain share it, so a particle's chain works it out once (viewParticle),
// with the very operations each brush would repeat.
struct ParticleView {
    float zz;         // z + flyOffset
    float nearFade;   // 0..1 over nearFadeDepth behind the near plane, else 1
    float depthFade;  // depthFade(zz)
    float scale;      // perspective scale × zoom
    int x, y;         // view coordinates of the centre
};
ParticleView viewParticle(float x, float y, float z);  // camera-space (x, y, z)

struct Brush {
    int kind = brush_kind::Default;
    int kindFlags = 0x10000;        // kind & 0xFF0000; kept with the kind, not used in drawing
    int mode = blend::Normal;       // kind & 0xF
    Pixel colour = 0;               // alpha byte = the brush's opacity
    float fadeDivisor = 1.0f;       // the depth fade is divided by it
    float sizeFactor = 1.0f;        // disc radius per unit of particle size
    int next = kChainEnd;           // brush-pool index of the next brush of the chain

    void init(int newKind, Pixel newColour);  // kind, flags, mode and colour only

    // The disc this brush makes of a particle at camera-space (x, y, z); the disc is only
    // filled in when the outcome is Disc.
    BrushOutcome shape(float x, float y, float z, float size, Pixel particleColour, float intensity,
                       BrushDisc& disc) const;
    // The same from the particle's view, worked out before.
    BrushOutcome shape(const ParticleView& view, float size, Pixel particleColour, float intensity,
                       BrushDisc& disc) const;

    // Draws the particle; returns 0, or depthSort when it lies in front of the near plane
    // (the particle loop stops at the first non-zero result).
    int draw(float x, float y, float z, float size, Pixel particleColour, float intensity) const;
};

// Global brightness of every brush, 0.025..1; only the intensity command changes it.
extern float particleIntensity;

extern ObjectPool<Brush> brushPool;
extern Brush* currentBrush;
extern int currentBrushIndex;

void initBrushPool();     // at program start, after the camera pool
void destroyBrushPool();  // at program exit
void resetBrushState();   // particleIntensity back to 1, for tests
