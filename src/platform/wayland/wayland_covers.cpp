// wayland_covers.cpp — the surface that covers each output, in one of two roles:
//  * a layer surface on the overlay layer, anchored to all four edges, over panels too,
//    with the keyboard to itself (sway, KDE Plasma and the other compositors with the
//    layer shell);
//  * where there is no layer shell (GNOME), a full-screen xdg toplevel on that output,
//    app id "glimmerset". Only one window can have the keyboard there: the show's asks for
//    it with the activation token the saver was started with, if any; a key reaches
//    whichever of ours has the focus, and every one of them ends the run alike.
// A layer surface the compositor closes (its output is going away, its global goes next)
// leaves the show on the others; a toplevel's close is the user's wish that the saver go.
#include "platform/wayland/wayland_state.h"

#include <algorithm>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

namespace {

constexpr char appId[] = "glimmerset";

OutputRecord& recordOf(void* data) { return *static_cast<OutputRecord*>(data); }

// --- layer surfaces --------------------------------------------------------------------

void onLayerSurfaceConfigure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    surfaceConfigured(recordOf(data), static_cast<int>(std::min<std::uint32_t>(width, 16384)),
                      static_cast<int>(std::min<std::uint32_t>(height, 16384)));
}

void onLayerSurfaceClosed(void* data, zwlr_layer_surface_v1*) {
    uncoverOutput(recordOf(data));
    litOutputsChanged();
}

const zwlr_layer_surface_v1_listener layerSurfaceListener = {onLayerSurfaceConfigure, onLayerSurfaceClosed};

void coverWithLayerSurface(OutputRecord& record) {
    record.layerSurface = zwlr_layer_shell_v1_get_layer_surface(saverDisplay.layerShell, record.surface, record.output,
                                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, appId);
    zwlr_layer_surface_v1_add_listener(record.layerSurface, &layerSurfaceListener, &record);
    zwlr_layer_surface_v1_set_size(record.layerSurface, 0, 0);
    zwlr_layer_surface_v1_set_anchor(record.layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(record.layerSurface, -1);  // over panels too
    zwlr_layer_surface_v1_set_keyboard_interactivity(record.layerSurface,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
}

// --- full-screen toplevels -------------------------------------------------------------

// The toplevel's size comes first and takes effect with its surface's configure. A size of
// 0 leaves it to us: the output's own, in surface-local units.
void onToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
    OutputRecord& record = recordOf(data);
    record.toplevelWidth = width > 0 ? width : record.modeWidth / record.scale;
    record.toplevelHeight = height > 0 ? height : record.modeHeight / record.scale;
}

// A close asked for by the compositor or the user (a window menu, a shortcut) is the
// user's wish that the saver go, on any of its windows.
void onToplevelClose(void*, xdg_toplevel*) { endRun("the compositor closed the show's window"); }

void onToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void onToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener toplevelListener = {onToplevelConfigure, onToplevelClose, onToplevelBounds,
                                                onToplevelCapabilities};

void onXdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
    OutputRecord& record = recordOf(data);
    xdg_surface_ack_configure(surface, serial);
    surfaceConfigured(record, record.toplevelWidth, record.toplevelHeight);
}

const xdg_surface_listener xdgSurfaceListener = {onXdgSurfaceConfigure};

void coverWithToplevel(OutputRecord& record) {
    record.xdgSurface = xdg_wm_base_get_xdg_surface(saverDisplay.wmBase, record.surface);
    xdg_surface_add_listener(record.xdgSurface, &xdgSurfaceListener, &record);
    record.toplevel = xdg_surface_get_toplevel(record.xdgSurface);
    xdg_toplevel_add_listener(record.toplevel, &toplevelListener, &record);
    xdg_toplevel_set_app_id(record.toplevel, appId);
    xdg_toplevel_set_title(record.toplevel, "Glimmerset");
    xdg_toplevel_set_fullscreen(record.toplevel, record.output);
}

}  // namespace

void coverOutput(OutputRecord& record) {
    record.surface = wl_compositor_create_surface(saverDisplay.compositor);
    if (saverDisplay.layerShell != nullptr)
        coverWithLayerSurface(record);
    else
        coverWithToplevel(record);
    wl_surface_commit(record.surface);  // no buffer: the compositor answers with a configure
}

void uncoverOutput(OutputRecord& record) {
    dropFrameCallback(record);
    destroyMirrors(record);
    destroyShmBuffer(record.black);
    record.black = nullptr;
    destroyShmBuffer(record.clear);
    record.clear = nullptr;
    if (record.layerSurface != nullptr) zwlr_layer_surface_v1_destroy(record.layerSurface);
    record.layerSurface = nullptr;
    if (record.toplevel != nullptr) xdg_toplevel_destroy(record.toplevel);
    record.toplevel = nullptr;
    if (record.xdgSurface != nullptr) xdg_surface_destroy(record.xdgSurface);
    record.xdgSurface = nullptr;
    if (record.surface != nullptr) wl_surface_destroy(record.surface);
    record.surface = nullptr;
    record.configured = false;
    record.framePresented = false;
    record.owesWholePicture = true;
}

void activateShowWindow() {
    SaverDisplay& d = saverDisplay;
    if (d.layerShell != nullptr || d.activation == nullptr || d.activationToken.empty() || d.showOutput == nullptr ||
        d.showOutput->surface == nullptr)
        return;
    xdg_activation_v1_activate(d.activation, d.activationToken.c_str(), d.showOutput->surface);
    d.activationToken.clear();  // a token is good for one activation
}

}  // namespace platform::wayland
