// utf8.cpp — UTF-8 encoding and decoding without a locale.
#include "platform/common/utf8.h"

#include <cstdint>

namespace platform::common {

namespace {

constexpr char32_t replacement = 0xFFFD;
constexpr bool wideIsUtf16 = sizeof(wchar_t) == 2;

bool isHighSurrogate(std::uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One character from bytes[i]: its code point and how many bytes it took. A fault takes the
// longest start of a sequence that could still have become a character (at least one byte),
// so a cut sequence gives one U+FFFD and the byte after it is read afresh.
char32_t decodeOne(const std::string& bytes, std::size_t i, std::size_t& taken) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[i + k]); };
    const unsigned char lead = byte(0);
    taken = 1;
    if (lead < 0x80) return lead;
    int extra = 0;
    std::uint32_t c = 0;
    // The second byte's range rules out overlong forms, UTF-8 surrogates and values above
    // U+10FFFF before any value is built.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return replacement;  // a continuation byte, C0, C1 or F5..FF: never a lead
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + static_cast<std::size_t>(k) >= bytes.size()) return replacement;
        const unsigned char next = byte(static_cast<std::size_t>(k));
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return replacement;
        c = (c << 6) | (next & 0x3F);
        taken = static_cast<std::size_t>(k) + 1;
    }
    return c;
}

}  // namespace

std::string toUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Through an unsigned type of wchar_t's own width: a signed wchar_t never widens to a
        // value that wraps round into range.
        std::uint32_t c = wideIsUtf16 ? static_cast<std::uint16_t>(text[i]) : static_cast<std::uint32_t>(text[i]);
        if (wideIsUtf16 && isHighSurrogate(c) && i + 1 < text.size() &&
            isLowSurrogate(static_cast<std::uint16_t>(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c)) {
            c = replacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::u32string codePoints(const std::string& bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t taken = 0;
    for (std::size_t i = 0; i < bytes.size(); i += taken) out += decodeOne(bytes, i, taken);
    return out;
}

std::wstring fromUtf8(const std::string& bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (const char32_t c : codePoints(bytes)) {
        if (wideIsUtf16 && c > 0xFFFF) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::string nativePath(const std::wstring& path) {
    std::string out = toUtf8(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace platform::common
