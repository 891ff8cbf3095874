// wanderers.cpp — wanderer targets, glides and the push field.
#include "particles/wanderers.h"

#include <cmath>

#include "scene/random.h"
#include "shell/aligned_memory.h"

WandererSet wandererSet;

namespace {

// Draw order: x, y, z; the target always has unit length.
Vec3 randomDirection() {
    Vec3 d;
    d.x = randomSigned();
    d.y = randomSigned();
    d.z = randomSigned();
    return divideByLength(d);
}

// Draw order: z first, x last.
Vec3 randomPosition(const WandererSet& set) {
    Vec3 p;
    p.z = randomRange(set.wanderBoxCentre.z, set.wanderBoxHalfSize.z);
    p.y = randomRange(set.wanderBoxCentre.y, set.wanderBoxHalfSize.y);
    p.x = randomRange(set.wanderBoxCentre.x, set.wanderBoxHalfSize.x);
    return p;
}

float randomValue(ValueRange range) {
    return range.halfWidth == 0.0f ? range.centre : randomRange(range.centre, range.halfWidth);
}

// The glide weight: close to 1 just after a glide starts, 0 when its timer runs out.
float glideWeight(int timer, int duration) {
    const float t = static_cast<float>(timer) / static_cast<float>(duration);
    return (3.0f - 2.0f * t) * t * t;
}

float glide(float from, float to, float s) { return (from - to) * s + to; }
Vec3 glide(Vec3 from, Vec3 to, float s) {
    return {glide(from.x, to.x, s), glide(from.y, to.y, s), glide(from.z, to.z, s)};
}

void stepWanderer(Wanderer& w, const WandererSet& set) {
    if (w.directionTimer > 0) {
        w.direction = divideByLength(glide(w.directionFrom, w.directionTo, glideWeight(w.directionTimer, w.directionDuration)));
    } else {
        w.directionTimer = randomAround(set.directionSteps.base, set.directionSteps.spread);
        w.directionDuration = w.directionTimer;
        w.directionFrom = w.direction = w.directionTo;
        w.directionTo = randomDirection();
    }
    if (w.positionTimer > 0) {
        w.position = glide(w.positionFrom, w.positionTo, glideWeight(w.positionTimer, w.positionDuration));
    } else {
        w.positionTimer = randomAround(set.positionSteps.base, set.positionSteps.spread);
        w.positionDuration = w.positionTimer;
        w.positionFrom = w.position = w.positionTo;
        w.positionTo = randomPosition(set);
    }
    if (w.strengthTimer > 0) {
        w.strength = glide(w.strengthFrom, w.strengthTo, glideWeight(w.strengthTimer, w.strengthDuration));
    } else {
        w.strengthTimer = randomAround(set.strengthSteps.base, set.strengthSteps.spread);
        w.strengthDuration = w.strengthTimer;
        w.strengthFrom = w.strength = w.strengthTo;
        w.strengthTo = randomValue(set.strengthRange);
    }
    if (w.radiusTimer > 0) {
        w.radius = glide(w.radiusFrom, w.radiusTo, glideWeight(w.radiusTimer, w.radiusDuration));
    } else {
        w.radiusTimer = randomAround(set.radiusSteps.base, set.radiusSteps.spread);
        w.radiusDuration = w.radiusTimer;
        w.radiusFrom = w.radius = w.radiusTo;
        w.radiusTo = randomValue(set.radiusRange);
    }
    --w.directionTimer;
    --w.positionTimer;
    --w.strengthTimer;
    --w.radiusTimer;
}

}  // namespace

void resetWanderers() {
    alignedFree(wandererSet.wanderers);
    wandererSet = WandererSet{};
}

void setWanderTimes(int dirBase, int dirSpread, int posBase, int posSpread, int strBase, int strSpread,
                    int radBase, int radSpread) {
    wandererSet.directionSteps = {dirBase, dirSpread};
    wandererSet.positionSteps = {posBase, posSpread};
    wandererSet.strengthSteps = {strBase, strSpread};
    wandererSet.radiusSteps = {radBase, radSpread};
}

void setWanderRanges(float cx, float cy, float cz, float hx, float hy, float hz, float strCentre,
                     float strHalf, float radCentre, float radHalf) {
    wandererSet.wanderBoxCentre = {cx, cy, cz};
    wandererSet.wanderBoxHalfSize = {hx, hy, hz};
    wandererSet.strengthRange = {strCentre, strHalf};
    wandererSet.radiusRange = {radCentre, radHalf};
}

void createWanderers(int n) {
    WandererSet& set = wandererSet;
    alignedFree(set.wanderers);
    set.wanderers = nullptr;
    set.wandererCount = 0;
    if (n <= 0) return;
    // Zeroed, so the current values and glide starts are 0 until the first update.
    set.wanderers = static_cast<Wanderer*>(alignedAlloc16(sizeof(Wanderer) * static_cast<unsigned>(n), 1));
    if (!set.wanderers) return;
    set.wandererCount = n;
    for (int i = 0; i < n; ++i) {
        Wanderer& w = set.wanderers[i];
        w.directionTimer = 0;
        w.directionTo = randomDirection();
        w.positionTimer = 0;
        w.positionTo = randomPosition(set);
        w.strengthTimer = 0;
        w.strengthTo = randomValue(set.strengthRange);
        w.radiusTimer = 0;
        w.radiusTo = randomValue(set.radiusRange);
    }
}

void updateWanderers() {
    WandererSet& set = wandererSet;
    for (int i = 0; i < set.wandererCount; ++i) stepWanderer(set.wanderers[i], set);
}

Vec3 wandererField(Vec3 p) {
    Vec3 f{0, 0, 0};
    const WandererSet& set = wandererSet;
    for (int i = 0; i < set.wandererCount; ++i) {
        const Wanderer& w = set.wanderers[i];
        const float r = w.radius;
        // A wanderer without a radius pushes nothing (and must not divide by it).
        if (!(r > 0.0f)) continue;
        const Vec3 d = p - w.position;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Most wanderers are far from most particles. Beyond r² with a margin far wider than
        // the rounding of either side, the distance is surely past r: the push is skipped
        // without the square root, exactly as the test below would skip it.
        if (d2 > r * r * 1.001f) continue;
        const float dist = std::sqrt(d2);
        if (r - dist >= 0.0f) {
            const float u = (r - dist) / r;
            const float weight = (3.0f - 2.0f * u) * u * u;
            if (weight != 0.0f) {
                const float push = w.strength * weight;
                f = {f.x + w.direction.x * push, f.y + w.direction.y * push, f.z + w.direction.z * push};
            }
        }
    }
    return f;
}
