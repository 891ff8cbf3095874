// embedded_resources.h — the pictures built into the program (the label BMP files of
// assets/), looked up by name without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::common {
struct EmbeddedResource {
    const char* name;
    const std::uint8_t* data;
    std::size_t size;
};
extern const EmbeddedResource embeddedResources[];
extern const std::size_t embeddedResourceCount;

// The bytes of the picture called `name`, any case; false when none is.
bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out);
}  // namespace platform::common
