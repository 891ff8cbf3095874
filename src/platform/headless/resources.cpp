// resources.cpp — pictures and files of the headless platform: the shared decoders.
#include "platform/common/embedded_resources.h"
#include "platform/common/files.h"
#include "platform/common/picture_decode.h"
#include "platform/headless/headless_backend.h"

namespace platform::headless {
bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out) { return common::resourceBytes(name, out); }
bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out) { return common::decodePicture(bytes, size, out); }
bool decodePictureFile(const std::wstring& path, DecodedPicture& out) { return common::decodePictureFile(path, out); }
bool fileExists(const std::wstring& path) { return common::fileExists(path); }
bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name) { return common::firstFileMatching(folder, prefix, name); }
bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out) { return common::readSmallFile(path, limit, out); }
}  // namespace platform::headless
