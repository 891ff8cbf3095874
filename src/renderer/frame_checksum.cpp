// frame_checksum.cpp — FNV-1a 64 over a picture's RGB bytes.
#include "renderer/frame_checksum.h"

// Hashes a picture byte by byte, the xor before each multiply as FNV-1a requires, and spells the
// result as fixed-width text.
std::uint64_t frameChecksum(const std::uint32_t* pixels, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        for (const int shift : {16, 8, 0}) {
            hash ^= (p >> shift) & 0xFFu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

// Fills from the last digit backwards, so a small value keeps its leading zeros.
std::string checksumText(std::uint64_t checksum) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, checksum >>= 4) text[static_cast<std::size_t>(i)] = digits[checksum & 0xF];
    return text;
}
