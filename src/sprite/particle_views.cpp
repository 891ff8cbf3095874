// particle_views.cpp — viewParticle in four float lanes, one particle per lane.
//
// Each lane repeats viewParticle's arithmetic (brush.cpp, scene/projection.h): where the
// plain form chooses between two values behind a test, the lane computes both and a mask
// picks one, which gives the same bits; the depth-fade curve is chosen once per call, as
// it is the same for every particle. Every operation is its own intrinsic, so nothing can
// be fused or reassociated.
#include "sprite/particle_views.h"

#include "display/view.h"
#include "scene/projection.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// a where mask is set, else b.
inline __m128 choose(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128i choose(__m128 mask, __m128i a, __m128i b) {
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}

// depthFade of four depths (projection.cpp), the curve taken once.
inline __m128 depthFadeLanes(__m128 z) {
    const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    if (fadeCurve == fade::None) return one;
    const __m128 d = _mm_sub_ps(z, _mm_set1_ps(fadeStartZ));
    const __m128 l = _mm_set1_ps(fadeLength);
    const __m128 u = _mm_sub_ps(l, d);
    __m128 f;
    switch (fadeCurve) {
        case fade::SmoothSquared: {
            const __m128 c = _mm_mul_ps(_mm_div_ps(u, l), _mm_set1_ps(0.5f));
            const __m128 s = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(6.0f), _mm_mul_ps(_mm_set1_ps(4.0f), c)), c), c);
            f = choose(_mm_cmplt_ps(u, zero), zero, _mm_mul_ps(s, s));
            break;
        }
        case fade::Smooth: {
            const __m128 c = _mm_mul_ps(_mm_div_ps(u, l), _mm_set1_ps(0.5f));
            const __m128 s = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(6.0f), _mm_mul_ps(_mm_set1_ps(4.0f), c)), c), c);
            f = choose(_mm_cmplt_ps(u, zero), zero, s);
            break;
        }
        case fade::SmoothStep: {
            const __m128 c = _mm_div_ps(u, l);
            const __m128 s = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_set1_ps(2.0f), c)), c), c);
            f = choose(_mm_cmplt_ps(u, zero), zero, s);
            break;
        }
        default:
            f = choose(_mm_cmpgt_ps(d, l), zero, _mm_sub_ps(one, _mm_div_ps(d, l)));
            break;
    }
    return choose(_mm_cmple_ps(d, zero), one, f);
}

// toViewCoordinate of four values: truncation, saturated far outside the int range.
inline __m128i viewCoordinateLanes(__m128 v) {
    const __m128i low = _mm_set1_epi32(-1000000000), high = _mm_set1_epi32(1000000000);
    const __m128i t = _mm_cvttps_epi32(v);  // exact for every value the tests below let through
    // v > −1e9 fails for NaN, which goes low as in the plain form.
    return choose(_mm_cmpgt_ps(v, _mm_set1_ps(-1.0e9f)), choose(_mm_cmpgt_ps(v, _mm_set1_ps(1.0e9f)), high, t), low);
}

}  // namespace

void viewParticles(const float* x, const float* y, const float* z, int n, ParticleView* out) {
    const __m128 fly = _mm_set1_ps(flyOffset), near = _mm_set1_ps(nearZ), fadeDepth = _mm_set1_ps(nearFadeDepth);
    const __m128 clamp = _mm_set1_ps(clampZ), eye = _mm_set1_ps(eyeZ), zoomBy = _mm_set1_ps(zoom);
    const __m128 most = _mm_set1_ps(maxScale), scaleBy = _mm_set1_ps(viewScale), half = _mm_set1_ps(0.5f);
    const __m128 centreX = _mm_set1_ps(moveCentre.x), centreY = _mm_set1_ps(moveCentre.y);
    const __m128 halfWidth = _mm_set1_ps(static_cast<float>(viewHalfWidth));
    const __m128 halfHeight = _mm_set1_ps(static_cast<float>(viewHalfHeight));
    const __m128 fading = nearFadeOn != 0 ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 zz = _mm_add_ps(_mm_loadu_ps(z + i), fly);
        const __m128 behind = _mm_sub_ps(zz, near);
        const __m128 nearFade = choose(_mm_and_ps(fading, _mm_cmplt_ps(behind, fadeDepth)), _mm_div_ps(behind, fadeDepth),
                                       _mm_set1_ps(1.0f));
        const __m128 fadeOut = depthFadeLanes(zz);
        const __m128 scale = _mm_mul_ps(choose(_mm_cmple_ps(zz, clamp), most, _mm_div_ps(eye, _mm_sub_ps(eye, zz))), zoomBy);
        // (x × scale + centre) × viewScale + half size + 0.5, left to right.
        const auto place = [&](const float* c, __m128 centre, __m128 halfSize) {
            return viewCoordinateLanes(_mm_add_ps(
                _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(c + i), scale), centre), scaleBy), halfSize), half));
        };
        alignas(16) float lanes[4][4];
        alignas(16) int columns[4], rows[4];
        _mm_store_ps(lanes[0], zz);
        _mm_store_ps(lanes[1], nearFade);
        _mm_store_ps(lanes[2], fadeOut);
        _mm_store_ps(lanes[3], scale);
        _mm_store_si128(reinterpret_cast<__m128i*>(columns), place(x, centreX, halfWidth));
        _mm_store_si128(reinterpret_cast<__m128i*>(rows), place(y, centreY, halfHeight));
        for (int k = 0; k < 4; ++k)
            out[i + k] = ParticleView{lanes[0][k], lanes[1][k], lanes[2][k], lanes[3][k], columns[k], rows[k]};
    }
    for (; i < n; ++i) out[i] = viewParticle(x[i], y[i], z[i]);
}

#else

void viewParticles(const float* x, const float* y, const float* z, int n, ParticleView* out) {
    for (int i = 0; i < n; ++i) out[i] = viewParticle(x[i], y[i], z[i]);
}

#endif
