// embedded_resources.cpp — the table of built-in pictures. The label pictures join it
// when the assets are generated; until then the program has none and every lookup by
// name answers "not found" (the picture loader reports that to the user).
#include "platform/common/embedded_resources.h"

namespace platform::common {
const EmbeddedResource embeddedResources[] = {{"", nullptr, 0}};
const std::size_t embeddedResourceCount = 0;
}  // namespace platform::common
