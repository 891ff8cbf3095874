// The exact channel arithmetic every blend is built from.
#include <gtest/gtest.h>

#include "raster/pixel_ops.h"

namespace {

Pixel splat(unsigned channel) { return channel * 0x01010101u; }

TEST(PixelOps, ChannelEdgeValues) {
    EXPECT_EQ(channel::lerp(77, 200, 0), 77u);
    EXPECT_EQ(channel::lerp(0, 255, 255), 254u);  // 255 does not quite reach the source
    EXPECT_EQ(channel::lerp(255, 0, 255), 0u);
    EXPECT_EQ(channel::lerp(0, 255, 256), 255u);
    EXPECT_EQ(channel::add(200, 100), 255u);
    EXPECT_EQ(channel::sub(100, 200), 0u);
    EXPECT_EQ(channel::mul(255, 255), 254u);
    EXPECT_EQ(channel::avg(0, 255), 128u);
    EXPECT_EQ(channel::avg(1, 2), 2u);  // rounds up
    EXPECT_EQ(channel::scale(255, 128), 127u);
}

// The pixel forms treat alpha like any colour channel.
TEST(PixelOps, PixelFormsActOnAllFourChannels) {
    EXPECT_EQ(addPixel(splat(200), splat(100)), 0xFFFFFFFFu);
    EXPECT_EQ(subPixel(splat(100), splat(200)), 0u);
    EXPECT_EQ(mulPixel(0xFFFFFFFFu, 0xFFFFFFFFu), splat(254));
    EXPECT_EQ(avgPixel(0, 0xFFFFFFFFu), splat(128));
    EXPECT_EQ(scalePixel(0x80FF4010u, 128), 0x407F2008u);
    EXPECT_EQ(maxPixel(0x10FF0080u, 0x20008040u), 0x20FF8080u);
    EXPECT_EQ(lerpPixel(0x00000000u, 0xFFFFFFFFu, 255), splat(254));
}

// The formula holds in a 16-bit lane with wrap-around for every channel pair; the
// closed form used by the code must give the same value.
TEST(PixelOps, LerpMatchesTheSixteenBitLaneForm) {
    for (unsigned a = 0; a <= 256; a += (a < 8 || a > 248) ? 1 : 17)
        for (unsigned d = 0; d < 256; ++d)
            for (unsigned s = 0; s < 256; ++s) {
                const unsigned lane = ((d * 256 + (s - d) * a) & 0xFFFFu) >> 8;
                ASSERT_EQ(channel::lerp(d, s, a), lane) << d << " " << s << " " << a;
            }
}

TEST(PixelOps, BlockModesOnEdgeValues) {
    const Pixel black = 0, white = 0xFFFFFFFFu;
    EXPECT_EQ(blendPixel(blend::ThreeQuarters, black, white), splat(192));
    EXPECT_EQ(blendPixel(blend::OneQuarter, black, white), splat(64));
    EXPECT_EQ(blendPixel(blend::Average, black, white), splat(128));
    // Alpha by the source's own alpha, which moves the destination alpha too.
    EXPECT_EQ(blendPixel(blend::Alpha, 0xFF000000u, 0x80FFFFFFu), 0xBF7F7F7Fu);
    for (BlendMode outside : {0, 10, 12, -3}) EXPECT_EQ(blendPixel(outside, 0x12345678u, 0x9ABCDEF0u), 0x9ABCDEF0u);
}

TEST(PixelOps, DiscEdgeModes) {
    // A Multiply edge of coverage 0 still multiplies by 255: one step darker.
    EXPECT_EQ(discEdgePixel(blend::Multiply, 0x00FFFFFFu, 0xFF102030u, 0), splat(254) & 0x00FFFFFFu);
    EXPECT_EQ(discEdgePixel(blend::Add, 0, 0x00101010u, 127), 0x00070707u);
    EXPECT_EQ(discEdgePixel(blend::Subtract, 0xFFFFFFFFu, 0xFFFFFFFFu, 128), 0x80808080u);
    // Alpha: coverage times the colour's alpha; a transparent colour leaves the pixel alone.
    EXPECT_EQ(discEdgePixel(blend::Alpha, 0x11223344u, 0x00FFFFFFu, 255), 0x11223344u);
    for (BlendMode normalLike : {1, 6, 7, 8, 9, 0})
        EXPECT_EQ(discEdgePixel(normalLike, 0, 0xFFFFFFFFu, 255), splat(254));
}

}  // namespace
