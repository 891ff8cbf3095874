// scene_step.cpp — the scene's particle step in four float lanes, one particle per lane.
//
// Each lane repeats the plain step's arithmetic for its particle (simulation.cpp,
// sceneForce, wandererField over the lanes): where the plain step skips work behind a
// test, the lane computes it anyway and a mask keeps the old value, which gives the same
// bits. Only single-precision add, subtract, multiply, divide and square root are used,
// each written as its own intrinsic: nothing here can be fused or reassociated.
#include "particles/scene_step.h"

#if defined(GLIMMERSET_SCENE_STEP_LANES)
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "particles/simulation.h"

namespace {

constexpr int kLanes = 4;

// a where mask is set, else b.
inline __m128 choose(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

struct Lanes3 {
    __m128 x, y, z;
};

// The first twelve words of a particle, read and written as three vectors.
static_assert(offsetof(Particle, position) == 0 && offsetof(Particle, velocity) == 12 &&
                  offsetof(Particle, drag) == 24 && offsetof(Particle, response) == 28 &&
                  offsetof(Particle, step) == 36,
              "the step reads position, velocity, drag, response and step as words 0 .. 9");
inline float* wordsOf(Particle& p) { return reinterpret_cast<float*>(&p); }

// One wanderer's numbers, each spread over the four lanes once per pass rather than at
// every group of particles.
struct WandererSplat {
    __m128 x, y, z, reach2, radius, strength, dx, dy, dz;
};
std::vector<WandererSplat> splatOf(const WandererLanes& lanes) {
    std::vector<WandererSplat> out(static_cast<std::size_t>(lanes.count));
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = {_mm_set1_ps(lanes.x[k]),        _mm_set1_ps(lanes.y[k]),      _mm_set1_ps(lanes.z[k]),
                  _mm_set1_ps(lanes.reach2[k]),   _mm_set1_ps(lanes.radius[k]), _mm_set1_ps(lanes.strength[k]),
                  _mm_set1_ps(lanes.dx[k]),       _mm_set1_ps(lanes.dy[k]),     _mm_set1_ps(lanes.dz[k])};
    return out;
}

// A wanderer's distance² to four positions and whether each lane is not surely out of its
// reach (a NaN distance included, which the push's own test then drops).
struct Reach {
    __m128 d2, near;
};
inline Reach reachOf(const WandererSplat& w, Lanes3 p) {
    const __m128 dx = _mm_sub_ps(p.x, w.x), dy = _mm_sub_ps(p.y, w.y), dz = _mm_sub_ps(p.z, w.z);
    // (dx² + dy²) + dz², as the scalar sum goes.
    const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    return Reach{d2, _mm_cmpngt_ps(d2, w.reach2)};
}

// The summed push of the wanderers on four positions: per wanderer, in the wanderers'
// order, each lane adds it where the plain field would. Which wanderers reach any of the
// four is found first, in one branch-free pass, so the loop that follows visits only
// those and mispredicts once rather than at every wanderer.
inline Lanes3 wandererPush(const std::vector<WandererSplat>& wanderers, Lanes3 p) {
    const __m128 zero = _mm_setzero_ps(), two = _mm_set1_ps(2.0f), three = _mm_set1_ps(3.0f);
    Lanes3 f{zero, zero, zero};
    const std::size_t count = wanderers.size();
    for (std::size_t first = 0; first < count; first += 32) {
        const std::size_t last = count - first < 32 ? count : first + 32;
        std::uint32_t reaching = 0;
        for (std::size_t j = first; j < last; ++j)
            reaching |= static_cast<std::uint32_t>(_mm_movemask_ps(reachOf(wanderers[j], p).near) != 0) << (j - first);
        while (reaching != 0) {
            const WandererSplat& w = wanderers[first + static_cast<std::size_t>(__builtin_ctz(reaching))];
            reaching &= reaching - 1;
            const Reach d = reachOf(w, p);
            const __m128 gap = _mm_sub_ps(w.radius, _mm_sqrt_ps(d.d2));
            const __m128 u = _mm_div_ps(gap, w.radius);
            const __m128 weight = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(three, _mm_mul_ps(two, u)), u), u);
            // r − dist ≥ 0 and weight ≠ 0 (true for NaN, as in the scalar test).
            const __m128 pushes = _mm_and_ps(_mm_and_ps(d.near, _mm_cmpge_ps(gap, zero)), _mm_cmpneq_ps(weight, zero));
            const __m128 push = _mm_mul_ps(w.strength, weight);
            f.x = choose(pushes, _mm_add_ps(f.x, _mm_mul_ps(w.dx, push)), f.x);
            f.y = choose(pushes, _mm_add_ps(f.y, _mm_mul_ps(w.dy, push)), f.y);
            f.z = choose(pushes, _mm_add_ps(f.z, _mm_mul_ps(w.dz, push)), f.z);
        }
    }
    return f;
}

// Particles p[0 .. count − 1] (count 1 .. 4), the first with home index `index`. Lanes past
// count repeat particle 0, so they compute something harmless, and are never written back.
inline void stepGroup(Particle* p, int count, int index, const std::vector<WandererSplat>& wanderers) {
    Particle* q[kLanes];
    for (int k = 0; k < kLanes; ++k) q[k] = p + (k < count ? k : 0);
    // Words 0..3, 4..7 and 8..11 of the four particles, turned into one vector per word:
    // position x, y, z, velocity x / velocity y, z, drag, response / spare, step, -, -.
    __m128 a0 = _mm_loadu_ps(wordsOf(*q[0])), a1 = _mm_loadu_ps(wordsOf(*q[1]));
    __m128 a2 = _mm_loadu_ps(wordsOf(*q[2])), a3 = _mm_loadu_ps(wordsOf(*q[3]));
    __m128 b0 = _mm_loadu_ps(wordsOf(*q[0]) + 4), b1 = _mm_loadu_ps(wordsOf(*q[1]) + 4);
    __m128 b2 = _mm_loadu_ps(wordsOf(*q[2]) + 4), b3 = _mm_loadu_ps(wordsOf(*q[3]) + 4);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    const __m128 step = _mm_setr_ps(q[0]->step, q[1]->step, q[2]->step, q[3]->step);
    const Lanes3 pos{a0, a1, a2};
    const Lanes3 vel{a3, b0, b1};
    const __m128 drag = b2, response = b3;

    // The home of a particle beyond the table is its own position: no spring.
    Vec3 home[kLanes];
    for (int k = 0; k < kLanes; ++k) {
        const int i = index + static_cast<int>(q[k] - p);
        home[k] = (i >= 0 && i < kHomeCount) ? homePositions[i] : q[k]->position;
    }
    const Lanes3 w = wandererPush(wanderers, pos);
    const __m128 pull = _mm_set1_ps(pullFactor), spring = _mm_set1_ps(kSpringConstant);
    const __m128 sign = _mm_set1_ps(-0.0f);
    // w + pullFactor × −p + k × (home − p), left to right.
    const auto force = [&](__m128 wf, __m128 at, __m128 h) {
        return _mm_add_ps(_mm_add_ps(wf, _mm_mul_ps(pull, _mm_xor_ps(at, sign))), _mm_mul_ps(spring, _mm_sub_ps(h, at)));
    };
    const __m128 fx = force(w.x, pos.x, _mm_setr_ps(home[0].x, home[1].x, home[2].x, home[3].x));
    const __m128 fy = force(w.y, pos.y, _mm_setr_ps(home[0].y, home[1].y, home[2].y, home[3].y));
    const __m128 fz = force(w.z, pos.z, _mm_setr_ps(home[0].z, home[1].z, home[2].z, home[3].z));

    // The force acts before the move and the damping after it; a particle with step 0
    // keeps both (a NaN step moves, as step != 0 holds for it).
    const __m128 moving = _mm_cmpneq_ps(step, _mm_setzero_ps());
    const __m128 keep = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(response, drag));
    Lanes3 newPos, newVel;
    const auto advance = [&](__m128 v, __m128 f, __m128 at, __m128& position, __m128& velocity) {
        const __m128 pushed = _mm_add_ps(v, _mm_mul_ps(response, f));
        position = choose(moving, _mm_add_ps(at, _mm_mul_ps(pushed, step)), at);
        velocity = choose(moving, _mm_mul_ps(pushed, keep), v);
    };
    advance(vel.x, fx, pos.x, newPos.x, newVel.x);
    advance(vel.y, fy, pos.y, newPos.y, newVel.y);
    advance(vel.z, fz, pos.z, newPos.z, newVel.z);

    // Back to one vector per particle; drag and response go back as they came.
    a0 = newPos.x, a1 = newPos.y, a2 = newPos.z, a3 = newVel.x;
    b0 = newVel.y, b1 = newVel.z, b2 = drag, b3 = response;
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    const __m128 rowsA[kLanes] = {a0, a1, a2, a3}, rowsB[kLanes] = {b0, b1, b2, b3};
    for (int k = 0; k < count; ++k) {
        _mm_storeu_ps(wordsOf(p[k]), rowsA[k]);
        _mm_storeu_ps(wordsOf(p[k]) + 4, rowsB[k]);
        if (p[k].lifetime == 0) p[k].intensity = 1.0f;
    }
}

}  // namespace

void stepSceneParticles(Particle* particles, int first, int end, const WandererLanes& lanes) {
    const std::vector<WandererSplat> wanderers = splatOf(lanes);
    for (int i = first; i < end; i += kLanes) stepGroup(particles + i, end - i < kLanes ? end - i : kLanes, i, wanderers);
}

#endif
