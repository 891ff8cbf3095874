// picture_bytes.cpp — decoding picture bytes with stb_image: the one decoder of every
// platform, so a picture gives the same pixels everywhere.
#include "platform/common/picture_decode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace platform::common {

namespace {
// Pictures are bounded: a file claiming a gigantic size is refused before decoding.
constexpr int maxPictureSide = 16384;
}  // namespace

bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || w > maxPictureSide || h > maxPictureSide) return false;
    unsigned char* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
    if (!rgba) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const unsigned char* p = rgba + i * 4;
        out.pixels[i] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) |
                        (std::uint32_t(p[1]) << 8) | std::uint32_t(p[2]);
    }
    stbi_image_free(rgba);
    return true;
}

}  // namespace platform::common
