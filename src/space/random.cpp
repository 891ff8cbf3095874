// random.cpp — the per-thread generator state and the random forms.
#include "space/random.h"

namespace {
thread_local unsigned randomState = 1;
}

void seedRandom(unsigned seed) { randomState = seed; }

int randomNext() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFFu);
}

void resetRandom() { seedRandom(1); }

float randomUnit() { return static_cast<float>(randomNext()) * kRandomScale; }

float randomSigned() { return static_cast<float>(randomNext()) * kRandomScale2 - 1.0f; }

float randomRange(float centre, float halfWidth) {
    const float r = static_cast<float>(randomNext());
    return centre - halfWidth + r * (2.0f * halfWidth) * kRandomScale;
}

int randomAround(int base, int spread) {
    if (spread == 0) return base;
    const float r = static_cast<float>(randomNext());
    const float s = static_cast<float>(spread);
    // Truncation toward zero folds −1..1 onto 0, so the base is the most likely result.
    return base + static_cast<int>(r * static_cast<float>(2 * spread) * kRandomScale - s + 0.5f);
}
