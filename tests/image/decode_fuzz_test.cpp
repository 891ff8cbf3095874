// Truncated and corrupted picture bytes never crash the decoder, and what it accepts is
// consistent. Seeded, so a failure repeats; the sanitizer build catches stray reads.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<std::uint8_t> builtIn(const char* name) {
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::resourceBytes(name, bytes)) << name;
    return bytes;
}

void expectConsistent(const std::vector<std::uint8_t>& bytes) {
    platform::DecodedPicture out;
    if (platform::decodePicture(bytes.data(), bytes.size(), out)) {
        ASSERT_GT(out.width, 0);
        ASSERT_GT(out.height, 0);
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(out.width) * out.height);
    }
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(DecodeFuzz, TruncatedBmpNeverCrashes) {
    for (const char* name : {"c_exit", "rnums", "glimmerset"}) {  // 4-bit and 8-bit files
        const std::vector<std::uint8_t> whole = builtIn(name);
        platform::DecodedPicture out;
        ASSERT_TRUE(platform::decodePicture(whole.data(), whole.size(), out));
        for (std::size_t n = 0; n < whole.size(); n += (n < 200 ? 1 : 37))
            expectConsistent(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    platform::DecodedPicture out;
    EXPECT_FALSE(platform::decodePicture(nullptr, 0, out));
}

TEST(DecodeFuzz, CorruptHeaderFieldsNeverCrash) {
    const std::vector<std::uint8_t> whole = builtIn("c_panel");
    // Offsets of: data offset, width, height, bit count, compression, palette size.
    const std::size_t fields[] = {10, 18, 22, 28, 30, 46};
    const std::uint32_t values[] = {0, 1, 2, 3, 4, 8, 16, 24, 32, 255, 256, 0x7FFF, 0xFFFF, 0x10000,
                                    0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF3u};
    for (std::size_t field : fields)
        for (std::uint32_t v : values) {
            std::vector<std::uint8_t> b = whole;
            if (field == 28) {  // a 16-bit field
                b[28] = static_cast<std::uint8_t>(v);
                b[29] = static_cast<std::uint8_t>(v >> 8);
            } else {
                put32(b, field, v);
            }
            expectConsistent(b);
        }
}

TEST(DecodeFuzz, RandomByteDamageNeverCrashes) {
    std::mt19937 random(347);
    for (const char* name : {"c_close", "previewglimmerset"}) {
        const std::vector<std::uint8_t> whole = builtIn(name);
        for (int round = 0; round < 300; ++round) {
            std::vector<std::uint8_t> b = whole;
            const int hits = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < hits; ++i) {
                // Mostly in the headers and palette, where damage matters most.
                const std::size_t limit = (random() % 4) ? std::min<std::size_t>(b.size(), 120) : b.size();
                b[random() % limit] = static_cast<std::uint8_t>(random());
            }
            if (round % 5 == 0) b.resize(random() % b.size());
            expectConsistent(b);
        }
    }
}

}  // namespace
