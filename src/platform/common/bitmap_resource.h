// bitmap_resource.h — a BMP file again from a BITMAP resource.
//
// A BITMAP resource holds a BMP file without its 14-byte file header: the bitmap header,
// the colour masks or palette, then the pixel rows. Decoders want the whole file, and the
// file header's pixel offset tells them where the palette ends, so it must be the offset
// the original file had: 14 + header + masks + palette entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::common {
// False (and `file` untouched) when the bytes do not start with a bitmap header whose
// header, masks and palette fit inside them.
bool bitmapFileFromResource(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& file);
}  // namespace platform::common
