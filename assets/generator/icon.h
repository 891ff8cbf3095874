// icon.h — the program's icon: a small cloud of glowing particles on a dark round
// backdrop, drawn at each size the system asks for, and the ICO and PNG file writers.
#pragma once

#include <string>
#include <vector>

#include "platform/common/icon_glyph.h"

// Writes an ICO file holding the images in the order given: 32-bit DIB entries (with
// their all-clear AND mask), and PNG for 256 pixels, as the system expects for that size.
bool writeIco(const std::vector<IconImage>& images, const std::string& path, std::string& error);

// Writes one image as a PNG file (straight alpha, 8 bits per channel), as desktop icon
// themes hold it.
bool writePng(const IconImage& image, const std::string& path, std::string& error);
