// picture_decode.h — decoding picture bytes and picture files. Every backend decodes with
// decodePicture (stb_image), so pictures give the same pixels on every platform; Windows
// reads its files and resources through its own API.
#pragma once

#include "platform/platform.h"

namespace platform::common {
constexpr std::size_t maxPictureFileBytes = 64u << 20;  // a larger picture file is refused
bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out);
bool decodePictureFile(const std::wstring& path, DecodedPicture& out);
}  // namespace platform::common
