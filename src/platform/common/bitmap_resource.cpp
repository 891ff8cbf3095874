// bitmap_resource.cpp — the file header of a BMP stored as a BITMAP resource.
#include "platform/common/bitmap_resource.h"

namespace platform::common {

namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t coreHeaderBytes = 12;   // the OS/2 header: 16-bit sizes, 3-byte palette
constexpr std::size_t infoHeaderBytes = 40;
constexpr std::uint32_t bitfields = 3, alphaBitfields = 6;

std::uint32_t read16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t read32(const std::uint8_t* p) { return read16(p) | (read16(p + 2) << 16); }

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Bytes between the start of the bitmap header and the pixel rows; 0 when malformed.
std::size_t bytesBeforePixels(const std::uint8_t* bytes, std::size_t size) {
    if (size < coreHeaderBytes) return 0;
    const std::uint32_t header = read32(bytes);
    if (header == coreHeaderBytes) {
        const std::uint32_t bits = read16(bytes + 10);
        return header + (bits >= 1 && bits <= 8 ? (std::size_t(1) << bits) * 3 : 0);
    }
    if (header < infoHeaderBytes || header > size) return 0;
    const std::uint32_t bits = read16(bytes + 14);
    const std::uint32_t compression = read32(bytes + 16);
    const std::uint32_t coloursUsed = read32(bytes + 32);
    std::size_t extra = 0;
    // Masks follow a plain 40-byte header; the larger headers hold them inside.
    if (header == infoHeaderBytes && compression == bitfields) extra += 12;
    if (header == infoHeaderBytes && compression == alphaBitfields) extra += 16;
    if (coloursUsed > size) return 0;  // more palette entries than bytes: not a bitmap
    if (bits >= 1 && bits <= 8) {
        const std::uint32_t fullPalette = 1u << bits;
        extra += std::size_t(coloursUsed != 0 && coloursUsed < fullPalette ? coloursUsed : fullPalette) * 4;
    } else {
        extra += std::size_t(coloursUsed) * 4;  // an optional palette of the deeper formats
    }
    return header + extra;
}

}  // namespace

bool bitmapFileFromResource(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>& file) {
    if (bytes == nullptr || size > 0x7FFFFFFFu - fileHeaderBytes) return false;
    const std::size_t before = bytesBeforePixels(bytes, size);
    if (before == 0 || before > size) return false;
    file.clear();
    file.reserve(fileHeaderBytes + size);
    file.push_back('B');
    file.push_back('M');
    put32(file, static_cast<std::uint32_t>(fileHeaderBytes + size));
    put32(file, 0);  // reserved words
    put32(file, static_cast<std::uint32_t>(fileHeaderBytes + before));
    file.insert(file.end(), bytes, bytes + size);
    return true;
}

}  // namespace platform::common
