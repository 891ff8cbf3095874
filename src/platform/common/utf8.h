// utf8.h — wide strings and the UTF-8 bytes of Linux file names, both ways.
//
// Written out by hand so that no locale is involved: a file name with characters outside
// ASCII never throws, and bytes that are not valid UTF-8 come back as U+FFFD.
#pragma once

#include <string>

namespace platform::common {
std::string toUtf8(const std::wstring& text);
std::wstring fromUtf8(const std::string& bytes);
// A path as the file system takes it: UTF-8, Windows backslashes turned into slashes.
std::string nativePath(const std::wstring& path);
}  // namespace platform::common
