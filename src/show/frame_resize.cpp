// frame_resize.cpp — the frame buffer and view made again at a window's new size.
#include "show/frame_resize.h"

#include <cstdint>

#include "frame/view.h"
#include "input/data_folders.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/frame_buffer.h"
#include "shell/resize_request.h"
#include "show/frame_allocation.h"
#include "show/process_main.h"


void applyFrameResize() {
    const std::uint32_t packed = takeFrameResizeRequest();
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
