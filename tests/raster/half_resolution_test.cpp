// Half-resolution frames: the value swap, the 2 × 2 enlargement, the kaleidoscope mirror
// and the carry-over, on buffers fenced by guard zones so that any stray write shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/view.h"
#include "raster/half_resolution.h"
#include "raster/view_fill.h"
#include "support/frame_fixture.h"

namespace {

constexpr Pixel kOutside = 0x13579BDF;  // everything of the buffer outside the drawn picture
constexpr int kGuardPixels = 4096;      // more than a buffer row on either side

int viewChangeCount = 0;  // calls of the panel re-layout hook

struct ViewRect { int left, top, right, bottom; };

// A guarded frame buffer made current through the view globals; every test leaves the
// half-resolution record and the view at their start values.
class HalfFrame : public ::testing::Test {
protected:
    void SetUp() override {
        resetHalfResolutionState();
        resetViewState();
    }
    void TearDown() override {
        resetHalfResolutionState();
        frame.reset();  // puts the previous buffer values back and resets the view
    }

    // Makes a width × height buffer; a rectangle with left = -1 means the whole buffer.
    void makeFrame(int width, int height, ViewRect view = {-1, 0, 0, 0}) {
        frame.reset();
        frame = std::make_unique<testing_support::TestFrame>(width, height, kOutside, kGuardPixels);
        setView(view.left, view.top, view.right, view.bottom, false);
    }

    void expectGuardsIntact() const { EXPECT_TRUE(frame->guardsIntact()) << "a write outside the buffer"; }

    // The buffer pixel at picture column x, picture row y (row 0 at the top).
    Pixel at(int x, int y) const { return frame->at(x, y); }

    // A value no other half pixel has, from its place counted from the half view's top-left.
    static Pixel halfValue(int row, int column) {
        return 0x5A000000u | (static_cast<Pixel>(row) << 12) | static_cast<Pixel>(column);
    }

    // Paints the half view the way the scene would: through the row table in force.
    static void paintHalfView() {
        for (int y = 0; y < viewHeight; ++y)
            for (int x = 0; x < viewWidth; ++x) viewRows[static_cast<std::size_t>(y)][x] = halfValue(y, x);
    }

    // A whole half-resolution frame: begin, draw, end.
    void drawHalfFrame(int mode) {
        halfResolution = 1;
        kaleidoscopeMode = mode;
        beginHalfFrame();
        ASSERT_EQ(halfActive, 1);
        halfWidth = viewWidth;
        halfHeight = viewHeight;
        paintHalfView();
        endHalfFrame();
        ASSERT_EQ(halfActive, 0);
    }

    std::unique_ptr<testing_support::TestFrame> frame;
    int halfWidth = 0, halfHeight = 0;
};

// --- value swap ------------------------------------------------------------------------------

struct SwapCase { int width, height; ViewRect full, half; };

TEST_F(HalfFrame, HalfViewHalvesTheFullViewAndRestoresItSilently) {
    const SwapCase cases[] = {
        {1024, 768, {0, 0, 1023, 767}, {0, 0, 511, 383}},
        {1024, 768, {32, 32, 991, 735}, {16, 16, 495, 367}},
        {1366, 768, {296, 0, 1063, 767}, {148, 0, 531, 383}},
        {1365, 767, {281, 3, 1083, 763}, {140, 1, 541, 381}},  // odd edges and sizes
        {200, 3000, {0, 0, 199, 2999}, {0, 0, 99, 1499}},     // taller than any screen
    };
    for (const SwapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " view " << c.full.left << "," << c.full.top);
        resetHalfResolutionState();
        makeFrame(c.width, c.height, c.full);
        onViewChanged = [] { ++viewChangeCount; };
        viewChangeCount = 0;
        ViewValueSet before;
        saveViewValues(before);

        halfResolution = 1;
        beginHalfFrame();
        EXPECT_EQ(halfActive, 1);
        EXPECT_EQ(bufferWidth, c.width / 2);
        EXPECT_EQ(bufferHeight, c.height / 2);
        EXPECT_EQ(bufferBase, static_cast<Pixel*>(halfBuffer));
        EXPECT_EQ(viewLeft, c.half.left);
        EXPECT_EQ(viewTop, c.half.top);
        EXPECT_EQ(viewRight, c.half.right);
        EXPECT_EQ(viewBottom, c.half.bottom);
        // The row table follows the half buffer, and every half row lies inside the block.
        EXPECT_EQ(viewRows.size(), static_cast<std::size_t>(c.height / 2));
        const auto* blockBegin = static_cast<const unsigned char*>(halfBuffer);
        for (int i = 0; i < viewHeight; ++i) {
            const auto* first = reinterpret_cast<const unsigned char*>(viewRows[static_cast<std::size_t>(i)]);
            ASSERT_GE(first, blockBegin);
            ASSERT_LE(first + 4 * viewWidth, blockBegin + halfCapacity);
        }
        paintHalfView();  // under the sanitizer, a short block would show here
        endHalfFrame();

        ViewValueSet after;
        saveViewValues(after);
        EXPECT_EQ(after.bufferBase, before.bufferBase);
        EXPECT_EQ(after.bufferWidth, before.bufferWidth);
        EXPECT_EQ(after.viewLeft, before.viewLeft);
        EXPECT_EQ(after.viewBottom, before.viewBottom);
        EXPECT_EQ(after.viewPixelCount, before.viewPixelCount);
        EXPECT_EQ(after.viewFirstPixel, before.viewFirstPixel);
        EXPECT_EQ(after.viewLastPixel, before.viewLastPixel);
        EXPECT_EQ(after.viewScale, before.viewScale);
        EXPECT_EQ(after.viewRows, before.viewRows);
        EXPECT_EQ(viewChangeCount, 0) << "the swap must not re-lay the panels";
        EXPECT_EQ(viewNotify, 1);
        expectGuardsIntact();
    }
}

TEST_F(HalfFrame, SwitchingOffDrawsAtFullResolutionAndFlagsTheChange) {
    makeFrame(640, 480);
    drawHalfFrame(0);
    EXPECT_EQ(halfPrepared, 1);
    halfResolution = 0;
    beginHalfFrame();
    EXPECT_EQ(halfSwitchChanged, 1);
    EXPECT_EQ(halfActive, 0);
    EXPECT_EQ(bufferWidth, 640);
    EXPECT_EQ(viewWidth, 640);
    EXPECT_EQ(bufferBase, frame->base());
    endHalfFrame();  // nothing to do
    beginHalfFrame();
    EXPECT_EQ(halfSwitchChanged, 0);
}

TEST_F(HalfFrame, ChangedFullViewIsNoticedEvenWithoutClearingPrepared) {
    makeFrame(1024, 768);
    drawHalfFrame(0);
    // A view change that forgot to clear halfPrepared must not bring back the old view.
    setView(128, 0, 895, 767, true);
    drawHalfFrame(0);
    EXPECT_EQ(viewLeft, 128);
    EXPECT_EQ(viewRight, 895);
    EXPECT_EQ(fullSaved.viewLeft, 128);
    EXPECT_EQ(halfSaved.viewLeft, 64);
    EXPECT_EQ(halfSaved.viewWidth, 384);
}

TEST_F(HalfFrame, ReleaseWhileActiveRestoresTheFullView) {
    makeFrame(320, 240, {16, 8, 303, 231});
    halfResolution = 1;
    beginHalfFrame();
    ASSERT_EQ(halfActive, 1);
    releaseHalfResolution();
    EXPECT_EQ(halfBuffer, nullptr);
    EXPECT_EQ(halfCapacity, 0u);
    EXPECT_EQ(halfActive, 0);
    EXPECT_EQ(halfPrepared, 0);
    EXPECT_EQ(bufferWidth, 320);
    EXPECT_EQ(viewLeft, 16);
    EXPECT_EQ(viewBottom, 231);
    // The next frame prepares everything again.
    drawHalfFrame(0);
    EXPECT_EQ(halfPrepared, 1);
}

TEST_F(HalfFrame, ViewTooSmallToHalveStaysAtFullResolution) {
    makeFrame(64, 64, {10, 10, 10, 40});  // one column wide
    halfResolution = 1;
    beginHalfFrame();
    EXPECT_EQ(halfActive, 0);
    EXPECT_EQ(viewWidth, 1);
    EXPECT_EQ(bufferWidth, 64);
}

// --- enlargement -------------------------------------------------------------------------------

struct FrameCase { int width, height; ViewRect view; };

const FrameCase kFrames[] = {
    {1024, 768, {-1, 0, 0, 0}},
    {1024, 768, {32, 32, 991, 735}},
    {768, 1024, {-1, 0, 0, 0}},          // portrait
    {1366, 768, {-1, 0, 0, 0}},          // width not a multiple of 8
    {1366, 768, {296, 0, 1063, 767}},    // the centred square, off the buffer's centre
    {1366, 768, {680, 96, 695, 671}},    // narrow
    {1365, 767, {-1, 0, 0, 0}},          // odd both ways
    {1365, 767, {281, 3, 1083, 763}},    // odd left edge with odd width, odd top with odd height
    {1365, 767, {282, 2, 1082, 764}},    // even edges with odd width and height
    {200, 3000, {-1, 0, 0, 0}},          // taller than the old 2400-row limit
    {200, 3000, {40, 600, 159, 2399}},
};

TEST_F(HalfFrame, EnlargementCopiesEveryHalfPixelIntoItsTwoByTwoBlock) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " view " << c.view.left << "," << c.view.top);
        resetHalfResolutionState();
        makeFrame(c.width, c.height, c.view);
        drawHalfFrame(0);
        const int w = halfWidth, h = halfHeight;
        // Rows and columns counted from the view's bottom-left corner.
        for (int ry = 0; ry < frame->height(); ++ry) {
            for (int x = 0; x < frame->width(); ++x) {
                const int vx = x - viewLeft, vyFromBottom = viewBottom - ry;
                const bool inView = vx >= 0 && vx < viewWidth && ry >= viewTop && ry <= viewBottom;
                Pixel expected = kOutside;
                if (inView && vx / 2 < w && vyFromBottom / 2 < h)
                    expected = halfValue(h - 1 - vyFromBottom / 2, vx / 2);
                ASSERT_EQ(at(x, ry), expected) << "at " << x << "," << ry;
            }
        }
        expectGuardsIntact();
        // The bottom-left half pixel lands on the view's four bottom-left pixels.
        const Pixel corner = halfValue(h - 1, 0);
        EXPECT_EQ(at(viewLeft, viewBottom), corner);
        EXPECT_EQ(at(viewLeft + 1, viewBottom), corner);
        EXPECT_EQ(at(viewLeft, viewBottom - 1), corner);
        EXPECT_EQ(at(viewLeft + 1, viewBottom - 1), corner);
    }
}

// --- kaleidoscope --------------------------------------------------------------------------------

// The mirror's value at view column x, view row y (from the view's top-left), written out
// from its definition: distances from the centre, the diagonal fold, the chosen corner.
Pixel expectedMirror(int x, int y, int w, int h, int mode) {
    const int k = x >= w ? x - w : w - 1 - x;
    const int j = y < h ? h - 1 - y : y - h;
    const int a = h <= w ? std::min(j, k) : std::max(j, k);
    const int b = h <= w ? std::max(j, k) : std::min(j, k);
    const bool fromTop = mode == 2 || mode == 4;
    const bool fromRight = mode == 3 || mode == 4;
    const int row = fromTop ? a : h - 1 - a;
    const int column = fromRight ? w - 1 - b : b;
    return 0x5A000000u | (static_cast<Pixel>(row) << 12) | static_cast<Pixel>(column);
}

TEST_F(HalfFrame, MirrorGivesTheFoldedPictureAndWritesNothingElse) {
    for (const FrameCase& c : kFrames) {
        for (int mode : {1, 2, 3, 4, 7}) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " view " << c.view.left << ","
                                            << c.view.top << " mode " << mode);
            resetHalfResolutionState();
            makeFrame(c.width, c.height, c.view);
            drawHalfFrame(mode);
            const int w = halfWidth, h = halfHeight;
            const int cornerMode = mode >= 1 && mode <= 4 ? mode : 1;
            for (int ry = 0; ry < frame->height(); ++ry) {
                for (int x = 0; x < frame->width(); ++x) {
                    const int vx = x - viewLeft, vy = ry - viewTop;
                    const bool inView = vx >= 0 && vx < viewWidth && vy >= 0 && vy < viewHeight;
                    // A last odd column or row has no source and keeps its pixels.
                    const bool mirrored = inView && vx < 2 * w && vy < 2 * h;
                    const Pixel expected = mirrored ? expectedMirror(vx, vy, w, h, cornerMode) : kOutside;
                    ASSERT_EQ(at(x, ry), expected) << "at " << x << "," << ry;
                }
            }
            expectGuardsIntact();
        }
    }
}

struct SymmetryCase { int width, height; };

TEST_F(HalfFrame, MirrorIsSymmetricAboutCentreLinesAndCentralDiagonals) {
    for (const SymmetryCase& c : {SymmetryCase{320, 200}, SymmetryCase{200, 320}, SymmetryCase{96, 96}}) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << mode);
            resetHalfResolutionState();
            makeFrame(c.width, c.height);
            drawHalfFrame(mode);
            const int width = c.width, height = c.height;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    ASSERT_EQ(at(x, y), at(width - 1 - x, y)) << "left-right at " << x << "," << y;
                    ASSERT_EQ(at(x, y), at(x, height - 1 - y)) << "up-down at " << x << "," << y;
                }
            // Within the central square of the shorter side, both diagonals through the centre.
            const int side = std::min(width, height);
            const int x0 = (width - side) / 2, y0 = (height - side) / 2;
            for (int i = 0; i < side; ++i)
                for (int jj = 0; jj < side; ++jj) {
                    ASSERT_EQ(at(x0 + i, y0 + jj), at(x0 + jj, y0 + i)) << "main diagonal";
                    ASSERT_EQ(at(x0 + i, y0 + jj), at(x0 + side - 1 - jj, y0 + side - 1 - i)) << "other diagonal";
                }
            // The four pixels round the centre show the chosen corner of the small picture.
            const bool fromTop = mode == 2 || mode == 4, fromRight = mode == 3 || mode == 4;
            const Pixel corner = halfValue(fromTop ? 0 : halfHeight - 1, fromRight ? halfWidth - 1 : 0);
            const int cx = width / 2, cy = height / 2;
            EXPECT_EQ(at(cx - 1, cy - 1), corner);
            EXPECT_EQ(at(cx, cy - 1), corner);
            EXPECT_EQ(at(cx - 1, cy), corner);
            EXPECT_EQ(at(cx, cy), corner);
            if (mode == 1) {  // one row up and one column right of the bottom-left corner
                EXPECT_EQ(at(cx + 1, cy - 2), halfValue(halfHeight - 2, 1));
            }
        }
    }
}

// --- carry-over ------------------------------------------------------------------------------------

int carryAlways() { return 1; }

Pixel averageUpReference(Pixel a, Pixel b) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Pixel x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= ((x + y + 1) / 2) << shift;
    }
    return out;
}

TEST_F(HalfFrame, CarryOverAveragesEachTwoByTwoBlock) {
    carryOverHook = carryAlways;
    // Uniform colour stays as it is; one-pixel black and white stripes give mid grey 0x80.
    makeFrame(64, 48);
    fillPixels(bufferBase, 0xC0336699, 64 * 48);
    halfResolution = 1;
    beginHalfFrame();
    for (int y = 0; y < viewHeight; ++y)
        for (int x = 0; x < viewWidth; ++x) ASSERT_EQ(viewRows[static_cast<std::size_t>(y)][x], 0xC0336699u);
    endHalfFrame();
    for (int i = 0; i < 64 * 48; ++i) bufferBase[i] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    beginHalfFrame();
    for (int y = 0; y < viewHeight; ++y)
        for (int x = 0; x < viewWidth; ++x) ASSERT_EQ(viewRows[static_cast<std::size_t>(y)][x], 0xFF808080u);
    endHalfFrame();
}

TEST_F(HalfFrame, CarryOverAveragesColumnsFirstAndStaysInsideOddViews) {
    carryOverHook = carryAlways;
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " view " << c.view.left << "," << c.view.top);
        resetHalfResolutionState();
        carryOverHook = carryAlways;
        makeFrame(c.width, c.height, c.view);
        frame->fillRandom(12345);
        const ViewRect full{viewLeft, viewTop, viewRight, viewBottom};
        halfResolution = 1;
        beginHalfFrame();
        ASSERT_EQ(halfActive, 1);
        const int w = viewWidth, h = viewHeight;
        const int fullWidth = full.right - full.left + 1, fullHeight = full.bottom - full.top + 1;
        // Full pixel at column cx from the view's left, row ry from its bottom; a half view
        // one past an odd full view repeats the last row or column.
        auto full_at = [&](int cx, int ry) {
            cx = std::min(cx, fullWidth - 1);
            ry = std::min(ry, fullHeight - 1);
            return at(full.left + cx, full.bottom - ry);
        };
        for (int r = 0; r < h; ++r)
            for (int col = 0; col < w; ++col) {
                const Pixel left = averageUpReference(full_at(2 * col, 2 * r), full_at(2 * col, 2 * r + 1));
                const Pixel right = averageUpReference(full_at(2 * col + 1, 2 * r), full_at(2 * col + 1, 2 * r + 1));
                ASSERT_EQ(viewRows[static_cast<std::size_t>(h - 1 - r)][col], averageUpReference(left, right))
                    << "half pixel " << col << "," << r;
            }
        endHalfFrame();
        expectGuardsIntact();
    }
}

TEST_F(HalfFrame, NoCarryOverWithoutTheHookOrWhenItDeclines) {
    makeFrame(64, 48);
    fillPixels(bufferBase, 0xFF112233, 64 * 48);
    halfResolution = 1;
    beginHalfFrame();
    paintHalfView();
    endHalfFrame();
    carryOverHook = [] { return 0; };
    beginHalfFrame();
    EXPECT_EQ(viewRows[0][0], halfValue(0, 0)) << "the half picture of the last frame stays";
    endHalfFrame();
}

}  // namespace

namespace {

// A new half buffer is black, whatever the heap held where it is made: the heap is first
// given back a block of the same size written with another value, which the next request
// of that size takes again on the usual allocators.
TEST_F(HalfFrame, ANewHalfBufferStartsBlackWhateverTheHeapHeld) {
    makeFrame(116, 79);
    const std::size_t bytes = static_cast<std::size_t>(116 / 2) * (79 / 2) * 4 + 64;
    void* used = std::malloc(bytes);
    ASSERT_NE(used, nullptr);
    std::memset(used, 0xA5, bytes);
    std::free(used);
    halfResolution = 1;
    beginHalfFrame();
    const Pixel* half = static_cast<const Pixel*>(halfBuffer);
    const std::size_t count = static_cast<std::size_t>(bufferWidth) * static_cast<std::size_t>(bufferHeight);
    EXPECT_EQ(std::count(half, half + count, Pixel{0}), static_cast<std::ptrdiff_t>(count));
    endHalfFrame();
}

}  // namespace
