// wayland_mirrors.cpp — a lit output of another size than the show's picture: the picture
// scaled to the output's own pixels (area-averaged where it shrinks, the centre kept
// where the aspect ratios differ), in buffers of the output's own that are written only
// once the compositor has let go of them. The show is drawn once, whatever the number of
// outputs; each mirror costs one scaling of the picture per frame it takes. Scaling tables
// that find no memory end the saver with one line and code 1 (mirror_scaler.h).
#include "platform/wayland/wayland_state.h"


#include "platform/wayland/mirror_scaler.h"

namespace platform::wayland {

namespace {

constexpr std::size_t maximumMirrorBuffers = 2;

ShmBuffer* freeMirror(OutputRecord& record, int width, int height) {
    auto& mirrors = record.mirrors;
    // Buffers of a size before a change are never shown again.
    std::erase_if(mirrors, [&](ShmBuffer* buffer) {
        if (buffer->width == width && buffer->height == height) return false;
        destroyShmBuffer(buffer);
        return true;
    });
    for (ShmBuffer* buffer : mirrors)
        if (!buffer->busy) return buffer;
    if (mirrors.size() >= maximumMirrorBuffers) return nullptr;
    ShmBuffer* buffer = createShmBuffer(width, height);
    if (buffer != nullptr) mirrors.push_back(buffer);
    return buffer;
}

}  // namespace

void presentMirror(OutputRecord& record, const ShmBuffer& shown) {
    const int width = record.pixelWidth(), height = record.pixelHeight();
    ShmBuffer* target = freeMirror(record, width, height);
    if (target == nullptr) return;  // every one still shown, or no memory: the next frame
    fitMirrorScaler(record.scaler, shown.width, shown.height, width, height);  // no memory: the saver ends
    record.scaler.scale(shown.pixels, shown.width, target->pixels, target->width);
    attachBuffer(record, *target, PixelRect{0, 0, width, height}, true);
    record.framePresented = true;
    record.owesWholePicture = false;
}

void destroyMirrors(OutputRecord& record) {
    for (auto it = record.mirrors.rbegin(); it != record.mirrors.rend(); ++it) destroyShmBuffer(*it);
    record.mirrors.clear();
}

}  // namespace platform::wayland
