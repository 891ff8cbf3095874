// brush.cpp — brush set-up, the particle-to-disc arithmetic and the brush pool.
#include "sprite/brush.h"
#include "sprite/divide.h"

#include <new>

#include "frame/view.h"
#include "raster/disc.h"
#include "space/projection.h"

float particleIntensity = 1.0f;


namespace {

constexpr float kInverse65025 = 1.5378700e-05f;  // 1 / 65025 as the program has always used it
constexpr std::int64_t kFull = 65025;             // 255 × 255: a full channel product

Brush* makeBrush() { return new (std::nothrow) Brush(); }
void freeBrush(Brush* brush) { delete brush; }

// A brightness factor as a 0..65025 integer, rounded. Factors above 1 (only possible with
// an out-of-range intensity) are held at 65025 so no channel can spill into its neighbour.
std::int64_t factor65025(float f) {
    const float k = f * 65025.0f + 0.5f;
    if (!(k > 0.0f)) return 0;
    if (k >= 65025.0f) return kFull;
    return static_cast<std::int64_t>(k);
}

}  // namespace

Brush* currentBrush = nullptr;
int currentBrushIndex = 0;
constinit ObjectPool<Brush> brushPool(&currentBrush, &currentBrushIndex, makeBrush, freeBrush, -1);

void Brush::init(int newKind, Pixel newColour) {
    kind = newKind;
    kindFlags = newKind & 0xFF0000;
    mode = newKind & 0xF;
    colour = newColour;
}

ParticleView viewParticle(float x, float y, float z) {
    ParticleView v;
    v.zz = z + flyOffset;
    v.nearFade = 1.0f;
    if (nearFadeOn != 0 && v.zz - nearZ < nearFadeDepth) v.nearFade = (v.zz - nearZ) / nearFadeDepth;
    v.depthFade = depthFade(v.zz);
    v.scale = perspectiveScale(v.zz) * zoom;
    v.x = toViewCoordinate((x * v.scale + moveCentre.x) * viewScale + static_cast<float>(viewHalfWidth) + 0.5f);
    v.y = toViewCoordinate((y * v.scale + moveCentre.y) * viewScale + static_cast<float>(viewHalfHeight) + 0.5f);
    return v;
}

BrushOutcome Brush::shape(float x, float y, float z, float size, Pixel particleColour, float intensity,
                          BrushDisc& disc) const {
    return shape(viewParticle(x, y, z), size, particleColour, intensity, disc);
}

BrushOutcome Brush::shape(const ParticleView& view, float size, Pixel particleColour, float intensity,
                          BrushDisc& disc) const {
    // Invisible particles are rejected first.
    const int a = static_cast<int>(colour >> 24) * static_cast<int>(particleColour >> 24);
    if (a == 0) return BrushOutcome::Nothing;
    if (intensity == 0.0f) return BrushOutcome::Nothing;
    if (view.zz < nearZ) return BrushOutcome::NearPlane;
    const float c = static_cast<float>(a) * view.nearFade * intensity * kInverse65025;
    float g = view.depthFade / fadeDivisor;
    if (g > 1.0f) g = 1.0f;
    const float i = particleIntensity * g * c;
    if (i < 0.001f) return BrushOutcome::Nothing;

    const float q = view.scale;
    disc.x = view.x;
    disc.y = view.y;

    std::int64_t r = static_cast<std::int64_t>((particleColour >> 16) & 0xFF) * ((colour >> 16) & 0xFF);
    std::int64_t gr = static_cast<std::int64_t>((particleColour >> 8) & 0xFF) * ((colour >> 8) & 0xFF);
    std::int64_t b = static_cast<std::int64_t>(particleColour & 0xFF) * (colour & 0xFF);
    unsigned alpha;
    BlendMode discMode = mode;
    if (mode == blend::Add || mode == blend::Subtract || mode == blend::Multiply) {
        const std::int64_t k = factor65025(i);
        if (mode == blend::Multiply) {
            // A faint Multiply disc fades toward "no change" (white), not toward black.
            r = kFull + divideTowardZero<kFull>((r - kFull) * k);
            gr = kFull + divideTowardZero<kFull>((gr - kFull) * k);
            b = kFull + divideTowardZero<kFull>((b - kFull) * k);
        } else {
            // Add and Subtract fade toward "no light". Two bytes' product times a factor
            // of at most 65025 is at most 65025², which fits 32 unsigned bits: the division
            // needs neither a sign nor a wide form.
            const auto fade = [k](std::int64_t v) {
                return static_cast<std::int64_t>(static_cast<std::uint32_t>(v * k) / static_cast<std::uint32_t>(kFull));
            };
            r = fade(r);
            gr = fade(gr);
            b = fade(b);
        }
        alpha = static_cast<unsigned>(a) & 0xFFu;
    } else {
        // Opacity carries the brightness; the depth fade takes the colour toward the fog.
        const float alphaF = particleIntensity * c * 255.0f + 0.5f;
        alpha = alphaF >= 255.0f ? 255u : (alphaF > 0.0f ? static_cast<unsigned>(alphaF) : 0u);
        const std::int64_t k = factor65025(g);
        r = fogRed + divideTowardZero<kFull>((r - fogRed) * k);
        gr = fogGreen + divideTowardZero<kFull>((gr - fogGreen) * k);
        b = fogBlue + divideTowardZero<kFull>((b - fogBlue) * k);
        if (mode == blend::Normal && alpha != 255) discMode = blend::Alpha;
    }
    disc.colour = alpha << 24 | static_cast<Pixel>(divideTowardZero<255>(r)) << 16 |
                  static_cast<Pixel>(divideTowardZero<255>(gr)) << 8 | static_cast<Pixel>(divideTowardZero<255>(b));
    disc.mode = discMode;

    const float radius = sizeFactor * viewScale * q * size * 100.0f;
    disc.radius = radius < minimumSize ? minimumSize : radius;
    return BrushOutcome::Disc;
}

int Brush::draw(float x, float y, float z, float size, Pixel particleColour, float intensity) const {
    BrushDisc disc;
    switch (shape(x, y, z, size, particleColour, intensity, disc)) {
        case BrushOutcome::Disc:
            drawDisc(disc.x, disc.y, disc.radius, disc.colour, disc.mode);
            return 0;
        case BrushOutcome::NearPlane:
            return depthSort;
        default:
            return 0;
    }
}

void initBrushPool() { brushPool.init(&currentBrush, &currentBrushIndex, makeBrush, freeBrush, -1); }

void destroyBrushPool() { brushPool.destroy(); }

void resetBrushState() { particleIntensity = 1.0f; }
