// icon_glyph.cpp — the particle-cloud glyph, drawn at any size (the ICO writer, the web
// app's icons and the desktop window all use it).
#include "platform/common/icon_glyph.h"

#include <algorithm>
#include <cmath>

namespace {

// The dark disc behind the cloud, as the show's black screen: light 0..1.
constexpr float backdropR = 0.04f, backdropG = 0.04f, backdropB = 0.06f;

struct Particle {
    float x, y, radius;  // in units of the icon's side, centre at (0.5, 0.5)
    float r, g, b;       // additive light, 0..1
};

// The show's own generator formula, so the cloud is the same on every machine.
struct Random {
    std::uint32_t state = 20240517u;
    float next() {  // 0..1
        state = state * 214013u + 2531011u;
        return static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f;
    }
};

// A tilted, slightly spiralling cloud: dense and warm at the heart, cool and sparse at
// the rim, with a handful of bright sparks. Fewer, larger particles at small sizes, so the
// shape still reads at 16 pixels.
std::vector<Particle> cloudFor(int size) {
    const int count = size <= 24 ? 14 : size <= 48 ? 40 : 120;
    const float smallest = 0.9f / static_cast<float>(size);
    Random random;
    std::vector<Particle> cloud;
    for (int i = 0; i < count; ++i) {
        const float distance = std::sqrt(random.next()) * (0.55f + 0.45f * random.next());  // 0 heart .. 1 rim
        const float angle = random.next() * 6.2831853f + distance * 2.2f;
        const float across = 0.40f * distance * std::cos(angle), along = 0.27f * distance * std::sin(angle);
        const float tilt = -0.5f;
        Particle p;
        p.x = 0.5f + across * std::cos(tilt) - along * std::sin(tilt);
        p.y = 0.5f + across * std::sin(tilt) + along * std::cos(tilt);
        const float base = size <= 24 ? 0.075f : size <= 48 ? 0.045f : 0.028f;
        p.radius = std::max(smallest, base * (0.6f + random.next() * 0.8f));
        const float warm = 1.0f - distance;
        const bool cyan = random.next() < 0.5f;  // the rim in two hues
        p.r = 0.25f + 0.75f * warm + (cyan ? 0.0f : 0.35f * distance);
        p.g = 0.20f + 0.55f * warm + (cyan ? 0.55f * distance : 0.0f);
        p.b = 0.15f + 0.15f * warm + 0.80f * distance;
        const float light = size <= 24 ? 0.9f : 0.7f;
        p.r *= light;
        p.g *= light;
        p.b *= light;
        cloud.push_back(p);
    }
    for (int i = 0; i < 3; ++i) {  // sparks
        Particle p{0.30f + 0.4f * random.next(), 0.35f + 0.3f * random.next(),
                   std::max(smallest, 0.035f), 1.0f, 1.0f, 0.95f};
        cloud.push_back(p);
    }
    return cloud;
}

}  // namespace

IconImage drawIconGlyph(int size) {
    constexpr int samples = 4;
    const std::vector<Particle> cloud = cloudFor(size);
    IconImage image;
    image.size = size;
    image.pixels.resize(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float u = (x + (sx + 0.5f) / samples) / size, v = (y + (sy + 0.5f) / samples) / size;
                    // The backdrop: a dark disc filling the icon, as the show's black screen.
                    const float du = u - 0.5f, dv = v - 0.5f;
                    if (du * du + dv * dv > 0.49f * 0.49f) continue;
                    cover += 1;
                    float lr = backdropR, lg = backdropG, lb = backdropB;
                    for (const Particle& p : cloud) {
                        const float dx = u - p.x, dy = v - p.y;
                        const float d2 = (dx * dx + dy * dy) / (p.radius * p.radius);
                        if (d2 >= 1.0f) continue;
                        const float glow = 1.0f - d2;  // bright centre, soft edge
                        lr += p.r * glow;
                        lg += p.g * glow;
                        lb += p.b * glow;
                    }
                    r += std::min(lr, 1.0f);
                    g += std::min(lg, 1.0f);
                    b += std::min(lb, 1.0f);
                }
            }
            std::uint32_t pixel = 0;
            if (cover > 0) {
                auto channel = [&](float sum) { return static_cast<std::uint32_t>(std::lround(sum / cover * 255.0f)); };
                const auto alpha = static_cast<std::uint32_t>(std::lround(cover / (samples * samples) * 255.0f));
                pixel = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
            image.pixels[static_cast<std::size_t>(y) * size + x] = pixel;
        }
    }
    return image;
}

IconImage drawMaskableIconGlyph(int size) {
    const int inner = size * 4 / 5;
    const int offset = (size - inner) / 2;
    const IconImage glyph = drawIconGlyph(inner);
    auto level = [](float light) { return static_cast<std::uint32_t>(std::lround(light * 255.0f)); };
    const std::uint32_t back[3] = {level(backdropR), level(backdropG), level(backdropB)};
    IconImage image;
    image.size = size;
    image.pixels.assign(static_cast<std::size_t>(size) * size,
                        0xFF000000u | (back[0] << 16) | (back[1] << 8) | back[2]);
    for (int y = 0; y < inner; ++y) {
        for (int x = 0; x < inner; ++x) {
            const std::uint32_t over = glyph.pixels[static_cast<std::size_t>(y) * inner + x];
            const std::uint32_t alpha = over >> 24;
            std::uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t top = (over >> (16 - 8 * c)) & 0xFF;
                const std::uint32_t mixed = (top * alpha + back[c] * (255 - alpha) + 127) / 255;
                pixel |= mixed << (16 - 8 * c);
            }
            image.pixels[static_cast<std::size_t>(y + offset) * size + x + offset] = pixel;
        }
    }
    return image;
}
