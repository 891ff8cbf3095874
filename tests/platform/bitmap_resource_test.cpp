// bitmap_resource_test.cpp — a BMP file rebuilt from a BITMAP resource (the file without
// its 14-byte header) must be the original file, or the decoder reads a wrong palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/common/bitmap_resource.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, the order BMP files use, whatever the byte order of the host. Bits above the
// lowest 16 are dropped.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A 40-byte (or larger) bitmap header followed by `extra` bytes of masks/palette and 16
// bytes standing for the pixel rows.
Bytes infoHeader(std::uint32_t size, int bits, std::uint32_t compression, std::uint32_t coloursUsed,
                 std::size_t extra) {
    // The ten fields before the resize take 40 bytes, with coloursUsed at bytes 32 to 35; the
    // malformed cases below patch the header by these offsets.
    Bytes b;
    put32(b, size);
    put32(b, 4);
    put32(b, 4);
    put16(b, 1);
    put16(b, static_cast<std::uint32_t>(bits));
    put32(b, compression);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, coloursUsed);
    put32(b, 0);
    // Zero-fills the rest of a larger header, the masks or palette and the pixel bytes. With a
    // size of 20 it cuts instead: 20 + 0 + 16 leaves 36 of the 40 bytes written.
    b.resize(size + extra + 16, 0);
    return b;
}

std::uint32_t pixelOffset(const Bytes& file) {
    // The top byte is widened to unsigned before its shift, since a value of 128 or more would
    // reach the sign bit of an int. The file must hold at least 14 bytes.
    return file[10] | (file[11] << 8) | (file[12] << 16) | (std::uint32_t(file[13]) << 24);
}

}  // namespace

TEST(BitmapResource, EveryLabelPictureComesBackAsItsFile) {
    const std::filesystem::path folder = std::filesystem::path(GLIMMERSET_SOURCE_DIR) / "assets" / "pictures";
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".bmp") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Stops the test before size() - 14 can wrap around to a huge length.
        ASSERT_GT(original.size(), 14u) << entry.path();
        Bytes rebuilt;
        ASSERT_TRUE(platform::common::bitmapFileFromResource(original.data() + 14, original.size() - 14, rebuilt))
            << entry.path();
        EXPECT_EQ(rebuilt, original) << entry.path();
        ++pictures;
    }
    // Without this, a folder holding no BMP would pass with nothing compared.
    EXPECT_GT(pictures, 0) << "no pictures found in " << folder;
}

TEST(BitmapResource, PixelOffsetCountsMasksAndPalette) {
    struct Case {
        const char* what;
        Bytes resource;
        std::uint32_t offset;
    };
    // The extra bytes are 4 per palette entry or mask: 16 entries give 64, 5 give 20, three masks
    // 12, four masks 16. The 124-byte header already contains its masks, so nothing is added
    // there.
    const Case cases[] = {
        {"4-bit, full palette", infoHeader(40, 4, 0, 0, 64), 14 + 40 + 64},
        {"8-bit, 5 colours used", infoHeader(40, 8, 0, 5, 20), 14 + 40 + 20},
        {"24-bit, no palette", infoHeader(40, 24, 0, 0, 0), 14 + 40},
        {"32-bit bitfields after a 40-byte header", infoHeader(40, 32, 3, 0, 12), 14 + 40 + 12},
        {"16-bit alpha bitfields", infoHeader(40, 16, 6, 0, 16), 14 + 40 + 16},
        {"32-bit bitfields inside a 124-byte header", infoHeader(124, 32, 3, 0, 0), 14 + 124},
        {"1-bit, 108-byte header", infoHeader(108, 1, 0, 0, 8), 14 + 108 + 8},
    };
    for (const Case& c : cases) {
        Bytes file;
        // An assertion, because pixelOffset indexes into the file and needs it filled.
        ASSERT_TRUE(platform::common::bitmapFileFromResource(c.resource.data(), c.resource.size(), file)) << c.what;
        EXPECT_EQ(pixelOffset(file), c.offset) << c.what;
        EXPECT_EQ(file.size(), c.resource.size() + 14) << c.what;
        EXPECT_TRUE(std::equal(c.resource.begin(), c.resource.end(), file.begin() + 14)) << c.what;
    }

    // The 12-byte header of old files: 3-byte palette entries.
    Bytes core;
    put32(core, 12);
    put16(core, 2);
    put16(core, 2);
    put16(core, 1);
    put16(core, 8);
    core.resize(12 + 256 * 3 + 4, 0);
    Bytes file;
    ASSERT_TRUE(platform::common::bitmapFileFromResource(core.data(), core.size(), file));
    EXPECT_EQ(pixelOffset(file), 14u + 12 + 256 * 3);
}

TEST(BitmapResource, MalformedResourcesAreRefused) {
    const Bytes tooShort{40, 0, 0};
    Bytes headerLargerThanData = infoHeader(40, 24, 0, 0, 0);
    // The header now claims 200 bytes, but the resource has only 40 + 16 = 56.
    headerLargerThanData[0] = 200;
    Bytes paletteBeyondData = infoHeader(40, 8, 0, 0, 0);  // 256 entries claimed, none there
    // 256 entries of 4 bytes need 1024 bytes; 8 remain after the header.
    paletteBeyondData.resize(40 + 8);
    Bytes absurdColourCount = infoHeader(40, 24, 0, 0, 0);
    // In 32-bit arithmetic 54 + 4 * 0xFFFFFFFF wraps to 50, which would pass for an offset inside
    // the file.
    absurdColourCount[32] = absurdColourCount[33] = absurdColourCount[34] = absurdColourCount[35] = 0xFF;
    const Bytes unknownHeader = infoHeader(20, 8, 0, 0, 0);
    for (const Bytes* bytes : std::vector<const Bytes*>{&tooShort, &headerLargerThanData, &paletteBeyondData,
                                                       &absurdColourCount, &unknownHeader}) {
        Bytes file{1, 2, 3};
        EXPECT_FALSE(platform::common::bitmapFileFromResource(bytes->data(), bytes->size(), file));
        EXPECT_EQ(file, (Bytes{1, 2, 3}));  // untouched
    }
    Bytes file;
    EXPECT_FALSE(platform::common::bitmapFileFromResource(nullptr, 0, file));
}
