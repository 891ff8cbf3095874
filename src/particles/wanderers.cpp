// wanderers.cpp — wanderer targets, glides and the push field.
#include "particles/wanderers.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "shell/aligned_memory.h"
#include "space/random.h"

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

namespace {
// Wanderer i's push at p, added to f: the exact arithmetic of the field.
inline void addPush(const Wanderer& w, Vec3 p, Vec3& f) {
    const float r = w.radius;
    // A wanderer without a radius pushes nothing (and must not divide by it).
    if (!(r > 0.0f)) return;
    const Vec3 d = p - w.position;
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // Most wanderers are far from most particles. Beyond r² with a margin far wider than
    // the rounding of either side, the distance is surely past r: the push is skipped
    // without the square root, exactly as the test below would skip it.
    if (d2 > r * r * 1.001f) return;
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
}  // namespace

Vec3 wandererField(Vec3 p) {
    Vec3 f{0, 0, 0};
    const WandererSet& set = wandererSet;
    for (int i = 0; i < set.wandererCount; ++i) addPush(set.wanderers[i], p, f);
    return f;
}

void takeWandererLanes(WandererLanes& lanes) {
    const WandererSet& set = wandererSet;
    const int n = set.wanderers ? set.wandererCount : 0;
    const std::size_t padded = static_cast<std::size_t>((n + 3) / 4 * 4);
    lanes.count = n;
    // Padding lanes sit at the origin with reach −∞: only a NaN distance gets past them,
    // and the count stops that.
    lanes.x.assign(padded, 0.0f);
    lanes.y.assign(padded, 0.0f);
    lanes.z.assign(padded, 0.0f);
    lanes.reach2.assign(padded, -std::numeric_limits<float>::infinity());
    for (std::vector<float>* v : {&lanes.radius, &lanes.strength, &lanes.dx, &lanes.dy, &lanes.dz}) v->assign(padded, 0.0f);
    for (int i = 0; i < n; ++i) {
        const Wanderer& w = set.wanderers[i];
        const auto k = static_cast<std::size_t>(i);
        lanes.x[k] = w.position.x;
        lanes.y[k] = w.position.y;
        lanes.z[k] = w.position.z;
        const float r = w.radius;
        if (r > 0.0f) lanes.reach2[k] = r * r * 1.001f;
        lanes.radius[k] = r;
        lanes.strength[k] = w.strength;
        lanes.dx[k] = w.direction.x;
        lanes.dy[k] = w.direction.y;
        lanes.dz[k] = w.direction.z;
    }
}

Vec3 wandererField(const WandererLanes& lanes, Vec3 p) {
    Vec3 f{0, 0, 0};
#if defined(__SSE2__)
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
    const __m128 zero = _mm_setzero_ps(), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    for (int group = 0; group < lanes.count; group += 4) {
        const auto k = static_cast<std::size_t>(group);
        const auto at = [k](const std::vector<float>& v) { return _mm_loadu_ps(&v[k]); };
        const __m128 dx = _mm_sub_ps(px, at(lanes.x));
        const __m128 dy = _mm_sub_ps(py, at(lanes.y));
        const __m128 dz = _mm_sub_ps(pz, at(lanes.z));
        // (dx² + dy²) + dz², as the scalar sum goes.
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        // Not surely out of reach: a NaN distance included, which the next test then drops.
        const __m128 near = _mm_cmpngt_ps(d2, at(lanes.reach2));
        if (_mm_movemask_ps(near) == 0) continue;
        const __m128 r = at(lanes.radius);
        const __m128 gap = _mm_sub_ps(r, _mm_sqrt_ps(d2));
        const __m128 u = _mm_div_ps(gap, r);
        const __m128 weight = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(three, _mm_mul_ps(two, u)), u), u);
        // r − dist ≥ 0 and weight ≠ 0 (true for NaN, as in the scalar test).
        const __m128 pushes = _mm_and_ps(_mm_and_ps(near, _mm_cmpge_ps(gap, zero)), _mm_cmpneq_ps(weight, zero));
        int add = _mm_movemask_ps(pushes);
        if (add == 0) continue;
        const __m128 push = _mm_mul_ps(at(lanes.strength), weight);
        alignas(16) float cx[4], cy[4], cz[4];
        _mm_store_ps(cx, _mm_mul_ps(at(lanes.dx), push));
        _mm_store_ps(cy, _mm_mul_ps(at(lanes.dy), push));
        _mm_store_ps(cz, _mm_mul_ps(at(lanes.dz), push));
        while (add != 0) {
            const int lane = __builtin_ctz(static_cast<unsigned>(add));
            add &= add - 1;
            if (group + lane >= lanes.count) break;
            f = {f.x + cx[lane], f.y + cy[lane], f.z + cz[lane]};
        }
    }
#else
    const Wanderer* const all = wandererSet.wanderers;
    for (int i = 0; i < lanes.count; ++i) addPush(all[i], p, f);
#endif
    return f;
}
