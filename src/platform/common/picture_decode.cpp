// picture_decode.cpp — a picture file, read whole and decoded. Decoding itself is in
// picture_bytes.cpp, reading in files.cpp.
#include "platform/common/picture_decode.h"

#include <string>

#include "platform/common/files.h"

namespace platform::common {

bool decodePictureFile(const std::wstring& path, DecodedPicture& out) {
    std::string bytes;
    if (!readSmallFile(path, maxPictureFileBytes, bytes)) return false;
    return common::decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

}  // namespace platform::common
