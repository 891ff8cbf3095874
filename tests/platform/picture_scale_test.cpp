// picture_scale_test.cpp — one picture fitted to another size: uniform stays uniform, the
// means and the crop are the right ones, both axes alike, any stride, nothing read or
// written outside the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/common/picture_scale.h"

using platform::common::PictureScaler;

namespace {

constexpr std::uint32_t guard = 0xFFFFFFFFu;

// A picture inside a larger block whose every other word is the guard: a read outside the
// picture shows in the result, a write outside it in the guard.
struct Framed {
    int width, height, pad;
    std::vector<std::uint32_t> block;
    Framed(int w, int h, int padding = 3)
        : width(w), height(h), pad(padding), block(std::size_t(w + 2 * padding) * (h + 2 * padding), guard) {}
    std::ptrdiff_t stride() const { return width + 2 * pad; }
    std::uint32_t* origin() { return block.data() + pad * stride() + pad; }
    std::uint32_t& at(int x, int y) { return origin()[y * stride() + x]; }
    bool guardsIntact() const {
        for (int y = 0; y < height + 2 * pad; ++y)
            for (int x = 0; x < width + 2 * pad; ++x) {
                const bool inside = x >= pad && x < pad + width && y >= pad && y < pad + height;
                if (!inside && block[std::size_t(y) * stride() + x] != guard) return false;
            }
        return true;
    }
};

Framed randomPicture(int w, int h, unsigned seed) {
    Framed picture(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.at(x, y) = random() & 0x00FFFFFFu;
    return picture;
}

Framed scaled(Framed& source, int w, int h) {
    Framed target(w, h);
    PictureScaler(source.width, source.height, w, h).scale(source.origin(), source.stride(), target.origin(), target.stride());
    return target;
}

int channel(std::uint32_t p, int c) { return static_cast<int>(p >> (16 - 8 * c) & 0xFF); }

// What one axis of a target pixel reads, in real numbers: the crop's pixels weighted by
// overlap (shrinking) or by distance to the sample point (growing).
std::vector<double> referenceWeights(int crop, int target, int i) {
    std::vector<double> w(crop, 0.0);
    if (crop >= target) {
        const double from = double(i) * crop / target, to = double(i + 1) * crop / target;
        for (int j = 0; j < crop; ++j) w[j] = std::max(0.0, std::min(to, j + 1.0) - std::max(from, double(j))) * target / crop;
    } else {
        const double position = std::clamp((i + 0.5) * crop / target - 0.5, 0.0, crop - 1.0);
        const int j = std::min(static_cast<int>(position), crop - 1);
        w[j] += 1.0 - (position - j);
        if (j + 1 < crop) w[j + 1] += position - j;
    }
    return w;
}

}  // namespace

TEST(PictureScale, UniformPictureStaysUniformAtEveryRatio) {
    struct Case { int sw, sh, tw, th; };
    const Case cases[] = {
        {64, 48, 128, 96}, {128, 96, 64, 48},   // 2:1 up and down
        {100, 70, 33, 23}, {33, 23, 100, 70},   // non-integer, and the aspect cropped
        {1920, 1080, 1280, 1024},               // a 16:9 show on a 5:4 monitor
        {1, 1, 37, 19}, {37, 19, 1, 1},         // one pixel in, one pixel out
        {1, 40, 30, 30}, {40, 1, 7, 3}, {5000, 3, 2, 2},
    };
    for (const Case& c : cases) {
        Framed source(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) source.at(x, y) = 0xFF7F01FEu;  // the top byte is dropped
        Framed target = scaled(source, c.tw, c.th);
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(target.at(x, y), 0x007F01FEu) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " at " << x << "," << y;
        EXPECT_TRUE(target.guardsIntact()) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
    }
}

TEST(PictureScale, HalvingGivesTheRoundedMeanOfEachTwoByTwo) {
    Framed source = randomPicture(14, 10, 7);
    Framed target = scaled(source, 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = channel(source.at(2 * x, 2 * y), c) + channel(source.at(2 * x + 1, 2 * y), c) +
                                channel(source.at(2 * x, 2 * y + 1), c) + channel(source.at(2 * x + 1, 2 * y + 1), c);
                ASSERT_EQ(channel(target.at(x, y), c), (sum + 2) / 4) << x << "," << y << " channel " << c;
            }
    // Halves round up: 1 + 0 + 0 + 1 gives 1, 1 + 0 + 0 + 0 gives 0.
    Framed halves(4, 2);
    halves.at(0, 0) = halves.at(1, 1) = 0x010101u;
    halves.at(1, 0) = halves.at(0, 1) = 0;
    halves.at(2, 0) = 0x010101u;
    halves.at(3, 0) = halves.at(2, 1) = halves.at(3, 1) = 0;
    Framed halved = scaled(halves, 2, 1);
    EXPECT_EQ(halved.at(0, 0), 0x010101u);
    EXPECT_EQ(halved.at(1, 0), 0u);
}

TEST(PictureScale, MatchesRealArithmeticWithinOneStep) {
    struct Case { int sw, sh, tw, th; };
    const Case cases[] = {{30, 20, 11, 7}, {11, 7, 30, 20}, {64, 36, 40, 30}, {17, 13, 9, 13}, {9, 9, 4, 23}};
    for (const Case& c : cases) {
        Framed source = randomPicture(c.sw, c.sh, static_cast<unsigned>(c.sw * 31 + c.tw));
        Framed target = scaled(source, c.tw, c.th);
        // The crop the scaler documents: the target's shape, centred, rounded to whole pixels.
        int cw = c.sw, ch = c.sh;
        if (std::int64_t{c.sw} * c.th > std::int64_t{c.sh} * c.tw) cw = int((std::int64_t{c.sh} * c.tw + c.th / 2) / c.th);
        else if (std::int64_t{c.sw} * c.th < std::int64_t{c.sh} * c.tw) ch = int((std::int64_t{c.sw} * c.th + c.tw / 2) / c.tw);
        const int left = (c.sw - cw) / 2, top = (c.sh - ch) / 2;
        for (int y = 0; y < c.th; ++y) {
            const std::vector<double> wy = referenceWeights(ch, c.th, y);
            for (int x = 0; x < c.tw; ++x) {
                const std::vector<double> wx = referenceWeights(cw, c.tw, x);
                for (int k = 0; k < 3; ++k) {
                    double value = 0.0;
                    for (int j = 0; j < ch; ++j)
                        for (int i = 0; i < cw; ++i) value += wy[j] * wx[i] * channel(source.at(left + i, top + j), k);
                    ASSERT_LE(std::abs(channel(target.at(x, y), k) - value), 1.0)
                        << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " at " << x << "," << y << " channel " << k;
                }
            }
        }
    }
}

TEST(PictureScale, GrowingSamplesPixelCentresAndBothAxesAlike) {
    Framed row(2, 1), column(1, 2);
    row.at(0, 0) = column.at(0, 0) = 0x000000u;
    row.at(1, 0) = column.at(0, 1) = 0xFF80FFu;
    // Centres at -0.25 (the edge), 0.25, 0.75 and 1.25 (the edge) of the two pixels.
    const std::uint32_t expected[] = {0x000000u, 0x402040u, 0xBF60BFu, 0xFF80FFu};
    Framed wideRow = scaled(row, 4, 1), tallColumn = scaled(column, 1, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(wideRow.at(i, 0), expected[i]) << i;
        EXPECT_EQ(tallColumn.at(0, i), expected[i]) << i;
    }
    // The square crop of a 2 x 1 picture is its left pixel (the odd one out goes right).
    Framed square = scaled(row, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(square.at(x, y), 0u);
    // A picture and its transpose give transposed results.
    Framed picture = randomPicture(7, 5, 3), transposed(5, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) transposed.at(y, x) = picture.at(x, y);
    Framed a = scaled(picture, 19, 13), b = scaled(transposed, 13, 19);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 19; ++x) ASSERT_EQ(a.at(x, y), b.at(y, x)) << x << "," << y;
}

TEST(PictureScale, AspectCropKeepsTheCentre) {
    // Three bands across (or down) the source: only the middle one is in the target's shape.
    struct Case { bool across; int tw, th; };
    const Case cases[] = {{true, 100, 100}, {true, 51, 51}, {true, 250, 250}, {false, 100, 100}, {false, 33, 33}, {false, 180, 180}};
    for (const Case& c : cases) {
        const int sw = c.across ? 300 : 100, sh = c.across ? 100 : 300;
        Framed source(sw, sh);
        const std::uint32_t band[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) source.at(x, y) = band[(c.across ? x : y) / 100];
        Framed target = scaled(source, c.tw, c.th);
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(target.at(x, y), 0x00FF00u) << (c.across ? "across " : "down ") << c.tw << " at " << x << "," << y;
    }
}

TEST(PictureScale, IdentityCopiesTheChannelsExactly) {
    Framed source = randomPicture(13, 9, 11);
    source.at(4, 4) |= 0xAB000000u;
    const PictureScaler scaler(13, 9, 13, 9);
    EXPECT_TRUE(scaler.identity());
    EXPECT_FALSE(PictureScaler(13, 9, 13, 8).identity());
    Framed target(13, 9);
    scaler.scale(source.origin(), source.stride(), target.origin(), target.stride());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(target.at(x, y), source.at(x, y) & 0x00FFFFFFu) << x << "," << y;
    EXPECT_TRUE(target.guardsIntact());
}

TEST(PictureScale, BottomUpPicturesWithNegativeStrides) {
    // The same picture stored top-down and bottom-up gives the same rows, into either layout.
    struct Case { int sw, sh, tw, th; };
    const Case cases[] = {{15, 9, 7, 5}, {7, 5, 15, 9}, {15, 9, 15, 9}, {16, 9, 11, 11}};
    for (const Case& c : cases) {
        Framed topDown = randomPicture(c.sw, c.sh, 5), bottomUp(c.sw, c.sh);
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x) bottomUp.at(x, c.sh - 1 - y) = topDown.at(x, y);
        Framed expected = scaled(topDown, c.tw, c.th), flipped(c.tw, c.th);
        const PictureScaler scaler(c.sw, c.sh, c.tw, c.th);
        scaler.scale(&bottomUp.at(0, c.sh - 1), -bottomUp.stride(), &flipped.at(0, c.th - 1), -flipped.stride());
        for (int y = 0; y < c.th; ++y)
            for (int x = 0; x < c.tw; ++x)
                ASSERT_EQ(flipped.at(x, c.th - 1 - y), expected.at(x, y)) << c.sw << "x" << c.sh << " at " << x << "," << y;
        EXPECT_TRUE(flipped.guardsIntact());
    }
}

TEST(PictureScale, SizesThatAreNotPositiveWriteNothing) {
    Framed source = randomPicture(4, 4, 1), target(4, 4);
    for (const PictureScaler& scaler : {PictureScaler(), PictureScaler(0, 4, 4, 4), PictureScaler(4, 4, -1, 4)}) {
        EXPECT_TRUE(scaler.empty());
        scaler.scale(source.origin(), source.stride(), target.origin(), target.stride());
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(target.at(x, y), guard);
}
