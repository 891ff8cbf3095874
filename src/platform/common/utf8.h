// utf8.h — wide strings and UTF-8 bytes (Linux file names, Windows arguments turned into the
// renderer's options), both ways.
//
// Written out by hand so that no locale is involved: a file name with characters outside
// ASCII never throws. A wide string is UTF-16 where wchar_t has 16 bits (Windows: characters
// above U+FFFF are surrogate pairs) and UTF-32 where it has 32 (Linux, the browser); both
// directions carry every character of U+0000..U+10FFFF whole on both.
//
// What cannot be a character becomes U+FFFD, one per fault: bytes that are not UTF-8
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate written
// in UTF-8, anything above U+10FFFF), and in a wide string a surrogate without its partner
// or a value that is no code point.
#pragma once

#include <string>

namespace platform::common {
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& bytes);
// The characters of UTF-8 bytes one by one, whatever the width of wchar_t.
std::u32string codePoints(const std::string& bytes);
// A path as the file system takes it: UTF-8, Windows backslashes turned into slashes.
std::string nativePath(const std::wstring& path);
}  // namespace platform::common
