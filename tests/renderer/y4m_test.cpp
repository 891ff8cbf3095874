// The recording's colour conversion and frame layout.
#include <gtest/gtest.h>

#include "renderer/y4m.h"

namespace {

TEST(Y4m, PrimariesMeetTheBt601LimitedRangeValues) {
    struct Case { std::uint32_t argb; int y, cb, cr; };
    // Y = 16 + (65.481 R + 128.553 G + 24.966 B) / 255, Cb and Cr likewise, rounded.
    const Case cases[] = {
        {0xFF000000u, 16, 128, 128}, {0xFFFFFFFFu, 235, 128, 128}, {0xFFFF0000u, 81, 90, 240},
        {0xFF00FF00u, 145, 54, 34},  {0xFF0000FFu, 41, 240, 110},  {0xFF808080u, 126, 128, 128},
        {0x00FF0000u, 81, 90, 240},  // the alpha byte does not count
    };
    for (const Case& c : cases) {
        const YCbCr v = toYCbCr(c.argb);
        EXPECT_EQ(v.y, c.y) << std::hex << c.argb;
        EXPECT_EQ(v.cb, c.cb) << std::hex << c.argb;
        EXPECT_EQ(v.cr, c.cr) << std::hex << c.argb;
    }
}

TEST(Y4m, HeaderAndFrameOfAnOddSizedPicture) {
    EXPECT_EQ(y4mHeader(320, 240, 30), "YUV4MPEG2 W320 H240 F30:1 Ip A1:1 C420jpeg\n");
    // 3 × 3: the chroma planes round up to 2 × 2; the last block holds one pixel.
    const std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, black = 0xFF000000u;
    const std::uint32_t pixels[9] = {red, blue, red, blue, red, black, black, black, blue};
    std::vector<std::uint8_t> frame;
    y4mFrame(pixels, 3, 3, frame);
    ASSERT_EQ(frame.size(), y4mFrameBytes(3, 3));
    ASSERT_EQ(frame.size(), 6u + 9u + 2u * 4u);
    EXPECT_EQ(std::string(frame.begin(), frame.begin() + 6), "FRAME\n");
    for (int i = 0; i < 9; ++i) EXPECT_EQ(frame[6 + i], toYCbCr(pixels[i]).y) << i;
    const std::uint8_t* cb = frame.data() + 15;
    const std::uint8_t* cr = cb + 4;
    // Top-left block: two red, two blue -> the chroma of their mean colour (127, 0, 127).
    EXPECT_EQ(cb[0], 165);  // 128 + (-37.797 * 127.5 + 112 * 127.5) / 255 = 165.1
    EXPECT_EQ(cr[0], 175);  // 128 + (112 * 127.5 - 18.214 * 127.5) / 255 = 174.9
    EXPECT_EQ(cb[1], toYCbCr(red).cb / 2 + toYCbCr(black).cb / 2);  // red over black: halfway
    EXPECT_EQ(cb[3], toYCbCr(blue).cb);  // the lone corner pixel
    EXPECT_EQ(cr[3], toYCbCr(blue).cr);
}

}  // namespace
