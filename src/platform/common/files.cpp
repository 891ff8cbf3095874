// files.cpp — files through std::filesystem: reading a small file whole, whether a file
// exists, and the first file of a folder whose name starts with a prefix.
#include "platform/common/files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/common/utf8.h"

namespace platform::common {

bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out) {
    std::error_code error;
    const std::string native = nativePath(path);
    if (!std::filesystem::is_regular_file(native, error)) return false;
    std::ifstream file(native, std::ios::binary | std::ios::ate);
    if (!file) return false;
    const std::streamoff size = file.tellg();
    file.seekg(0);
    // Sized to the file (up to the limit), not to the limit: most files asked for are tiny.
    std::string data(std::min<std::size_t>(limit, size > 0 ? static_cast<std::size_t>(size) : 0), '\0');
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    if (file.bad()) return false;
    data.resize(static_cast<std::size_t>(file.gcount()));
    out = std::move(data);
    return true;
}

bool fileExists(const std::wstring& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(nativePath(path), error);
}

namespace {
bool startsWithNoCase(const std::string& name, const std::string& prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
}  // namespace

bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) {
    // The first name in name order that starts with prefix, letters compared without case,
    // as a directory search for "prefix*" reports it (directory order is arbitrary here).
    const std::string wanted = toUtf8(prefix);
    std::error_code error;
    std::filesystem::directory_iterator entries(nativePath(folder), error);
    if (error) return false;
    std::string best;
    bool found = false;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string entryName = it->path().filename().string();
        if (!startsWithNoCase(entryName, wanted)) continue;
        if (!found || entryName < best) best = entryName;
        found = true;
    }
    if (found) name = fromUtf8(best);
    return found;
}

}  // namespace platform::common
