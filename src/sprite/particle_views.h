// particle_views.h — the particle's part of a brush's disc for many particles at once.
//
// viewParticles gives, for each of n particles, exactly the ParticleView that
// viewParticle (brush.h) gives for it: four particles side by side in float lanes where
// the build has them (SSE2, or wasm SIMD through its SSE2 header), with the same
// single-precision operations in the same order, and the last few one at a time. Its two
// divisions (the perspective and the depth fade) then cost a quarter each.
#pragma once

#include "sprite/brush.h"

// out[i] = viewParticle(x[i], y[i], z[i]) for i < n.
void viewParticles(const float* x, const float* y, const float* z, int n, ParticleView* out);
