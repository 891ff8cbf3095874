// picture_decode.cpp — pictures through stb_image, files through std::filesystem, and
// the pictures embedded in the program.
#include "platform/common/picture_decode.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/common/embedded_resources.h"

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
constexpr std::size_t maxPictureFileBytes = 64u << 20;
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

std::string narrowPath(const std::wstring& path) {
    return std::filesystem::path(path).string();
}

bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out) {
    std::error_code ec;
    const std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(limit, '\0');
    in.read(out.data(), static_cast<std::streamsize>(limit));
    out.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

bool decodePictureFile(const std::wstring& path, DecodedPicture& out) {
    std::string bytes;
    if (!readSmallFile(path, maxPictureFileBytes, bytes)) return false;
    return common::decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

bool fileExists(const std::wstring& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(path), ec);
}

bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) {
    std::error_code ec;
    std::vector<std::wstring> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder), ec)) {
        std::wstring n = entry.path().filename().wstring();
        if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(n);
    }
    if (names.empty()) return false;
    // Directory order is arbitrary on Linux: the first name in sorted order is stable.
    name = *std::min_element(names.begin(), names.end());
    return true;
}

bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out) {
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string wanted = lower(name);
    for (std::size_t i = 0; i < embeddedResourceCount; ++i) {
        if (lower(embeddedResources[i].name) == wanted) {
            out.assign(embeddedResources[i].data, embeddedResources[i].data + embeddedResources[i].size);
            return true;
        }
    }
    return false;
}

}  // namespace platform::common
