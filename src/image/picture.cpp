// picture.cpp — loading a picture: lookup, decode, tint and mask.
#include "image/picture.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/aligned_memory.h"
#include "shell/errors.h"

Pixel pendingTint = 0xFFFFFFFFu;

void resetPictureState() { pendingTint = 0xFFFFFFFFu; }

namespace {

constexpr const wchar_t* notFoundMessage = L"JPG, GIF, PNG or BMP Resource Not Found";

bool given(const wchar_t* name) { return name && name[0] != L'\0'; }

// Built-in pictures have plain ASCII names; anything else cannot match one.
std::string lookupName(const wchar_t* name) {
    std::string out;
    for (const wchar_t* p = name; *p; ++p) out += (*p > 0 && *p < 128) ? static_cast<char>(*p) : '?';
    return out;
}

// The built-in picture of this name, else the file of this path. Bytes that are found
// but do not decode count as not found: the user can do nothing else with them.
bool findPicture(const wchar_t* name, platform::DecodedPicture& out) {
    std::vector<std::uint8_t> bytes;
    if (platform::resourceBytes(lookupName(name), bytes))
        return platform::decodePicture(bytes.data(), bytes.size(), out);
    return platform::fileExists(name) && platform::decodePictureFile(name, out);
}

bool tinting() { return (pendingTint & 0x00FFFFFFu) != 0x00FFFFFFu; }

// Each colour channel times the tint's channel, >> 8; alpha stays.
Pixel tinted(Pixel p) {
    Pixel out = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const Pixel c = (p >> shift) & 0xFF, t = (pendingTint >> shift) & 0xFF;
        out |= ((c * t) >> 8) << shift;
    }
    return out;
}

}  // namespace

Picture::Picture(const wchar_t* pictureName, const wchar_t* maskName) { load(pictureName, maskName); }

Picture::~Picture() { alignedFree(pixels); }

int Picture::load(const wchar_t* pictureName, const wchar_t* maskName) {
    name = nullptr;
    alignedFree(pixels);
    pixels = nullptr;
    hasAlpha = 0;

    // Allocates width × height pixels; false (after the allocator's report) on failure.
    auto allocate = [this](int w, int h) {
        pixels = static_cast<Pixel*>(alignedAlloc16(static_cast<std::size_t>(w) * h * sizeof(Pixel), 0));
        width = pixels ? w : 0;
        height = pixels ? h : 0;
        return pixels != nullptr;
    };
    // A failure ends the run; the tint must not outlive the load that failed either.
    auto fail = [this]() {
        reportRuntimeError(notFoundMessage);
        pendingTint = 0xFFFFFFFFu;
        return pixels ? 1 : 0;
    };

    platform::DecodedPicture decoded;
    if (given(pictureName)) {
        if (!findPicture(pictureName, decoded)) return fail();
        if (!allocate(decoded.width, decoded.height)) {
            pendingTint = 0xFFFFFFFFu;
            return 0;
        }
        const Pixel first = decoded.pixels[0] >> 24;
        const bool tint = tinting();
        for (std::size_t i = 0; i < decoded.pixels.size(); ++i) {
            const Pixel p = decoded.pixels[i];
            pixels[i] = tint ? tinted(p) : p;
            if ((p >> 24) != first) hasAlpha = 1;
        }
        name = pictureName;
    }

    if (given(maskName)) {
        platform::DecodedPicture mask;
        if (!findPicture(maskName, mask)) return fail();
        hasAlpha = 1;
        if (pixels) {
            // The mask has the picture's size; if not, only the common part is used.
            const int w = std::min(width, mask.width), h = std::min(height, mask.height);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Pixel& p = pixels[static_cast<std::size_t>(y) * width + x];
                    const Pixel blue = mask.pixels[static_cast<std::size_t>(y) * mask.width + x] & 0xFF;
                    p = (p & 0x00FFFFFFu) | (blue << 24);
                }
        } else if (allocate(mask.width, mask.height)) {
            const bool tint = tinting();
            for (std::size_t i = 0; i < mask.pixels.size(); ++i) {
                const Pixel p = mask.pixels[i];
                pixels[i] = (tint ? tinted(p) : p) | 0xFF000000u;
            }
        }
        if (!name) name = maskName;
    }

    pendingTint = 0xFFFFFFFFu;
    return pixels ? 1 : 0;
}
