// particle_views_test.cpp — many particle views at once against one at a time, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "particles/scene_reset.h"
#include "sprite/particle_views.h"

namespace {

bool sameBits(const ParticleView& a, const ParticleView& b) {
    return std::memcmp(&a, &b, sizeof(ParticleView)) == 0;
}

class ParticleViewsTest : public SceneTest {
protected:
    std::vector<float> x, y, z;

    // Depths across the near plane, the near fade, the fog and past its end, places on and
    // far off the view, and the odd values: NaN, infinities, exactly the near plane.
    void scatter(int n, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> depth(-230.0f, 700.0f), place(-600.0f, 600.0f);
        x.resize(static_cast<std::size_t>(n));
        y.resize(x.size());
        z.resize(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
            x[i] = place(random);
            y[i] = place(random);
            z[i] = depth(random);
        }
        const float odd[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             nearZ, clampZ, fadeStartZ, fadeEndZ, -0.0f, 3.0e9f, -3.0e9f};
        for (std::size_t k = 0; k < std::size(odd) && 3 * k + 2 < x.size(); ++k) {
            z[3 * k] = odd[k];
            x[3 * k + 1] = odd[k];
            y[3 * k + 2] = odd[k] * 1.0e6f;
        }
    }

    void expectPlainViews() {
        std::vector<ParticleView> laned(x.size());
        viewParticles(x.data(), y.data(), z.data(), static_cast<int>(x.size()), laned.data());
        for (std::size_t i = 0; i < x.size(); ++i) {
            const ParticleView plain = viewParticle(x[i], y[i], z[i]);
            ASSERT_TRUE(sameBits(laned[i], plain))
                << "particle " << i << " at " << x[i] << "," << y[i] << "," << z[i] << ": column " << laned[i].x
                << " against " << plain.x << ", fade " << laned[i].depthFade << " against " << plain.depthFade;
        }
    }
};

}  // namespace

// Every depth-fade curve, the near fade on and off, zoom, flight and a moved centre, at
// counts that are and are not a multiple of four.
TEST_F(ParticleViewsTest, ManyAtOnceGiveEachOnesBits) {
    setDrawingDefaults();
    viewScale = 2.56f;
    viewHalfWidth = 960;
    viewHalfHeight = 540;
    for (const int curve : {fade::Smooth, fade::SmoothSquared, fade::SmoothStep, fade::None, 7}) {
        for (const int n : {1, 3, 4, 5, 64, 203}) {
            SCOPED_TRACE(testing::Message() << "curve " << curve << ", " << n << " particles");
            fadeCurve = curve;
            nearFadeOn = n % 2 == 0 ? 5 : 0;
            zoom = n % 3 == 0 ? 2.5f : 1.0f;
            flyOffset = n % 4 == 0 ? -37.5f : 0.0f;
            moveCentre = {n % 5 == 0 ? 12.25f : 0.0f, -3.5f};
            scatter(n, 100u + static_cast<unsigned>(n));
            expectPlainViews();
        }
    }
}
