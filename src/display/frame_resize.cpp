// frame_resize.cpp — the frame buffer and view made again at a window's new size.
#include "display/frame_resize.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "display/frame_buffer.h"
#include "display/process_main.h"
#include "display/view.h"
#include "input/data_folders.h"
#include "shell/app.h"
#include "shell/errors.h"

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

void resetFrameResize() { pendingSize = 0; }

void applyFrameResize() {
    const std::uint32_t packed = pendingSize.exchange(0);
    if (packed == 0) return;
    const int width = static_cast<int>(packed & 0xFFFF), height = static_cast<int>(packed >> 16);
    if (width == app.windowWidth && height == app.windowHeight) return;
    requestScreenSize(width, height);
    // The whole new buffer, then the markers again, as the set-up does at the first size.
    viewLeft = viewTop = viewRight = viewBottom = -1;
    destroyFrameBuffer();
    if (!createFrameBuffer()) {
        reportOutOfMemory();
        return;
    }
    applyMarkers();
    fullPresentPending = 1;
    if (viewWidth > 0 && viewHeight > 0)
        aspectFactor = 1.25f * static_cast<float>(viewHeight) / static_cast<float>(viewWidth);
}
