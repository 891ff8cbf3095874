// files.h — the files group of platform.h through std::filesystem, for every backend but
// Windows (which uses its own API). Paths are the program's wide strings, made native
// (UTF-8) where they meet the file system.
#pragma once

#include <cstddef>
#include <string>

namespace platform::common {
bool fileExists(const std::wstring& path);  // a regular file
// The first name, in name order, of the folder's entries that start with `prefix`, letters
// compared without case (a directory search for "prefix*").
bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name);
// The file's bytes, at most `limit` of them; false when it is no regular file or cannot be read.
bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out);
}  // namespace platform::common
