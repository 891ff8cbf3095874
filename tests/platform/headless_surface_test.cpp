// The headless window's picture with copied and with direct frame surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace {

namespace hl = platform::headless;
using platform::Surface;

std::intptr_t quietProcedure(platform::WindowHandle, unsigned, platform::WParam, platform::LParam) { return 0; }

struct Window {
    platform::WindowHandle handle = 0;
    platform::DeviceContext dc = 0;
    Window(int width, int height, bool direct) {
        hl::reset();
        hl::setDirectSurfaces(direct);
        platform::WindowSpec spec{platform::WindowKind::FullScreen, L"test", 0, 0, width, height, 0, quietProcedure, 1};
        handle = platform::createMainWindow(spec);
        dc = platform::windowDeviceContext(handle);
    }
};

// Pixel value = 1000 * row + column, rows counted in the surface's own memory order.
void numberPixels(std::uint32_t* p, int width, int height) {
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) p[row * width + col] = 1000u * row + col;
}

// A surface of the window with its pixels numbered; 0 when none could be made.
Surface numberedSurface(const Window& w, int width, int height, std::uint32_t*& p) {
    const Surface s = platform::createSurface(w.dc, width, height, &p);
    if (s) numberPixels(p, width, height);
    return s;
}

TEST(HeadlessSurface, CopiedSurfaceIsBottomUpAndOnlyThePresentedRectangleChanges) {
    Window w(4, 3, false);
    std::uint32_t* p = nullptr;
    const Surface s = numberedSurface(w, 4, 3, p);
    ASSERT_NE(s, 0u);
    EXPECT_FALSE(platform::surfaceTopDown(s));
    platform::copySurfaceToWindow(w.dc, s, 1, 0, 2, 3);
    const auto image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 0xFF000000u);  // outside the rectangle: still the window's black
    EXPECT_EQ(image.pixels[1], 2001u);        // picture row 0 is the last memory row
    EXPECT_EQ(image.pixels[2 * 4 + 2], 2u);
    platform::destroySurface(s);
}

TEST(HeadlessSurface, DirectSurfaceIsShownWithoutACopyUntilDestroyedOrPaintedOver) {
    Window w(4, 3, true);
    std::uint32_t* p = nullptr;
    const Surface s = numberedSurface(w, 4, 3, p);
    ASSERT_NE(s, 0u);
    EXPECT_TRUE(platform::surfaceTopDown(s));

    // A part present copies: the window is not yet showing the surface.
    platform::copySurfaceToWindow(w.dc, s, 0, 1, 4, 1);
    p[1 * 4 + 1] = 77;  // drawn after that present
    auto image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 0xFF000000u);
    EXPECT_EQ(image.pixels[1 * 4 + 1], 1001u);

    // A whole present shows the surface itself: later drawing is in the picture at once.
    platform::copySurfaceToWindow(w.dc, s, 0, 0, 4, 3);
    p[0] = 55;
    image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 55u);
    EXPECT_EQ(image.pixels[1 * 4 + 1], 77u);
    EXPECT_EQ(image.pixels[2 * 4 + 3], 2003u);

    // Pixels the core is about to change are kept as they were presented, until the next
    // whole present; a pixel kept twice keeps its first value.
    platform::keepPresentedPicture(s, 1, 1, 2, 2);
    p[1 * 4 + 1] = 11;
    platform::keepPresentedPicture(s, 0, 1, 2, 1);
    p[1 * 4 + 0] = 10;
    p[2 * 4 + 2] = 12;
    p[0] = 9;  // not kept: shown as it is
    image = hl::windowImage();
    EXPECT_EQ(image.pixels[1 * 4 + 1], 77u);
    EXPECT_EQ(image.pixels[1 * 4 + 0], 1000u);
    EXPECT_EQ(image.pixels[2 * 4 + 2], 2002u);
    EXPECT_EQ(image.pixels[0], 9u);
    platform::copySurfaceToWindow(w.dc, s, 0, 0, 4, 3);
    image = hl::windowImage();
    EXPECT_EQ(image.pixels[1 * 4 + 1], 11u);
    EXPECT_EQ(image.pixels[2 * 4 + 2], 12u);
    p[0] = 55;

    // A picture painted on the window covers only its own pixels.
    platform::DecodedPicture dot{1, 1, {0xFF123456u}};
    EXPECT_EQ(hl::presentCount(), 3);
    platform::paintPicture(w.dc, dot, 3, 0);
    p[0] = 66;  // the window has its own picture again: this is not shown
    image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 55u);
    EXPECT_EQ(image.pixels[3], 0xFF123456u);
    EXPECT_EQ(image.pixels[2 * 4 + 3], 2003u);

    // Shown again, then destroyed: the window keeps the last picture.
    platform::copySurfaceToWindow(w.dc, s, 0, 0, 4, 3);
    p[5] = 88;
    platform::destroySurface(s);
    image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 66u);
    EXPECT_EQ(image.pixels[5], 88u);
    EXPECT_EQ(image.pixels[3], 3u);
}

TEST(HeadlessSurface, DirectSurfaceOfAnotherSizeIsCopiedTopDown) {
    Window w(4, 3, true);
    std::uint32_t* p = nullptr;
    const Surface s = numberedSurface(w, 2, 2, p);
    ASSERT_NE(s, 0u);
    platform::copySurfaceToWindow(w.dc, s, 0, 0, 4, 3);
    p[0] = 99;
    const auto image = hl::windowImage();
    EXPECT_EQ(image.pixels[0], 0u);
    EXPECT_EQ(image.pixels[4 + 1], 1001u);
    EXPECT_EQ(image.pixels[2], 0xFF000000u);
    platform::destroySurface(s);
}

}  // namespace
