// palettes.cpp — applying a palette row, the bold rule and the brush copy.
#include "particles/palettes.h"

#include "frame/view.h"
#include "sprite/brush.h"

PaletteState paletteState;

void resetPaletteState() { paletteState = PaletteState{}; }

namespace {
Pixel brushColour(int alpha, int r, int g, int b) {
    return static_cast<Pixel>(alpha & 0xFF) << 24 | static_cast<Pixel>(r & 0xFF) << 16 |
           static_cast<Pixel>(g & 0xFF) << 8 | static_cast<Pixel>(b & 0xFF);
}
}  // namespace

void applyPaletteRow(const PaletteRow& row) {
    PaletteState& ps = paletteState;
    backgroundColour = brushColour(0xFF, row.background[0], row.background[1], row.background[2]);
    for (int k = 0; k < 3; ++k) {
        if (!brushPool.select(k)) continue;
        const bool subtractive = (row.flags >> (2 - k)) & 1;
        const int* c = row.colours[k];
        currentBrush->init(subtractive ? brush_kind::Subtractive : brush_kind::Additive,
                           brushColour(ps.brushAlpha, c[0], c[1], c[2]));
    }
    ps.glowGrey = ps.altColours ? 37 : 70;
    const Pixel grey = brushColour(ps.brushAlpha, ps.glowGrey, ps.glowGrey, ps.glowGrey);
    for (int k = 0; k < 3; ++k) {
        if (!brushPool.select(3 + k)) continue;
        int kind = brush_kind::Subtractive;
        if (ps.extraColours) {
            // The alternative family's extra variant gives each second disc the opposite
            // kind of its main disc.
            const bool mainSubtractive = (row.flags >> (2 - k)) & 1;
            kind = (!ps.altColours || mainSubtractive) ? brush_kind::Additive : brush_kind::Subtractive;
        }
        currentBrush->init(kind, grey);
    }
}

void rebuildPalette() {
    const PaletteState& ps = paletteState;
    if (ps.paletteIndex < 0 || ps.paletteIndex >= kPaletteCount) return;
    if (ps.applyPalette) ps.applyPalette(paletteRow(ps.altColours, ps.paletteIndex));
}

void boldChanged() {
    PaletteState& ps = paletteState;
    const float s = 0.01f + 0.0287f * ps.boldness;
    for (int k = 0; k < 3; ++k)
        if (brushPool.select(k)) currentBrush->sizeFactor = s;
    const float second = static_cast<float>(static_cast<double>(s) * 0.8);
    for (int k = 3; k < 6; ++k)
        if (brushPool.select(k)) currentBrush->sizeFactor = second;
    // Bigger discs become more transparent. The mixed precision is the program's own.
    const float inverseArea = 1.0f / (s * s);
    const float scaled = static_cast<float>(static_cast<double>(inverseArea) * 0.0001);
    ps.brushAlpha = static_cast<int>(scaled * 127.5f + 128.0f);
    rebuildPalette();
}

void copyBrush(int from, int to) {
    if (!brushPool.select(to)) return;
    Brush* target = currentBrush;
    const Brush* source = brushPool.peek(from);
    if (source && source != target) *target = *source;
}
