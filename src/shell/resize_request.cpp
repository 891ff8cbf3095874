// resize_request.cpp — the latest size asked for by a window that changes size under the show.
#include "shell/resize_request.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {
// width | height << 16; 0 when nothing is pending. One word, so the size never tears.
std::atomic<std::uint32_t> pendingSize{0};
constexpr int maxSide = 0xFFFF;
}  // namespace

void requestFrameResize(int width, int height) {
    width = std::clamp(width, 1, maxSide);
    height = std::clamp(height, 1, maxSide);
    pendingSize = static_cast<std::uint32_t>(width) | static_cast<std::uint32_t>(height) << 16;
}

std::uint32_t takeFrameResizeRequest() { return pendingSize.exchange(0); }

void resetFrameResize() { pendingSize = 0; }
