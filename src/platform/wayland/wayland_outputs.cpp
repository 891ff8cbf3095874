// wayland_outputs.cpp — one record per output: its wl_output, the layer surface that covers
// it, and the black picture of every output but the show's. Records come and go with
// the registry's globals; the show's output going away ends the run.
#include "platform/wayland/wayland_state.h"

#include <algorithm>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

constexpr std::uint32_t outputVersion = 4;         // 4 names the output
constexpr std::uint32_t minimumOutputVersion = 2;  // 2 brings its scale and `done`
constexpr char layerNamespace[] = "glimmerset";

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

void onLayerSurfaceConfigure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height) {
    OutputRecord& record = recordOf(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    record.width = static_cast<int>(std::min<std::uint32_t>(width, 16384));
    record.height = static_cast<int>(std::min<std::uint32_t>(height, 16384));
    record.configured = true;
    followSize(record);
}

// The compositor took the surface away. On the show's output that ends the run; on any
// other the output is on its way out (its global goes next) and only its surface goes.
void onLayerSurfaceClosed(void* data, zwlr_layer_surface_v1*) {
    OutputRecord& record = recordOf(data);
    if (record.show) {
        endRun();
        return;
    }
    destroyShmBuffer(record.black);
    record.black = nullptr;
    zwlr_layer_surface_v1_destroy(record.layerSurface);
    record.layerSurface = nullptr;
    wl_surface_destroy(record.surface);
    record.surface = nullptr;
    record.configured = false;
}

const zwlr_layer_surface_v1_listener layerSurfaceListener = {onLayerSurfaceConfigure, onLayerSurfaceClosed};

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

void coverOutput(OutputRecord& record) {
    SaverDisplay& d = saverDisplay;
    record.surface = wl_compositor_create_surface(d.compositor);
    record.layerSurface = zwlr_layer_shell_v1_get_layer_surface(d.layerShell, record.surface, record.output,
                                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, layerNamespace);
    zwlr_layer_surface_v1_add_listener(record.layerSurface, &layerSurfaceListener, &record);
    zwlr_layer_surface_v1_set_size(record.layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_anchor(record.layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(record.layerSurface, -1);  // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(record.layerSurface,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    wl_surface_commit(record.surface);  // no buffer: the compositor answers with a configure
}

void destroyOutput(OutputRecord& record) {
    destroyShmBuffer(record.black);
    record.black = nullptr;
    if (record.layerSurface != nullptr) zwlr_layer_surface_v1_destroy(record.layerSurface);
    record.layerSurface = nullptr;
    if (record.surface != nullptr) wl_surface_destroy(record.surface);
    record.surface = nullptr;
    if (wl_output_get_version(record.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(record.output);
    else
        wl_output_destroy(record.output);
    record.output = nullptr;
}

}  // namespace platform::wayland
