// The view rectangle, its derived values and row table, the border fill and block clipping.
#include <gtest/gtest.h>

#include "frame/view.h"
#include "raster/view_fill.h"
#include "support/frame_fixture.h"

using testing_support::TestFrame;

namespace {

// The tests set the global view rectangle on a test frame and compare the edges, sizes and row
// pointers derived from it, then the border fill and block clipping that depend on it. Edges are
// inclusive, so a width is right - left + 1 and a single pixel has equal edges. Picture row 0 is
// the last row in memory, which is why the row pointers run backwards.
struct Rect {
    int left, top, right, bottom;
};

Rect currentView() { return {viewLeft, viewTop, viewRight, viewBottom}; }

// Every derived value and row entry must agree with the stored rectangle.
void expectConsistentView(const TestFrame& frame) {
    // The table has one entry for each buffer row, however small the view is. The size is asserted
    // first because the loop below indexes the table.
    ASSERT_EQ(viewRows.size(), static_cast<std::size_t>(frame.height()));
    EXPECT_EQ(viewWidth, viewRight - viewLeft + 1);
    EXPECT_EQ(viewHeight, viewBottom - viewTop + 1);
    EXPECT_EQ(viewMaxX, viewWidth - 1);
    EXPECT_EQ(viewMaxY, viewHeight - 1);
    EXPECT_EQ(viewHalfWidth, viewWidth / 2);
    EXPECT_EQ(viewHalfHeight, viewHeight / 2);
    EXPECT_EQ(viewPixelCount, viewWidth * viewHeight);
    EXPECT_EQ(viewFullWidth, viewWidth == frame.width() ? 1 : 0);
    EXPECT_EQ(viewFullHeight, viewHeight == frame.height() ? 1 : 0);
    // In bytes, at 4 per pixel; negative because the next picture row down lies earlier in memory.
    EXPECT_EQ(viewRowStride, -4 * frame.width());
    for (int i = 0; i < viewHeight; ++i) ASSERT_EQ(viewRows[i], &frame.at(viewLeft, viewTop + i)) << "row " << i;
    // An empty view has a viewMaxX or viewMaxY of -1, which must not be used as an index.
    if (viewPixelCount > 0) {
        // First and last go by address: the first pixel is the bottom left corner of the view, the
        // last is the top right.
        EXPECT_EQ(viewFirstPixel, viewRows[viewMaxY]);
        EXPECT_EQ(viewLastPixel, viewRows[0] + viewMaxX);
    }
}

TEST(View, WholeBufferOf1024x768) {
    TestFrame frame(1024, 768);
    EXPECT_EQ(viewLeft, 0);
    EXPECT_EQ(viewTop, 0);
    EXPECT_EQ(viewRight, 1023);
    EXPECT_EQ(viewBottom, 767);
    EXPECT_EQ(viewRows[0], bufferBase + 767 * 1024);  // memory row 767: the top of the picture
    EXPECT_EQ(viewRows[767], bufferBase);
    EXPECT_EQ(viewFirstPixel, bufferBase);
    EXPECT_EQ(viewLastPixel, bufferBase + (768 * 1024 - 1));
    EXPECT_EQ(viewRowStride, -4096);
    EXPECT_EQ(viewFullWidth, 1);
    EXPECT_EQ(viewFullHeight, 1);
    // This is an exact float comparison, about 1.365, so the product has to be formed in single
    // precision with this same constant.
    EXPECT_EQ(viewScale, 1024.0f * 0.0013333333f);
    expectConsistentView(frame);
}

struct SetViewCase {
    int x1, y1, x2, y2;
    bool align;
    Rect expected;
};

TEST(View, SetViewOrdersClipsAndAligns) {
    const SetViewCase cases[] = {
        {900, 700, 100, 50, false, {100, 50, 900, 700}},  // corners in any order
        {-20, -20, 5000, 5000, false, {0, 0, 1023, 767}},  // clipped to the buffer
        {3, 3, 100, 100, true, {0, 0, 95, 95}},            // widths become multiples of 8
        {-1, 99, 99, 99, true, {0, 0, 1023, 767}},         // −1 first: the whole buffer
        {10, 20, 10, 20, false, {10, 20, 10, 20}},         // one pixel
    };
    TestFrame frame(1024, 768);
    for (const SetViewCase& c : cases) {
        // The cases share one frame, so each result must be independent of the view left by the
        // case before. In the aligned case 3 to 100 is 98 pixels, which becomes 96, or 0 to 95.
        // Plain clipping would turn the -1 case into 0 to 99; the whole buffer shows that -1 is a
        // special value, unlike -20.
        setView(c.x1, c.y1, c.x2, c.y2, c.align);
        const Rect v = currentView();
        EXPECT_EQ(v.left, c.expected.left);
        EXPECT_EQ(v.top, c.expected.top);
        EXPECT_EQ(v.right, c.expected.right);
        EXPECT_EQ(v.bottom, c.expected.bottom);
        expectConsistentView(frame);
    }
}

// A rectangle wholly off the buffer, or one the alignment shrinks away, used to give
// negative sizes; it must give an empty view that addresses nothing.
TEST(View, RectangleOutsideTheBufferGivesAnEmptyView) {
    TestFrame frame(64, 48);
    // The expected rectangle is left empty because this test checks sizes only. In the last case 3
    // to 5 is three pixels, fewer than the 8 that alignment keeps as its smallest step.
    for (const SetViewCase& c : {SetViewCase{5000, 5000, 6000, 6000, false, {}},
                                 SetViewCase{-50, -50, -10, -10, false, {}},
                                 SetViewCase{3, 3, 5, 5, true, {}}}) {
        setView(c.x1, c.y1, c.x2, c.y2, c.align);
        EXPECT_TRUE(viewWidth == 0 || viewHeight == 0);
        EXPECT_EQ(viewPixelCount, 0);
        EXPECT_GE(viewWidth, 0);
        EXPECT_GE(viewHeight, 0);
    }
    fillBorder();  // all border now
    EXPECT_EQ(frame.at(0, 0), borderColour);
    EXPECT_EQ(frame.at(63, 47), borderColour);
    EXPECT_TRUE(frame.guardsIntact());
}

TEST(View, RowTableFollowsBuffersTallerThan2400Rows) {
    TestFrame frame(8, 3000);
    expectConsistentView(frame);
    EXPECT_EQ(viewRows[2999], bufferBase);
    // The view is 500 rows high, so viewMaxY is 499 and stands for picture row 2999. That is
    // memory row 0, and the left edge of 1 gives bufferBase + 1.
    setView(1, 2500, 6, 2999, false);
    expectConsistentView(frame);
    EXPECT_EQ(viewRows[viewMaxY], bufferBase + 1);
}

int hookCalls = 0;
void countHook() { ++hookCalls; }

TEST(View, ChangeHookRunsUnlessSilenced) {
    TestFrame frame(32, 32);
    hookCalls = 0;
    // The hook is set after the frame is built, so only the setView calls below are counted.
    onViewChanged = countHook;
    setView(0, 0, 15, 15, false);
    EXPECT_EQ(hookCalls, 1);
    // The silence lasts for one setView, which skips the hook and puts the flag back to 1; the
    // call after it is counted again.
    viewNotify = 0;  // as the screen-size request and half resolution do
    setView(0, 0, 7, 7, false);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(viewNotify, 1);
    setView(-1, 0, 0, 0, false);
    EXPECT_EQ(hookCalls, 2);
}

TEST(View, ResetRestoresStartValues) {
    {
        // The inner block ends the frame's life before the reset, so the start values are checked
        // with no frame in place.
        TestFrame frame(16, 16);
        setView(2, 2, 9, 9, false);
        borderColour = 0x12345678;
        fullPresentPending = 1;
        viewNotify = 0;
    }
    resetViewState();
    EXPECT_EQ(viewLeft, -1);
    EXPECT_EQ(viewTop, -1);
    EXPECT_EQ(viewRight, -1);
    EXPECT_EQ(viewBottom, -1);
    EXPECT_EQ(viewNotify, 1);
    EXPECT_EQ(borderColour, 0xFF000000u);
    EXPECT_EQ(backgroundColour, 0xFF000000u);
    EXPECT_EQ(fullPresentPending, 0);
    EXPECT_TRUE(viewRows.empty());
    EXPECT_EQ(onViewChanged, nullptr);
}

TEST(View, FillBorderOfTheWholeBufferPaintsNothing) {
    // The fill differs from the border colour, so a single painted pixel would show.
    TestFrame frame(37, 23, 0x11223344);
    borderColour = 0xFF0000FF;
    fillBorder();
    EXPECT_EQ(fullPresentPending, 0);
    for (Pixel p : frame.snapshot()) ASSERT_EQ(p, 0x11223344u);
}

// Odd sizes on purpose: the four-pixel steps must not overrun or leave a remainder.
TEST(View, FillBorderPaintsExactlyTheMargins) {
    // In a 37 by 23 buffer these leave margins on all four sides, above and below only, beside a
    // one-pixel column, on the left only, and a single column on the right.
    const Rect views[] = {{3, 2, 30, 20}, {0, 5, 36, 9}, {1, 0, 1, 22}, {5, 0, 36, 22}, {0, 0, 35, 22}};
    for (const Rect& v : views) {
        TestFrame frame(37, 23, 0x11223344);
        borderColour = 0xFF0000FF;
        // Alignment is off because it would change the odd edges this test needs.
        setView(v.left, v.top, v.right, v.bottom, false);
        fillBorder();
        EXPECT_EQ(fullPresentPending, 1);
        for (int row = 0; row < 23; ++row)
            for (int column = 0; column < 37; ++column)
                ASSERT_EQ(frame.at(column, row), frame.viewContains(column, row) ? 0x11223344u : 0xFF0000FFu)
                    << column << "," << row;
        EXPECT_TRUE(frame.guardsIntact());
        // Cleared so that the next pass has to see its own fill set it.
        fullPresentPending = 0;
    }
}

TEST(View, ClipToViewCutsBlocksAndAdvancesTheSource) {
    TestFrame frame(64, 48);
    // The checks compare only addresses within the block, so its pixels need no values.
    Pixel block[100];

    int x0 = -3, y0 = -2, x1 = 6, y1 = 7;  // 10 × 10
    const Pixel* source = block;
    // The corners and the source pointer are changed in place. Three columns and two rows are cut,
    // leaving 7 by 8, and the source moves on by 2 * 10 + 3 = 23 pixels. The stride stays at the
    // uncut width of 10, which is what steps from one source row to the next.
    ClipResult clip = clipToView(x0, y0, x1, y1, source);
    EXPECT_EQ(clip.sourceStride, 10);
    EXPECT_EQ(clip.visibleWidth, 7);
    EXPECT_EQ(clip.visibleHeight, 8);
    EXPECT_EQ(source, block + 2 * 10 + 3);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);

    // Columns 60 to 63 and rows 45 to 47 remain. The block's first pixel is still visible, so the
    // source does not move.
    x0 = 60, y0 = 45, x1 = 69, y1 = 54;  // over the right and bottom edges
    source = block;
    clip = clipToView(x0, y0, x1, y1, source);
    EXPECT_EQ(clip.visibleWidth, 4);
    EXPECT_EQ(clip.visibleHeight, 3);
    EXPECT_EQ(source, block);

    x0 = -20, y0 = 0, x1 = -11, y1 = 9;  // wholly left of the view
    source = block;
    clipToView(x0, y0, x1, y1, source);
    // Crossed edges are how a caller learns that nothing is visible.
    EXPECT_GT(x0, x1);
    EXPECT_EQ(source, block);  // nothing visible: the pointer stays inside the block
}

}  // namespace
