// embedded_resources.cpp — a picture built into the program, found by its name without
// regard to case.
#include "platform/common/embedded_resources.h"

#include <cctype>
#include <string>

namespace platform::common {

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
