// Placement rectangles, drawing, the drawn-area union, the mouse test and digit counters.
#include <gtest/gtest.h>

#include <memory>

#include "image/picture.h"
#include "image/placement.h"
#include "platform/headless/headless_backend.h"
#include "shell/input_state.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::headless::reset();
        resetPictureState();
        resetPlacementState();
        resetInputState();
    }
    void TearDown() override {
        resetPlacementState();
        resetInputState();
    }
};

TEST_F(PlacementTest, PlaceRectAnchorsAndCentres) {
    TestFrame frame(1024, 768);
    struct Case {
        int x, y, w, h, flags;
        PlacementRect expected;
    };
    const Case cases[] = {
        {4, 4, 35, 32, 17, {985, 4, 1019, 35}},          // right anchor (the close box)
        {0, 32, 152, 13, 0x63, {436, 723, 587, 735}},    // centred, bottom (the start hint)
        {24, 12, 90, 13, 0x43, {24, 743, 113, 755}},     // bottom-left
        {8, 0, 49, 7, 0x93, {967, 381, 1015, 387}},      // right, centred vertically
        {5, 6, 10, 10, 0x30 | 0xC0, {5, 6, 14, 15}},     // anchor value 3 acts as 0
        {-3, 2, 7, 9, 0xA0, {-3 + 512 - 3, 2 + 384 - 4, 512 - 3 - 3 + 6, 384 - 4 + 2 + 8}},
    };
    for (const Case& c : cases) {
        PlacementRect r{};
        placeRect(c.x, c.y, c.w, c.h, c.flags, r);
        EXPECT_EQ(r.left, c.expected.left) << "case " << &c - cases;
        EXPECT_EQ(r.top, c.expected.top) << "case " << &c - cases;
        EXPECT_EQ(r.right, c.expected.right) << "case " << &c - cases;
        EXPECT_EQ(r.bottom, c.expected.bottom) << "case " << &c - cases;
    }
    // Odd view sizes: halves truncate.
    setView(0, 0, 100, 50, false);  // 101 × 51
    PlacementRect r{};
    placeRect(0, 0, 7, 3, 0xA0, r);
    EXPECT_EQ(r.left, 50 - 3);
    EXPECT_EQ(r.top, 25 - 1);
}

TEST_F(PlacementTest, AlphaPicturesDrawModeOneAsAlpha) {
    TestFrame frame(1024, 768);
    Picture opaque(L"c_panel", nullptr), masked(L"c_close", L"c_close_mask");
    opaque.place(0, 0, 1);
    EXPECT_EQ(opaque.blendMode, 1);
    masked.place(4, 4, 17);
    EXPECT_EQ(masked.blendMode, 2);
    EXPECT_EQ(masked.bounds.left, 985);
    EXPECT_EQ(masked.bounds.bottom, 35);
    masked.place(4, 4, 0x13);
    EXPECT_EQ(masked.blendMode, 3);
}

// The picture lands where it was placed, pixel for pixel (mode 1), nothing around it.
TEST_F(PlacementTest, DrawBlitsThePictureAtItsBounds) {
    TestFrame frame(64, 48, 0xFF000000u);
    Picture cross(L"c_cross", nullptr);
    cross.place(3, 5, 0x11);  // right anchor: left = 64 − 3 − 17 = 44
    ASSERT_EQ(cross.bounds.left, 44);
    resetDrawnBounds();
    cross.draw();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 44 && x <= 60 && y >= 5 && y <= 21;
            const Pixel want = inside ? cross.pixels[(y - 5) * 17 + (x - 44)] : 0xFF000000u;
            ASSERT_EQ(frame.inView(x, y), want) << x << "," << y;
        }
    EXPECT_TRUE(frame.guardsIntact());
    EXPECT_EQ(drawnBounds.left, 44);
    EXPECT_EQ(drawnBounds.right, 60);
}

TEST_F(PlacementTest, DrawnBoundsWidenFromTheEmptyBox) {
    TestFrame frame(100, 80);
    Picture a(L"c_cross", nullptr), b(L"c_cross", nullptr), unplaced(L"c_cross", nullptr);
    resetDrawnBounds();
    EXPECT_EQ(drawnBounds.left, 100);
    EXPECT_EQ(drawnBounds.top, 80);
    EXPECT_EQ(drawnBounds.right, 0);
    EXPECT_EQ(drawnBounds.bottom, 0);
    a.bounds = {10, 10, 19, 19};
    b.bounds = {30, 5, 39, 14};
    a.draw();
    b.draw();
    EXPECT_EQ(drawnBounds.left, 10);
    EXPECT_EQ(drawnBounds.top, 5);
    EXPECT_EQ(drawnBounds.right, 39);
    EXPECT_EQ(drawnBounds.bottom, 19);
    // A picture that was never placed draws nothing and leaves the box alone.
    const auto before = frame.snapshot();
    unplaced.draw();
    EXPECT_EQ(drawnBounds.left, 10);
    EXPECT_EQ(drawnBounds.top, 5);
    EXPECT_EQ(frame.snapshot(), before);
}

// Strictly inside, in window coordinates: the view's origin is added to the bounds.
TEST_F(PlacementTest, ContainsMouseExcludesTheEdges) {
    TestFrame frame(200, 100);
    setView(16, 8, 183, 91, false);
    Picture close(L"c_close", L"c_close_mask");
    close.place(4, 4, 17);  // left = 168 − 4 − 35 = 129, top 4, right 163, bottom 35
    ASSERT_EQ(close.bounds.left, 129);
    const int ox = 16 + 129, oy = 8 + 4, ex = 16 + 163, ey = 8 + 35;
    struct Case {
        int x, y, inside;
    };
    const Case cases[] = {
        {ox, oy + 10, 0},     {ox + 1, oy + 10, 1}, {ex, oy + 10, 0},     {ex - 1, oy + 10, 1},
        {ox + 10, oy, 0},     {ox + 10, oy + 1, 1}, {ox + 10, ey, 0},     {ox + 10, ey - 1, 1},
        {129 + 5, 4 + 5, 0},  // the bounds without the view origin
    };
    for (const Case& c : cases) {
        mouseMove(c.x, c.y);
        EXPECT_EQ(close.containsMouse(), c.inside) << c.x << "," << c.y;
    }
}

class CounterTest : public PlacementTest {
protected:
    // Compares one 5 × 7 cell of the view with frame `digit` of the strip (10 = blank).
    static void expectCell(const TestFrame& frame, const Picture& strip, int left, int top, int digit) {
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(frame.inView(left + x, top + y), strip.pixels[(digit * 7 + y) * 5 + x])
                    << "digit " << digit << " at " << x << "," << y;
    }
};

TEST_F(CounterTest, RnumsStripGivesSevenPixelCells) {
    TestFrame frame(1024, 768);
    DigitCounter two(L"rnums");
    EXPECT_EQ(two.cellWidth, 7);
    EXPECT_EQ(two.frameHeight, 7);
    EXPECT_EQ(two.width, 14);
    EXPECT_EQ(two.height, 7);
    EXPECT_EQ(two.digits, 2);
    DigitCounter seven(two);
    seven.setDigits(7);
    EXPECT_EQ(seven.strip, two.strip);
    seven.place(8, 0, 0x90 | 3);
    EXPECT_EQ(seven.blendMode, 3);
    EXPECT_EQ(seven.bounds.left, 967);
    EXPECT_EQ(seven.bounds.top, 381);
    EXPECT_EQ(seven.bounds.right, 1015);
    EXPECT_EQ(seven.bounds.bottom, 387);
}

TEST_F(CounterTest, DigitsRightAlignedWithBlankLeadingZeros) {
    TestFrame frame(64, 32, 0xFF000000u);
    Picture strip(L"rnums", nullptr);
    DigitCounter counter(L"rnums");
    struct Case {
        std::uint32_t value;
        int left, right;  // digit shown in the left and the right cell
    };
    const Case cases[] = {{7, 10, 7}, {0, 10, 10}, {123, 2, 3}, {40, 4, 0}, {4294967295u, 9, 5}};
    for (const Case& c : cases) {
        frame.fill(0xFF000000u);
        counter.place(2, 3, 1);
        counter.draw(c.value);
        expectCell(frame, strip, 2, 3, c.left);
        expectCell(frame, strip, 9, 3, c.right);
        // The strip is whole again afterwards.
        EXPECT_EQ(counter.strip->height, 77);
        EXPECT_EQ(counter.strip->pixels[0], strip.pixels[0]);
    }
    EXPECT_TRUE(frame.guardsIntact());
}

// The copy shares the strip; either may go first without a double free or a dangling
// strip (the sanitizer build checks the frees).
TEST_F(CounterTest, CopiesShareTheStripSafely) {
    TestFrame frame(80, 20, 0xFF000000u);
    Picture strip(L"rnums", nullptr);
    auto original = std::make_unique<DigitCounter>(L"rnums");
    DigitCounter copy(*original);
    copy.setDigits(7);
    original.reset();
    copy.place(0, 0, 1);
    resetDrawnBounds();
    copy.draw(1234567);
    for (int i = 0; i < 7; ++i) expectCell(frame, strip, i * 7, 0, i + 1);
    EXPECT_EQ(drawnBounds.left, 0);
    EXPECT_EQ(drawnBounds.right, 48);
    EXPECT_EQ(drawnBounds.bottom, 6);
    {
        DigitCounter another(copy);
        another.loadStrip(L"rnums");  // a strip of its own from now on
        EXPECT_NE(another.strip, copy.strip);
    }
    copy.draw(7);
    expectCell(frame, strip, 42, 0, 7);
}

}  // namespace
