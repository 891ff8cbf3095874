// icon.h — the program's icon: a small cloud of glowing particles on a dark round
// backdrop, drawn at each size the system asks for, and the ICO and PNG file writers.
#pragma once

#include <cstdint>
#include <string>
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

// Writes an ICO file holding the images in the order given: 32-bit DIB entries (with
// their all-clear AND mask), and PNG for 256 pixels, as the system expects for that size.
bool writeIco(const std::vector<IconImage>& images, const std::string& path, std::string& error);

// Writes one image as a PNG file (straight alpha, 8 bits per channel), as desktop icon
// themes hold it.
bool writePng(const IconImage& image, const std::string& path, std::string& error);
