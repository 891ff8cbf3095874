// wayland_outputs.cpp — one record per output: its wl_output, the size its surface is
// given, and the black picture of every output but the show's. Records come and go with
// the registry's globals; the show's output going away ends the run. The surfaces
// themselves and their roles are wayland_covers.cpp's.
#include "platform/wayland/wayland_state.h"

#include <algorithm>

#include "platform/common/decision_log.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland {

namespace {

constexpr std::uint32_t outputVersion = 4;         // 4 names the output
constexpr std::uint32_t minimumOutputVersion = 2;  // 2 brings its scale and `done`

OutputRecord& recordOf(void* data) { return *static_cast<OutputRecord*>(data); }

bool covered(const OutputRecord& record) { return record.surface != nullptr && record.configured; }

// The show is drawn once, for the largest lit output (the one named, when one is); the
// choice moves only to a strictly larger one, or when the chosen one goes. The core is
// told of a new picture size.
void followLargestOutput() {
    SaverDisplay& d = saverDisplay;
    if (!d.wantedOutput.empty()) return;
    OutputRecord* best = d.showOutput != nullptr && covered(*d.showOutput) ? d.showOutput : nullptr;
    const auto pixels = [](const OutputRecord& r) { return static_cast<long long>(r.pixelWidth()) * r.pixelHeight(); };
    for (const auto& record : d.outputs)
        if (record->show && covered(*record) && (best == nullptr || pixels(*record) > pixels(*best)))
            best = record.get();
    if (best == nullptr || best == d.showOutput) return;
    d.showOutput = best;
    showOutputResized(best->pixelWidth(), best->pixelHeight());
}

// The picture an output shows follows its size in pixels: a new black picture, or, on
// the show's output, a new frame size for the core (black until a frame of that size).
void followSize(OutputRecord& record) {
    if (!record.configured || record.width <= 0 || record.height <= 0) return;
    const int width = record.pixelWidth(), height = record.pixelHeight();
    const bool sizeChanged = record.black == nullptr || record.black->width != width || record.black->height != height;
    if (sizeChanged && &record == saverDisplay.showOutput) showOutputResized(width, height);
    if (!sizeChanged) {
        if (!record.show || !record.framePresented) attachBuffer(record, *record.black, PixelRect{});
        else wl_surface_commit(record.surface);  // the configure's answer takes effect
        return;
    }
    ShmBuffer* black = createShmBuffer(width, height);
    if (black == nullptr) {
        wl_surface_commit(record.surface);
        return;  // no memory for it: the output keeps what it shows
    }
    attachBuffer(record, *black, PixelRect{0, 0, width, height});
    destroyShmBuffer(record.black);  // never written again, so it may go while still held
    record.black = black;
    record.framePresented = false;
    record.owesWholePicture = true;
    if (record.show) followLargestOutput();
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
        // An output added while running joins the show, unless one output was named.
        record.show = saverDisplay.wantedOutput.empty();
        logOutput("output added", record);
        coverOutput(record);
        return;
    }
    followSize(record);  // a new scale comes without a configure when the layout stays
}

void onOutputScale(void* data, wl_output*, std::int32_t factor) { recordOf(data).scale = std::clamp(factor, 1, 16); }

void onOutputName(void* data, wl_output*, const char* name) { recordOf(data).name = name ? name : ""; }

// The xdg output names an output that wl_output (before version 4) leaves nameless; its
// position and logical size are the layout's, which the saver does not need. A name from
// wl_output itself wins.
void onXdgOutputPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgOutputSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgOutputDone(void*, zxdg_output_v1*) {}
void onXdgOutputName(void* data, zxdg_output_v1*, const char* name) {
    OutputRecord& record = recordOf(data);
    if (record.name.empty() && name != nullptr) record.name = name;
}
void onXdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener = {onXdgOutputPosition, onXdgOutputSize, onXdgOutputDone,
                                                   onXdgOutputName, onXdgOutputDescription};

void askForName(OutputRecord& record) {
    SaverDisplay& d = saverDisplay;
    if (d.xdgOutputManager == nullptr || record.xdgOutput != nullptr) return;
    record.xdgOutput = zxdg_output_manager_v1_get_xdg_output(d.xdgOutputManager, record.output);
    zxdg_output_v1_add_listener(record.xdgOutput, &xdgOutputListener, &record);
}

void onOutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener outputListener = {onOutputGeometry, onOutputMode, onOutputDone,
                                           onOutputScale,    onOutputName, onOutputDescription};

}  // namespace

void logOutput(const char* what, const OutputRecord& record) {
    if (!common::decisionLogOn()) return;
    common::logDecision(std::string(what) + " " + (record.name.empty() ? std::string("(no name)") : record.name) + ": " +
                        std::to_string(record.modeWidth) + "x" + std::to_string(record.modeHeight) + " at scale " +
                        std::to_string(record.scale) + ", " + (record.show ? "lit" : "black"));
}

void addOutput(std::uint32_t globalName, std::uint32_t version) {
    if (version < minimumOutputVersion) return;
    auto record = std::make_unique<OutputRecord>();
    record->globalName = globalName;
    record->output = static_cast<wl_output*>(
        wl_registry_bind(saverDisplay.registry, globalName, &wl_output_interface, std::min(version, outputVersion)));
    wl_output_add_listener(record->output, &outputListener, record.get());
    askForName(*record);
    saverDisplay.outputs.push_back(std::move(record));
}

void removeOutput(std::uint32_t globalName) {
    auto& outputs = saverDisplay.outputs;
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [&](const auto& record) { return record->globalName == globalName; });
    if (found == outputs.end()) return;
    OutputRecord* record = found->get();
    if (record == saverDisplay.showOutput && !saverDisplay.wantedOutput.empty()) {
        endRun("the output --output named went away");  // its surface goes with the rest at the end
        return;
    }
    destroyOutput(*record);
    outputs.erase(found);
    litOutputsChanged();
}

void litOutputsChanged() {
    SaverDisplay& d = saverDisplay;
    const bool showOutputLeft = std::any_of(d.outputs.begin(), d.outputs.end(), [&](const auto& record) {
        return record.get() == d.showOutput && covered(*record);
    });
    if (!showOutputLeft) {
        if (!d.wantedOutput.empty()) {
            endRun("the output --output named is no longer shown");
            return;
        }
        d.showOutput = nullptr;
    }
    followLargestOutput();
    if (d.showOutput == nullptr) endRun("no output is left to show it on");
}

void surfaceConfigured(OutputRecord& record, int width, int height) {
    record.width = std::clamp(width, 0, 16384);
    record.height = std::clamp(height, 0, 16384);
    record.configured = true;
    followSize(record);
}

void nameOutputs() {
    for (const auto& record : saverDisplay.outputs) askForName(*record);
}

void destroyOutput(OutputRecord& record) {
    uncoverOutput(record);
    if (record.xdgOutput != nullptr) zxdg_output_v1_destroy(record.xdgOutput);
    record.xdgOutput = nullptr;
    if (wl_output_get_version(record.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(record.output);
    else
        wl_output_destroy(record.output);
    record.output = nullptr;
}

}  // namespace platform::wayland
