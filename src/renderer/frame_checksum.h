// frame_checksum.h — one number for a whole picture, the same on every platform.
//
// FNV-1a, 64 bits (offset basis 0xcbf29ce484222325, prime 0x100000001b3), over the RGB
// bytes of the picture: rows from the top, pixels from the left, each pixel as its red,
// green and blue byte — exactly the bytes of the PNG the renderer writes. The alpha byte
// of the frame buffer is arithmetic left-over that nothing displays, and is left out.
// The Linux renderer prints it (--checksum) and the page's render mode shows it, so a test
// can tell whether two platforms computed the same show without comparing pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `pixels` are 0xAARRGGBB words, rows top to bottom, `count` of them.
std::uint64_t frameChecksum(const std::uint32_t* pixels, std::size_t count);
std::string checksumText(std::uint64_t checksum);  // 16 lower-case hex digits
