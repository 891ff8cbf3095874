// icon_glyph.h — the program's icon: a small cloud of glowing particles on a dark round
// backdrop, drawn at any size. The icon generator (assets/generator) writes it to the ICO
// and PNG files; the desktop window draws it at start-up.
#pragma once

#include <cstdint>
#include <vector>

// A straight-alpha picture: 0xAARRGGBB, rows top to bottom.
struct IconImage {
    int size = 0;
    std::vector<std::uint32_t> pixels;
};

// The glyph drawn at size × size pixels, every pixel sampled 4 × 4 times.
IconImage drawIconGlyph(int size);

// The glyph for a platform that cuts the icon to a shape of its own (a web app's
// "maskable" icon): every pixel opaque, the backdrop's colour filling the square, and the
// glyph within the middle 80%, the circle that every such shape keeps.
IconImage drawMaskableIconGlyph(int size);
