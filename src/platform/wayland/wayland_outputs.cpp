// wayland_outputs.cpp — one record per output: its wl_output, the size its surface is
// given, and the black picture of every output but the show's. Records come and go with
// the registry's globals; the show's output going away ends the run. The surfaces
// themselves and their roles are wayland_covers.cpp's.
#include "platform/wayland/wayland_state.h"

#include <algorithm>

namespace platform::wayland {

namespace {

constexpr std::uint32_t outputVersion = 4;         // 4 names the output
constexpr std::uint32_t minimumOutputVersion = 2;  // 2 brings its scale and `done`

OutputRecord& recordOf(void* data) { return *static_cast<OutputRecord*>(data); }

// The picture an output shows follows its size in pixels: a new black picture, or, on
// the show's output, a new frame size for the core (black until a frame of that size).
void followSize(OutputRecord& record) {
    if (!record.configured || record.width <= 0 || record.height <= 0) return;
    const int pixelWidth = record.width * record.scale, pixelHeight = record.height * record.scale;
    const bool sizeChanged = record.black == nullptr || record.black->width != pixelWidth ||
                             record.black->height != pixelHeight;
    if (record.show && sizeChanged) showOutputResized(pixelWidth, pixelHeight);
    if (!sizeChanged) {
        if (!record.show || !record.framePresented) attachBuffer(record, *record.black, PixelRect{});
        else wl_surface_commit(record.surface);  // the configure's answer takes effect
        return;
    }
    ShmBuffer* black = createShmBuffer(pixelWidth, pixelHeight);
    if (black == nullptr) {
        wl_surface_commit(record.surface);
        return;  // no memory for it: the output keeps what it shows
    }
    attachBuffer(record, *black, PixelRect{0, 0, pixelWidth, pixelHeight});
    destroyShmBuffer(record.black);  // never written again, so it may go while still held
    record.black = black;
    record.framePresented = false;
}

void onOutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      const char*, const char*, std::int32_t) {}

void onOutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    recordOf(data).modeWidth = width;
    recordOf(data).modeHeight = height;
}

void onOutputDone(void* data, wl_output*) {
    OutputRecord& record = recordOf(data);
    record.described = true;
    if (saverDisplay.started && record.surface == nullptr) {
        coverOutput(record);  // an output added while running: black
        return;
    }
    followSize(record);  // a new scale comes without a configure when the layout stays
}

void onOutputScale(void* data, wl_output*, std::int32_t factor) { recordOf(data).scale = std::clamp(factor, 1, 16); }

void onOutputName(void* data, wl_output*, const char* name) { recordOf(data).name = name ? name : ""; }

void onOutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onOutputGeometry, onOutputMode, onOutputDone,
                                           onOutputScale,    onOutputName, onOutputDescription};

}  // namespace

void addOutput(std::uint32_t globalName, std::uint32_t version) {
    if (version < minimumOutputVersion) return;
    auto record = std::make_unique<OutputRecord>();
    record->globalName = globalName;
    record->output = static_cast<wl_output*>(
        wl_registry_bind(saverDisplay.registry, globalName, &wl_output_interface, std::min(version, outputVersion)));
    wl_output_add_listener(record->output, &outputListener, record.get());
    saverDisplay.outputs.push_back(std::move(record));
}

void removeOutput(std::uint32_t globalName) {
    auto& outputs = saverDisplay.outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [&](const auto& record) { return record->globalName == globalName; });
    if (found == outputs.end()) return;
    if ((*found)->show) {
        endRun();  // the show has nowhere to run; its surface goes with the rest at the end
        return;
    }
    destroyOutput(**found);
    outputs.erase(found);
}

void surfaceConfigured(OutputRecord& record, int width, int height) {
    record.width = std::clamp(width, 0, 16384);
    record.height = std::clamp(height, 0, 16384);
    record.configured = true;
    followSize(record);
}

void destroyOutput(OutputRecord& record) {
    uncoverOutput(record);
    if (wl_output_get_version(record.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(record.output);
    else
        wl_output_destroy(record.output);
    record.output = nullptr;
}

}  // namespace platform::wayland
