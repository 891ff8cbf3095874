// palettes.h — the 56 colour palettes, their variants and the boldness of the discs.
//
// Two families of 28 palettes. A palette row gives a flag byte, the colours of the three
// main brushes (0, 1, 2) and the background; flag bit 2 belongs to brush 0, bit 1 to
// brush 1, bit 0 to brush 2 and makes that brush subtractive. Brushes 3, 4, 5 are the
// grey second discs of brushes 0, 1, 2. The palette, variant and bold commands change the
// state below and call rebuildPalette or boldChanged; nothing else recolours the scene.
#pragma once


constexpr int kPaletteCount = 28;

struct PaletteRow {
    int flags;           // bit 2: brush 0 subtractive, bit 1: brush 1, bit 0: brush 2
    int colours[3][3];   // (R, G, B) of brushes 0, 1, 2
    int background[3];   // (R, G, B)
};

// The row of a palette; family 0 is the normal one, 1 the alternative one.
PaletteRow paletteRow(int family, int index);

void applyPaletteRow(const PaletteRow& row);  // background and the six brushes' kinds and colours

struct PaletteState {
    int paletteIndex = 0;       // 0..lastPaletteIndex
    int lastPaletteIndex = 27;  // the palette command wraps at it
    int altColours = 0;         // the alternative family
    int extraColours = 0;       // the extra variant of the second discs
    float boldness = 0.0f;      // 0..1 in sevenths
    int brushAlpha = 255;       // alpha of all six brush colours
    int glowGrey = 70;          // grey of the second discs: 70 normal, 37 alternative
    // Receives the row chosen by rebuildPalette (the panel set-up may wrap it).
    void (*applyPalette)(const PaletteRow&) = applyPaletteRow;
};

extern PaletteState paletteState;

void resetPaletteState();  // start values, for tests

void rebuildPalette();  // the row of paletteIndex in the chosen family; an index outside 0..27 changes nothing
void boldChanged();     // brush sizes and brushAlpha from boldness, then rebuildPalette
void copyBrush(int from, int to);  // all seven fields, `next` included; `to` is created if needed
