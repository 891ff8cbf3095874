// The overlay background store: what overlays cover comes back exactly, newest first.
#include <gtest/gtest.h>

#include "raster/blend_modes.h"
#include "raster/blocks.h"
#include "raster/overlay_store.h"
#include "support/frame_fixture.h"

namespace {

TEST(OverlayStore, RestoresEverythingNewestFirstAndGrowsSafely) {
    testing_support::TestFrame frame(640, 480);
    frame.fillRandom(7);
    const auto before = frame.snapshot();
    resetOverlayStore();
    // Overlapping saves: the older one must win where they overlap, as it saw the picture.
    saveOverlayBackground(10, 10, 200, 479);
    fillRect(10, 10, 200, 479, 0xFF000000u, blend::ThreeQuarters);
    saveOverlayBackground(100, 100, 639, 300);
    fillRect(100, 100, 639, 300, 0xFFFFFFFFu, blend::Normal);
    // Big enough to make the store grow past its first block; entries stay valid.
    saveOverlayBackground(0, 0, 639, 479);
    fillRect(0, 0, 639, 479, 0xFF123456u, blend::Add);
    EXPECT_GT(overlayFillLevel(), overlayStoreStep);
    EXPECT_EQ(restoreOverlayBackgrounds(1), 1);
    EXPECT_EQ(frame.snapshot(), before);
    EXPECT_EQ(overlayFillLevel(), 0u);
    EXPECT_EQ(restoreOverlayBackgrounds(1), 0);  // empty
    EXPECT_TRUE(frame.guardsIntact());
    releaseOverlayStore();
}

TEST(OverlayStore, ClipsToTheViewAndHoldsAtMost256Entries) {
    testing_support::TestFrame frame(64, 48);
    resetOverlayStore();
    saveOverlayBackground(-10, -10, 5, 5);    // clipped to (0, 0, 5, 5)
    EXPECT_EQ(overlayFillLevel(), 6u * 6u * 4u);
    saveOverlayBackground(70, 0, 80, 10);     // outside: nothing
    EXPECT_EQ(overlayEntryCount(), 1);
    for (int i = 0; i < 300; ++i) saveOverlayBackground(0, 0, 1, 1);
    EXPECT_EQ(overlayEntryCount(), overlayStoreEntries);
    EXPECT_EQ(restoreOverlayBackgrounds(0), 1);  // only the newest
    EXPECT_EQ(overlayEntryCount(), overlayStoreEntries - 1);
    restoreOverlayBackgrounds(1);
    EXPECT_TRUE(frame.guardsIntact());
    releaseOverlayStore();
}

}  // namespace
