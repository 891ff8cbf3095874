// palettes_test.cpp — palette rows, the colour variants and the bold rule.
#include <gtest/gtest.h>

#include "particles/scene_reset.h"

namespace {
class PaletteTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        for (int k = 0; k < 6; ++k) brushPool.select(k);
        brushPool.select(0);
        currentBrush->sizeFactor = 0.01f;
    }
    static const Brush& brush(int k) { return *brushPool.peek(k); }
};
}  // namespace

TEST_F(PaletteTest, StartUpPalette) {
    rebuildPalette();
    EXPECT_EQ(brush(0).colour, 0xFFFF5300u);
    EXPECT_EQ(brush(1).colour, 0xFF79FF00u);
    EXPECT_EQ(brush(2).colour, 0xFF006CFAu);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(brush(k).kind, brush_kind::Additive);
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(brush(k).kind, brush_kind::Subtractive);
        EXPECT_EQ(brush(k).colour, 0xFF464646u);
    }
    EXPECT_EQ(backgroundColour, 0xFF000000u);
}

TEST_F(PaletteTest, AlternativePaletteSixteenAndItsExtraVariant) {
    paletteState.altColours = 1;
    paletteState.paletteIndex = 16;
    rebuildPalette();
    EXPECT_EQ(brush(0).kind, brush_kind::Additive);
    EXPECT_EQ(brush(1).kind, brush_kind::Additive);
    EXPECT_EQ(brush(2).kind, brush_kind::Subtractive);
    EXPECT_EQ(brush(0).colour, 0xFF1E5764u);  // 30, 87, 100
    EXPECT_EQ(backgroundColour, 0xFF0F6491u);  // 15, 100, 145
    EXPECT_EQ(brush(3).colour, 0xFF252525u);   // grey 37
    paletteState.extraColours = 1;
    rebuildPalette();
    EXPECT_EQ(brush(3).kind, brush_kind::Subtractive);
    EXPECT_EQ(brush(4).kind, brush_kind::Subtractive);
    EXPECT_EQ(brush(5).kind, brush_kind::Additive);
    EXPECT_EQ(brush(5).colour, 0xFF252525u);
    // The normal family's extra variant makes every second disc additive, grey 70.
    paletteState.altColours = 0;
    rebuildPalette();
    for (int k = 3; k < 6; ++k) EXPECT_EQ(brush(k).kind, brush_kind::Additive);
    EXPECT_EQ(brush(4).colour, 0xFF464646u);
}

TEST_F(PaletteTest, TableRows) {
    struct Case {
        int family, index, flags;
        int brush0[3], brush2[3], background[3];
    } cases[] = {
        {0, 13, 0, {255, 32, 0}, {117, 117, 117}, {0, 0, 0}},
        {0, 27, 0, {255, 180, 0}, {168, 75, 0}, {0, 0, 0}},
        {1, 0, 7, {35, 127, 20}, {110, 45, 25}, {255, 135, 35}},
        {1, 23, 0, {60, 40, 70}, {131, 65, 67}, {15, 90, 135}},
        {1, 27, 6, {80, 80, 80}, {65, 65, 65}, {187, 187, 187}},
    };
    for (const Case& c : cases) {
        const PaletteRow row = paletteRow(c.family, c.index);
        EXPECT_EQ(row.flags, c.flags);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(row.colours[0][ch], c.brush0[ch]) << c.family << "/" << c.index;
            EXPECT_EQ(row.colours[2][ch], c.brush2[ch]) << c.family << "/" << c.index;
            EXPECT_EQ(row.background[ch], c.background[ch]) << c.family << "/" << c.index;
        }
    }
    for (int i = 0; i < kPaletteCount; ++i) {
        const PaletteRow row = paletteRow(0, i);
        EXPECT_EQ(row.flags, 0);
        EXPECT_EQ(row.background[0] | row.background[1] | row.background[2], 0);
    }
}

TEST_F(PaletteTest, RebuildLeavesSizesAndChainsAlone) {
    for (int k = 0; k < 6; ++k) {
        brushPool.select(k);
        currentBrush->sizeFactor = 0.1f * (k + 1);
        currentBrush->next = k + 10;
    }
    paletteState.paletteIndex = 5;
    rebuildPalette();
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(brush(k).sizeFactor, 0.1f * (k + 1));
        EXPECT_EQ(brush(k).next, k + 10);
    }
}

TEST_F(PaletteTest, IndexOutsideTheTableChangesNothing) {
    rebuildPalette();
    backgroundColour = 0xFF123456;
    for (int index : {-1, 28, 1000}) {
        paletteState.paletteIndex = index;
        rebuildPalette();
        EXPECT_EQ(backgroundColour, 0xFF123456u);
        EXPECT_EQ(brush(0).colour, 0xFFFF5300u);
    }
}

TEST_F(PaletteTest, BoldTable) {
    const struct {
        float main, second;
        int alpha;
    } table[8] = {{0.01f, 0.008f, 255},    {0.0141f, 0.01128f, 192}, {0.0182f, 0.01456f, 166},
                  {0.0223f, 0.01784f, 153}, {0.0264f, 0.02112f, 146}, {0.0305f, 0.0244f, 141},
                  {0.0346f, 0.02768f, 138}, {0.0387f, 0.03096f, 136}};
    for (int level = 0; level <= 7; ++level) {
        paletteState.boldness = static_cast<float>(level) / 7.0f;
        boldChanged();
        EXPECT_EQ(paletteState.brushAlpha, table[level].alpha) << "level " << level;
        EXPECT_NEAR(brush(1).sizeFactor, table[level].main, 1e-7f);
        EXPECT_NEAR(brush(4).sizeFactor, table[level].second, 1e-7f);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(brush(k).colour >> 24, static_cast<unsigned>(table[level].alpha));
    }
    EXPECT_NEAR(brush(0).sizeFactor / 0.01f, 3.87f, 1e-5f);
}

TEST_F(PaletteTest, CopyBrushCopiesEveryField) {
    brushPool.select(0);
    currentBrush->init(brush_kind::Subtractive, 0x80112233);
    currentBrush->fadeDivisor = 0.5f;
    currentBrush->next = 3;
    copyBrush(0, 9);
    const Brush& copy = brush(9);
    EXPECT_EQ(copy.kind, brush_kind::Subtractive);
    EXPECT_EQ(copy.colour, 0x80112233u);
    EXPECT_EQ(copy.fadeDivisor, 0.5f);
    EXPECT_EQ(copy.sizeFactor, 0.01f);
    EXPECT_EQ(copy.next, 3);
    EXPECT_EQ(currentBrushIndex, 9);
}
