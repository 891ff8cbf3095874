// resources.cpp — the program's embedded pictures, picture decoding, and small files
// through the wide-path file API.
//
// Pictures are BITMAP resources named after their files. The system compares resource
// names without case only because both sides are upper case: the resource script writes
// the names in capitals and the lookup here raises the asked name the same way. Decoding
// is the shared stb decoder, so every picture has the same pixels as on Linux.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/common/bitmap_resource.h"
#include "platform/common/picture_decode.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

// Names are ASCII; anything else (or a "#123" number) is not one of our resources.
bool resourceName(const std::string& name, std::wstring& out) {
    if (name.empty() || name[0] == '#') return false;
    out.clear();
    for (const char c : name) {
        if (c <= ' ' || c > '~') return false;
        out += static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return true;
}

bool resourceData(const wchar_t* name, const wchar_t* type, const std::uint8_t*& data, std::size_t& size) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return false;
    const HGLOBAL loaded = LoadResource(module, found);
    const DWORD length = SizeofResource(module, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || length == 0) return false;
    data = static_cast<const std::uint8_t*>(bytes);
    size = length;
    return true;
}

// Wildcards in the folder would widen the search to other folders.
bool hasWildcard(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    const wchar_t last = folder.back();
    return last == L'\\' || last == L'/' ? folder + name : folder + L'\\' + name;
}

bool startsWithNoCase(const std::wstring& name, const std::wstring& prefix) {
    if (name.size() < prefix.size()) return false;
    return prefix.empty() || CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

bool beforeNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_LESS_THAN;
}

}  // namespace

// --- resources and pictures ------------------------------------------------------------

bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out) {
    std::wstring wide;
    if (!resourceName(name, wide)) return false;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (resourceData(wide.c_str(), MAKEINTRESOURCEW(2) /* RT_BITMAP */, data, size))
        return common::bitmapFileFromResource(data, size, out);
    // Pictures in other formats are stored whole, as raw data.
    if (resourceData(wide.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */, data, size) ||
        resourceData(wide.c_str(), L"BINARYDATA", data, size)) {
        out.assign(data, data + size);
        return true;
    }
    return false;
}

bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out) {
    return common::decodePicture(bytes, size, out);
}

bool decodePictureFile(const std::wstring& path, DecodedPicture& out) {
    std::string bytes;
    if (!readSmallFile(path, common::maxPictureFileBytes, bytes)) return false;
    return common::decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

// --- files -----------------------------------------------------------------------------

bool fileExists(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) {
    // Every entry of the folder, filtered here: a prefix is text, never a pattern. The
    // first in name order without case is the one a directory search reports first on
    // the usual file systems.
    if (folder.empty() || hasWildcard(folder)) return false;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(joinPath(folder, L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return false;
    std::wstring best;
    bool found = false;
    do {
        const std::wstring entryName = entry.cFileName;
        if (entryName == L"." || entryName == L".." || !startsWithNoCase(entryName, prefix)) continue;
        if (!found || beforeNoCase(entryName, best)) best = entryName;
        found = true;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    if (found) name = best;
    return found;
}

bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out) {
    if (path.empty()) return false;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // also every folder: they need a flag to open
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart >= 0;
    std::string data;
    if (ok) {
        // Sized to the file (up to the limit), not to the limit: most files asked for are tiny.
        const auto fileSize = static_cast<unsigned long long>(size.QuadPart);
        data.resize(static_cast<std::size_t>(fileSize < limit ? fileSize : limit));
        std::size_t done = 0;
        while (ok && done < data.size()) {
            const std::size_t left = data.size() - done;
            const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
            DWORD read = 0;
            ok = ReadFile(file, data.data() + done, chunk, &read, nullptr) != 0;
            if (read == 0) break;  // the file became shorter while we read it
            done += read;
        }
        data.resize(done);
    }
    CloseHandle(file);
    if (!ok) return false;
    out = std::move(data);
    return true;
}

}  // namespace platform::win32
