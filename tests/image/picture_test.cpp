// Loading pictures: the built-in set, files on disk, tint, mask and the not-found report.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/picture.h"
#include "platform/headless/headless_backend.h"

// The writer is compiled privately into this test (static functions), to make files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace headless = platform::headless;

namespace {

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        resetPictureState();
    }
    void TearDown() override {
        resetPictureState();
        for (const auto& p : files) std::filesystem::remove(p);
    }
    // Writes an RGBA PNG (pixels as 0xAARRGGBB, rows top to bottom) into the temp folder.
    std::wstring writePng(const std::string& stem, int w, int h, const std::vector<Pixel>& argb) {
        std::vector<unsigned char> rgba;
        for (Pixel p : argb) rgba.insert(rgba.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                                     static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
        const auto path = std::filesystem::temp_directory_path() / ("glimmerset_" + stem + ".png");
        EXPECT_NE(stbi_write_png(path.string().c_str(), w, h, 4, rgba.data(), w * 4), 0);
        files.push_back(path);
        return path.wstring();
    }
    std::wstring writeBytes(const std::string& name, const std::string& bytes) {
        const auto path = std::filesystem::temp_directory_path() / ("glimmerset_" + name);
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        files.push_back(path);
        return path.wstring();
    }
    static int notFoundReports() {
        int n = 0;
        for (const auto& box : headless::messageBoxes())
            if (box.text == L"JPG, GIF, PNG or BMP Resource Not Found" && box.caption == L"Process Runtime Error") ++n;
        return n;
    }
    std::vector<std::filesystem::path> files;
};

struct Expected {
    const wchar_t* name;
    int width, height;  // 0: not loaded by the program, any size
};

// Every built-in picture is found under its upper-case resource name, decodes to its
// size and is opaque (the labels are drawn additively; alpha only comes from a mask).
TEST_F(PictureTest, AllFortyThreePicturesAreBuiltInAtTheirSizes) {
    const Expected all[] = {
        {L"CONTROL_FPS", 90, 13},      {L"CPU_FREE", 49, 13},          {L"CPU_LOCK", 49, 13},
        {L"C_ALT_EXT_COLOR", 195, 13}, {L"C_BOLD", 73, 13},            {L"C_CLOSE", 35, 32},
        {L"C_CLOSE_MASK", 35, 32},     {L"C_COLOR", 199, 13},          {L"C_CROSS", 17, 17},
        {L"C_CROSS_FADE", 19, 19},     {L"C_C_SPEED", 0, 13},          {L"C_DELIMITER", 247, 1},
        {L"C_EXIT", 51, 13},           {L"C_FLY", 124, 13},            {L"C_GHOST", 179, 13},
        {L"C_HELP", 245, 13},          {L"C_IMAGE_SIZE", 243, 13},     {L"C_INFORM", 160, 13},
        {L"C_KALEIDOSCOPE", 237, 28},  {L"C_PANEL", 248, 13},          {L"C_PAUSE", 168, 13},
        {L"C_ROTATE", 140, 13},        {L"C_R_QUALITY", 180, 13},      {L"C_R_SPEED", 199, 13},
        {L"C_SPREAD", 0, 13},          {L"C_SSHOT", 0, 13},            {L"C_TUNING_BREAK", 236, 13},
        {L"C_TUNING_EX", 0, 13},       {L"C_TUNING_H", 0, 13},         {L"C_TUNING_R", 0, 13},
        {L"C_ZOOM", 217, 13},          {L"HIDE_TUNING_NOW", 338, 13},  {L"HIDE_TUNING_WAIT", 263, 13},
        {L"LOADGLIMMERSET", 0, 13},    {L"GLIMMERSET", 117, 24},       {L"PARAMETERSWINDOW", 232, 217},
        {L"PREVIEWGLIMMERSET", 152, 112}, {L"RNUMS", 5, 77},           {L"START_F1", 152, 13},
        {L"SWITCH_HI", 126, 13},       {L"SWITCH_LOW", 136, 13},       {L"TUNING_FOUND", 0, 13},
        {L"TUNING_STOP", 305, 13},
    };
    ASSERT_EQ(std::size(all), 43u);
    for (const Expected& e : all) {
        Picture p(e.name, nullptr);
        ASSERT_NE(p.pixels, nullptr) << "picture " << &e - all;
        if (e.width) {
            EXPECT_EQ(p.width, e.width) << "width of picture " << &e - all;
        }
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.height, e.height) << "height of picture " << &e - all;
        EXPECT_EQ(p.hasAlpha, 0);
        EXPECT_EQ(p.name, e.name);
        int lit = 0;
        for (int i = 0; i < p.width * p.height; ++i) {
            ASSERT_EQ(p.pixels[i] >> 24, 0xFFu);
            lit += (p.pixels[i] & 0xFFFFFF) != 0;
        }
        EXPECT_GT(lit, 0) << "picture " << &e - all << " is all black";
    }
    EXPECT_EQ(notFoundReports(), 0);
}

TEST_F(PictureTest, NamesAreFoundWithoutRegardToCase) {
    Picture lower(L"c_panel", nullptr), mixed(L"Glimmerset", nullptr);
    EXPECT_EQ(lower.width, 248);
    EXPECT_EQ(mixed.width, 117);
    EXPECT_EQ(lower.pixels[0] >> 24, 0xFFu);
}

// The mask's blue byte becomes each pixel's alpha; the colours stay the picture's.
TEST_F(PictureTest, MaskGivesAlphaFromItsBlueByte) {
    Picture plain(L"c_close", nullptr), mask(L"c_close_mask", nullptr), masked(L"c_close", L"c_close_mask");
    ASSERT_EQ(masked.width, 35);
    ASSERT_EQ(masked.height, 32);
    EXPECT_EQ(masked.hasAlpha, 1);
    int opaque = 0, clear = 0, partial = 0;
    for (int i = 0; i < 35 * 32; ++i) {
        const Pixel a = masked.pixels[i] >> 24;
        ASSERT_EQ(a, mask.pixels[i] & 0xFF);
        ASSERT_EQ(masked.pixels[i] & 0xFFFFFF, plain.pixels[i] & 0xFFFFFF);
        (a == 0xFF ? opaque : a == 0 ? clear : partial)++;
    }
    EXPECT_GT(opaque, 0);
    EXPECT_GT(clear, 0);  // the corners of the close box are see-through
    EXPECT_GT(partial, 0);
}

// Only the blue byte counts, and a mask smaller than the picture leaves the rest opaque.
TEST_F(PictureTest, MaskUsesOnlyTheBlueByteWhereBothExist) {
    const std::wstring picture = writePng("picture", 3, 2, std::vector<Pixel>(6, 0xFF336699u));
    const std::wstring mask = writePng("mask", 2, 1, {0xFF10E030u, 0xFFF02080u});
    Picture p(picture.c_str(), mask.c_str());
    EXPECT_EQ(p.hasAlpha, 1);
    EXPECT_EQ(p.pixels[0], 0x30336699u);
    EXPECT_EQ(p.pixels[1], 0x80336699u);
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(p.pixels[i], 0xFF336699u) << i;
}

TEST_F(PictureTest, MaskWithoutPictureBecomesAnOpaquePictureNamedByTheMask) {
    const wchar_t* maskName = L"c_close_mask";
    Picture only(nullptr, maskName), mask(maskName, nullptr);
    EXPECT_EQ(only.name, maskName);
    EXPECT_EQ(only.hasAlpha, 1);
    ASSERT_EQ(only.width, 35);
    for (int i = 0; i < 35 * 32; ++i) ASSERT_EQ(only.pixels[i], mask.pixels[i] | 0xFF000000u);
    Picture none(L"", nullptr);
    EXPECT_EQ(none.pixels, nullptr);
    EXPECT_EQ(none.load(nullptr, nullptr), 0);
}

// (255 × 0x29) >> 8 = 0x28 per channel; the tint applies to one load only, also to a
// mask that stands in for the picture.
TEST_F(PictureTest, TintAppliesToExactlyOneLoad) {
    pendingTint = 0xFF292929u;
    Picture tinted(L"c_close_mask", nullptr);
    EXPECT_EQ(pendingTint, 0xFFFFFFFFu);
    Picture untinted(L"c_close_mask", nullptr);
    ASSERT_EQ(untinted.pixels[35 * 10 + 10], 0xFFFFFFFFu);  // inside the box: white
    EXPECT_EQ(tinted.pixels[35 * 10 + 10], 0xFF282828u);

    pendingTint = 0xFF804020u;  // channels separately, alpha untouched
    const std::wstring file = writePng("tint", 2, 1, {0x80FF8040u, 0x80102030u});
    Picture coloured(file.c_str(), nullptr);
    EXPECT_EQ(coloured.pixels[0], 0x80000000u | (((0xFFu * 0x80) >> 8) << 16) | (((0x80u * 0x40) >> 8) << 8) | ((0x40u * 0x20) >> 8));
    EXPECT_EQ(coloured.hasAlpha, 0);  // the same alpha everywhere, even if not 0xFF

    pendingTint = 0xFF292929u;
    Picture maskOnly(nullptr, L"c_close_mask");
    EXPECT_EQ(maskOnly.pixels[35 * 10 + 10], 0xFF282828u);
    pendingTint = 0x00FFFFFFu;  // white colour channels: no tint, whatever the alpha
    Picture white(L"c_close_mask", nullptr);
    EXPECT_EQ(white.pixels[35 * 10 + 10], 0xFFFFFFFFu);
}

TEST_F(PictureTest, FileOnDiskLoadsWithItsOwnAlpha) {
    std::vector<Pixel> argb;
    for (int i = 0; i < 12; ++i) argb.push_back((i == 5 ? 0x40000000u : 0xFF000000u) | static_cast<Pixel>(i * 0x010203));
    const std::wstring file = writePng("alpha", 4, 3, argb);
    Picture p(file.c_str(), nullptr);
    ASSERT_EQ(p.width, 4);
    ASSERT_EQ(p.height, 3);
    EXPECT_EQ(p.hasAlpha, 1);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.pixels[i], argb[static_cast<std::size_t>(i)]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p.pixels) % 16, 0u);
    p.place(0, 0, 1);
    EXPECT_EQ(p.blendMode, 2);
}

TEST_F(PictureTest, MissingOrUndecodableNamesReportNotFound) {
    const std::wstring garbage = writeBytes("garbage.png", "\x89PNG this is not a picture");
    struct Case {
        std::wstring picture, mask;
        bool pixelsAfter;
    };
    const Case cases[] = {
        {L"no_such_picture", L"", false},
        {L"", L"no_such_mask", false},
        {L"c_exit", L"no_such_mask", true},  // the picture was loaded before the mask failed
        {garbage, L"", false},
    };
    for (const Case& c : cases) {
        headless::reset();
        pendingTint = 0xFF292929u;
        Picture p(c.picture.c_str(), c.mask.c_str());
        EXPECT_EQ(notFoundReports(), 1);
        EXPECT_EQ(headless::messageBoxes().size(), 1u);
        EXPECT_EQ(p.pixels != nullptr, c.pixelsAfter);
        EXPECT_EQ(pendingTint, 0xFFFFFFFFu);
    }
}

// A load replaces what the picture held; the destructor frees the last block (ASan).
TEST_F(PictureTest, ReloadReplacesThePixels) {
    Picture p(L"c_close", L"c_close_mask");
    EXPECT_EQ(p.load(L"c_exit", nullptr), 1);
    EXPECT_EQ(p.width, 51);
    EXPECT_EQ(p.hasAlpha, 0);
    EXPECT_EQ(p.load(nullptr, nullptr), 0);
    EXPECT_EQ(p.pixels, nullptr);
    EXPECT_EQ(p.name, nullptr);
}

}  // namespace
