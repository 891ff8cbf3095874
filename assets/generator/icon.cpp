// icon.cpp — the ICO and PNG writers (the glyph itself is in icon_glyph.cpp).
#include "icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// Builds a bitmap as an icon holds it: a 40-byte header with no BMP file header, the colour rows,
// then the mask rows. A 16-pixel image takes 40 + 1024 + 64 = 1128 bytes.
std::vector<std::uint8_t> dibEntry(const IconImage& image) {
    const std::uint32_t side = static_cast<std::uint32_t>(image.size);
    // The mask has one bit per pixel, with rows padded to 4 bytes: side 16 gives 4 bytes and side
    // 48 gives 8.
    const std::uint32_t maskRow = ((side + 31) / 32) * 4;
    std::vector<std::uint8_t> b;
    put32(b, 40);
    put32(b, side);
    put32(b, side * 2);  // colour rows and mask rows together
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    put32(b, side * side * 4 + maskRow * side);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    // Writing 0xAARRGGBB low byte first yields blue, green, red, alpha, the order a 32-bit DIB
    // uses, so the pixels need no reshuffling.
    for (int y = image.size - 1; y >= 0; --y)  // bottom-up
        for (int x = 0; x < image.size; ++x) put32(b, image.pixels[static_cast<std::size_t>(y) * image.size + x]);
    b.insert(b.end(), static_cast<std::size_t>(maskRow) * side, 0);  // the alpha decides
    return b;
}

// Returns an empty vector when the encoder fails; writePng() and writeIco() both test for that.
std::vector<std::uint8_t> encodePng(const IconImage& image) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t p : image.pixels) {
        // PNG wants red, green, blue, alpha, so the channels are taken apart here instead of going
        // through put32().
        rgba.push_back((p >> 16) & 0xFF);
        rgba.push_back((p >> 8) & 0xFF);
        rgba.push_back(p & 0xFF);
        rgba.push_back(p >> 24);
    }
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(rgba.data(), image.size * 4, image.size, image.size, 4, &length);
    std::vector<std::uint8_t> bytes;
    if (png != nullptr) {
        // The encoder's buffer is copied and then released with the library's own macro, which
        // matches the way it was allocated.
        bytes.assign(png, png + length);
        STBIW_FREE(png);
    }
    return bytes;
}

// Writes the bytes to path; false with a reason when the file cannot be written whole.
bool writeBytes(const std::vector<std::uint8_t>& bytes, const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose() stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may only reach the disk at that point.
    if (std::fclose(f) != 0 || !written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Encoding comes before the file is opened, so a failed encoding leaves an existing file at the
// path as it was.
bool writePng(const IconImage& image, const std::string& path, std::string& error) {
    const std::vector<std::uint8_t> png = encodePng(image);
    if (png.empty()) {
        error = "cannot encode the " + std::to_string(image.size) + " pixel image";
        return false;
    }
    return writeBytes(png, path, error);
}

// All images are encoded before anything is laid out, because the directory at the front states
// each entry's size and position.
bool writeIco(const std::vector<IconImage>& images, const std::string& path, std::string& error) {
    std::vector<std::vector<std::uint8_t>> entries;
    for (const IconImage& image : images) {
        entries.push_back(image.size >= 256 ? encodePng(image) : dibEntry(image));
        if (entries.back().empty()) {
            error = "cannot encode the " + std::to_string(image.size) + " pixel image";
            return false;
        }
    }
    std::vector<std::uint8_t> b;
    put16(b, 0);
    put16(b, 1);  // icon
    put16(b, static_cast<std::uint32_t>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte record per image. Seven images put
    // the first at 6 + 112 = 118; if that one is a 16-pixel DIB of 1128 bytes, the second starts
    // at 1246.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].size;
        // The side is stored in one byte, which cannot hold 256.
        b.push_back(side >= 256 ? 0 : static_cast<std::uint8_t>(side));  // 0 means 256
        b.push_back(side >= 256 ? 0 : static_cast<std::uint8_t>(side));
        b.push_back(0);  // no palette
        b.push_back(0);
        put16(b, 1);     // planes
        put16(b, 32);    // bits per pixel
        put32(b, static_cast<std::uint32_t>(entries[i].size()));
        put32(b, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    // The data must follow in the order of the directory records, as the offsets were summed in
    // that order.
    for (const auto& entry : entries) b.insert(b.end(), entry.begin(), entry.end());
    return writeBytes(b, path, error);
}
