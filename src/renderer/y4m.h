// y4m.h — YUV4MPEG2, the plain video stream a recording is written in.
//
// What it does: turns 0xAARRGGBB pictures (rows top to bottom, the alpha byte ignored)
// into YUV4MPEG2 frames that ffmpeg and most video tools read from a pipe
// (`glimmerset --record - ... | ffmpeg -i - show.mp4`).
// The format: 4:2:0 chroma with centred siting ("C420jpeg", each chroma sample the mean of
// a 2 × 2 block), BT.601 matrix, limited range (Y 16..235, Cb and Cr 16..240), progressive,
// square pixels. 4:2:0 is what players expect of an H.264 or VP9 file made from it; odd
// widths and heights keep their last column and row (the chroma planes round up).
// What it does not do: audio, interlacing, other chroma layouts or full range.
//
//   std::string head = y4mHeader(w, h, 25);           // once
//   std::vector<uint8_t> frame;
//   y4mFrame(pixels, w, h, frame);                    // per picture: "FRAME\n" + Y, Cb, Cr planes
//
// Header-only: the Linux program and the Windows renderer share it without a build change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct YCbCr {
    std::uint8_t y, cb, cr;
};

namespace y4m_detail {
// BT.601 limited range in 16.16 fixed point: the coefficients of the standard's 8-bit
// form (Y = 16 + (65.481 R + 128.553 G + 24.966 B) / 255, ...) times 65536.
constexpr std::int64_t yR = 16829, yG = 33039, yB = 6416;
constexpr std::int64_t cbR = -9714, cbG = -19071, cbB = 28785;
constexpr std::int64_t crR = 28785, crG = -24103, crB = -4681;
constexpr std::int64_t half = 1 << 15;

inline std::uint8_t roundedFixed(std::int64_t offset, std::int64_t sum) {
    const std::int64_t v = (offset * 65536 + sum + half) >> 16;
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
}  // namespace y4m_detail

// One pixel's luma and chroma (the chroma before 4:2:0 averaging).
inline YCbCr toYCbCr(std::uint32_t argb) {
    using namespace y4m_detail;
    const std::int64_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return {roundedFixed(16, yR * r + yG * g + yB * b), roundedFixed(128, cbR * r + cbG * g + cbB * b),
            roundedFixed(128, crR * r + crG * g + crB * b)};
}

inline std::string y4mHeader(int width, int height, int framesPerSecond) {
    return "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
           std::to_string(framesPerSecond) + ":1 Ip A1:1 C420jpeg\n";
}

inline std::size_t y4mFrameBytes(int width, int height) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    return 6 + w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

// "FRAME\n" and the three planes of a width × height picture (rows top to bottom).
inline void y4mFrame(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out) {
    using namespace y4m_detail;
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
    out.resize(y4mFrameBytes(width, height));
    static const char tag[] = "FRAME\n";
    for (int i = 0; i < 6; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(tag[i]);
    std::uint8_t* lumaPlane = out.data() + 6;
    std::uint8_t* cbPlane = lumaPlane + w * h;
    std::uint8_t* crPlane = cbPlane + cw * ch;
    for (std::size_t i = 0; i < w * h; ++i) lumaPlane[i] = toYCbCr(pixels[i]).y;
    // Chroma of the block's mean colour: the matrix is linear, so this equals the mean of
    // the pixels' chroma, with one rounding instead of five.
    for (std::size_t cy = 0; cy < ch; ++cy) {
        for (std::size_t cx = 0; cx < cw; ++cx) {
            std::int64_t r = 0, g = 0, b = 0, n = 0;
            for (std::size_t y = cy * 2; y < h && y < cy * 2 + 2; ++y)
                for (std::size_t x = cx * 2; x < w && x < cx * 2 + 2; ++x) {
                    const std::uint32_t p = pixels[y * w + x];
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                    ++n;
                }
            const std::int64_t cb = (cbR * r + cbG * g + cbB * b) / n;
            const std::int64_t cr = (crR * r + crG * g + crB * b) / n;
            cbPlane[cy * cw + cx] = roundedFixed(128, cb);
            crPlane[cy * cw + cx] = roundedFixed(128, cr);
        }
    }
}
