// Block copies, fills, view save/restore and the frame clear.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/blocks.h"
#include "raster/pixel_ops.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

std::vector<Pixel> randomPixels(std::size_t count, std::mt19937& random) {
    std::vector<Pixel> pixels(count);
    for (Pixel& p : pixels) p = static_cast<Pixel>(random());
    // Some saturated and zero channels, where the lane forms are most likely to slip.
    for (std::size_t i = 0; i < count; i += 7) pixels[i] = (i % 14) ? 0xFF00FF00u : 0x00FF00FFu;
    return pixels;
}

// The wide row loops against the one-pixel reference, every mode (and numbers outside
// 1..9), widths around the four-pixel step, positive and negative row strides, with the
// pixels around each row checked for stray writes.
TEST(Blocks, RowRoutinesMatchThePlainPerPixelForm) {
    std::mt19937 random(1234);
    for (BlendMode mode = 0; mode <= 10; ++mode) {
        for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 31, 37}) {
            const int height = 3, pitch = width + 5;
            for (bool upward : {false, true}) {
                const std::vector<Pixel> before = randomPixels(static_cast<std::size_t>(pitch) * height, random);
                const std::vector<Pixel> source = randomPixels(static_cast<std::size_t>(width + 2) * height, random);
                const Pixel colour = static_cast<Pixel>(random());
                const int srcStride = width + 2;
                // Row r of the rectangle starts at column 2 of memory row r (or height−1−r).
                const auto start = [&](std::vector<Pixel>& mem) {
                    return mem.data() + (upward ? (height - 1) * pitch : 0) + 2;
                };
                const int stride = (upward ? -4 : 4) * pitch;
                const auto rowOf = [&](int r) { return upward ? height - 1 - r : r; };

                std::vector<Pixel> blended = before, filled = before, column = before;
                blendRows(mode, start(blended), source.data(), srcStride, width, height, stride);
                fillRows(mode, start(filled), colour, width, height, stride);
                fillColumn(mode, start(column), colour, height, stride);

                for (int r = 0; r < height; ++r)
                    for (int c = 0; c < pitch; ++c) {
                        const std::size_t at = static_cast<std::size_t>(rowOf(r) * pitch + c);
                        const bool inside = c >= 2 && c < 2 + width;
                        const Pixel d = before[at];
                        const Pixel s = inside ? source[static_cast<std::size_t>(r * srcStride + c - 2)] : 0;
                        ASSERT_EQ(blended[at], inside ? blendPixel(mode, d, s) : d)
                            << "blend mode " << mode << " width " << width << " at " << r << "," << c;
                        ASSERT_EQ(filled[at], inside ? blendPixel(mode, d, colour) : d)
                            << "fill mode " << mode << " width " << width << " at " << r << "," << c;
                        ASSERT_EQ(column[at], c == 2 ? blendPixel(mode, d, colour) : d) << "column mode " << mode;
                    }
            }
        }
    }
}

TEST(Blocks, AlphaFillMovesHalfwayTowardWhite) {
    TestFrame frame(1366, 120, 0xFF000000u);
    fillRect(0, 0, 100, 100, 0x80FFFFFFu, blend::Alpha);
    const Pixel half = 0xBF7F7F7Fu;  // colour 128/256 of the way to 255, alpha to 0x80
    EXPECT_EQ(half & 0x00FFFFFFu, lerpPixel(0xFF000000u, 0xFFFFFFFFu, 128) & 0x00FFFFFFu);
    EXPECT_EQ(half >> 24, channel::lerp(0xFF, 0x80, 128));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ(frame.at(x, y), (x <= 100 && y <= 100) ? half : 0xFF000000u) << x << "," << y;
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(Blocks, FillRectClipsToTheView) {
    TestFrame frame(50, 40, 0);
    setView(5, 4, 44, 35, false);  // 40 × 32 view inside a border
    fillRect(10, -5, 10, 7, 0xFFFFFFFFu, blend::Normal);  // one column, cut at the top
    int painted = 0;
    for (Pixel p : frame.snapshot()) painted += p != 0;
    EXPECT_EQ(painted, 8);
    EXPECT_EQ(frame.inView(10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(frame.inView(10, 7), 0xFFFFFFFFu);

    fillRect(-30, 0, -1, 31, 0xFFFFFFFFu, blend::Normal);  // wholly left of the view
    fillRect(-100, -100, 100, 100, 0x00010101u, blend::Add);  // covers the view and more
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < 50; ++column) {
            const Pixel p = frame.at(column, row);
            if (!frame.viewContains(column, row))
                ASSERT_EQ(p, 0u);
            else
                ASSERT_TRUE(p == 0x00010101u || p == 0xFFFFFFFFu);
        }
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(Blocks, BlitPixelsClipsAndKeepsTheSourceRows) {
    TestFrame frame(20, 12, 0);
    std::vector<Pixel> picture(6 * 4);
    for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<Pixel>(i + 1);
    const auto source = [&](int column, int row) { return picture[static_cast<std::size_t>(row * 6 + column)]; };

    blitPixels(-3, 0, 2, 3, picture.data(), 0);  // mode 0 copies like Normal
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) ASSERT_EQ(frame.at(x, y), source(x + 3, y));
        ASSERT_EQ(frame.at(3, y), 0u);
    }
    blitPixels(17, 10, 22, 13, picture.data(), 12);  // hangs over the right and bottom
    for (int y = 10; y < 12; ++y)
        for (int x = 17; x < 20; ++x) ASSERT_EQ(frame.at(x, y), source(x - 17, y - 10));
    blitPixels(0, 20, 5, 23, picture.data(), blend::Normal);  // below the view: nothing
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(Blocks, SaveAndRestoreTheWholeView) {
    for (bool fullWidth : {true, false}) {
        TestFrame frame(23, 13);  // 299 pixels: not a multiple of four
        if (!fullWidth) setView(2, 1, 18, 11, false);  // 17 × 11 = 187
        frame.fillRandom(7);
        const std::vector<Pixel> original = frame.snapshot();
        std::vector<Pixel> saved(static_cast<std::size_t>(viewPixelCount) + 1, 0xABABABABu);
        saveView(saved.data(), -1);
        EXPECT_EQ(saved.back(), 0xABABABABu);
        // Bottom row first, each row left to right.
        EXPECT_EQ(saved[0], frame.inView(0, viewMaxY));
        EXPECT_EQ(saved[static_cast<std::size_t>(viewPixelCount) - 1], frame.inView(viewMaxX, 0));

        frame.fill(0x55555555u);
        restoreView(saved.data());
        const std::vector<Pixel> after = frame.snapshot();
        for (int row = 0; row < 13; ++row)
            for (int column = 0; column < 23; ++column) {
                const std::size_t at = static_cast<std::size_t>((12 - row) * 23 + column);
                ASSERT_EQ(after[at], frame.viewContains(column, row) ? original[at] : 0x55555555u);
            }
        EXPECT_TRUE(frame.guardsIntact());
    }
}

// A rectangle over the view's edge copies its visible part into the packed layout the
// same rectangle is drawn back with; nothing outside the view is read.
TEST(Blocks, SaveRectangleKeepsItsPackedLayout) {
    TestFrame frame(30, 20);
    frame.fillRandom(3);
    setView(5, 5, 24, 14, false);
    std::vector<Pixel> saved(6 * 4, 0x01010101u);
    saveView(saved.data(), 2, 1, 7, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(saved[static_cast<std::size_t>(y * 6 + x)], frame.inView(2 + x, 1 + y));

    std::fill(saved.begin(), saved.end(), 0x01010101u);
    saveView(saved.data(), 17, -2, 22, 1);  // over the top-right corner
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool visible = 17 + x <= viewMaxX && y - 2 >= 0;
            ASSERT_EQ(saved[static_cast<std::size_t>(y * 6 + x)], visible ? frame.inView(17 + x, y - 2) : 0x01010101u);
        }
    const std::vector<Pixel> before = frame.snapshot();
    blitPixels(17, -2, 22, 1, saved.data(), blend::Normal);
    EXPECT_EQ(frame.snapshot(), before);
}

int keepFrame() { return 0; }
int clearIt() { return 1; }

TEST(Blocks, ClearFrameFillsExactlyTheView) {
    const int views[][4] = {{-1, 0, 0, 0}, {1, 2, 21, 10}, {0, 0, 22, 4}};
    for (const auto& v : views) {
        TestFrame frame(23, 13, 0x77777777u);  // 299 pixels
        setView(v[0], v[1], v[2], v[3], false);
        backgroundColour = 0xFF102030u;
        preClearHook = keepFrame;
        clearFrame();
        for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0x77777777u);
        preClearHook = clearIt;
        clearFrame();
        for (int row = 0; row < 13; ++row)
            for (int column = 0; column < 23; ++column)
                ASSERT_EQ(frame.at(column, row), frame.viewContains(column, row) ? 0xFF102030u : 0x77777777u);
        EXPECT_TRUE(frame.guardsIntact());
        resetBlockState();
    }
}

}  // namespace
