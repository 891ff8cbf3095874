// idle_outputs.cpp — the names of the session's outputs, asked once at the start so that an
// --output the session does not have is refused at once, as the saver refuses it, and not
// at the first idle, minutes later in the journal. The names come from wl_output (version
// 4) or, where it gives none (GNOME's mutter), from xdg-output, as the saver takes them.
#include "idle/idle_sources.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/wayland/saver_rules.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace platform::wayland::idle {

namespace {

// Finds out whether the session has an output of a given name, in two roundtrips. The first brings
// the globals, and each output among them gets a record that its listeners fill in; the second
// brings the events of those outputs and of the xdg-output objects made in between. Whatever was
// bound is released before the answer is worked out, also when a roundtrip failed.
struct NamedOutput {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;
};

// The records sit behind unique_ptr because the listeners hold their raw addresses, which must
// stay put while the vector grows.
struct OutputQuery {
    wl_registry* registry = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<NamedOutput>> outputs;
};

// Empty, but needed: libwayland aborts the client when an event arrives whose listener entry is
// null.
void onGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                const char*, std::int32_t) {}
void onMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, std::int32_t) {}
// Overwrites whatever is there, so wl_output's name replaces an xdg-output name that came earlier;
// null is kept as empty.
void onName(void* data, wl_output*, const char* name) { static_cast<NamedOutput*>(data)->name = name ? name : ""; }
void onDescription(void*, wl_output*, const char*) {}
const wl_output_listener outputListener = {.geometry = onGeometry, .mode = onMode, .done = onDone,
                                           .scale = onScale, .name = onName, .description = onDescription};

void onXdgPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void onXdgDone(void*, zxdg_output_v1*) {}
void onXdgName(void* data, zxdg_output_v1*, const char* name) {
    auto& output = *static_cast<NamedOutput*>(data);
    if (output.name.empty() && name != nullptr) output.name = name;  // wl_output's own name wins
}
void onXdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener xdgOutputListener = {.logical_position = onXdgPosition, .logical_size = onXdgSize,
                                                   .done = onXdgDone, .name = onXdgName,
                                                   .description = onXdgDescription};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    auto& q = *static_cast<OutputQuery*>(data);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<NamedOutput>();
        // Binding above the offered version is a protocol error, and the listener has handlers up
        // to version 4: an offer of 3 binds 3 (no name event), an offer of 6 binds 4.
        output->output = static_cast<wl_output*>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
        wl_output_add_listener(output->output, &outputListener, output.get());
        q.outputs.push_back(std::move(output));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= 2) {
        // xdg-output sends names from version 2 on, so an older manager is left unbound.
        q.xdgOutputs = static_cast<zxdg_output_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
    }
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener registryListener = {.global = onGlobal, .global_remove = onGlobalRemove};

}  // namespace

bool findOutputNamed(wl_display* display, const std::string& wanted, std::string& error) {
    OutputQuery q;
    q.registry = wl_display_get_registry(display);
    wl_registry_add_listener(q.registry, &registryListener, &q);
    bool answered = wl_display_roundtrip(display) >= 0;  // the globals
    // Waits for the whole first roundtrip, since the manager may be announced after some of the
    // outputs.
    if (answered && q.xdgOutputs != nullptr)
        for (auto& output : q.outputs) {
            output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(q.xdgOutputs, output->output);
            zxdg_output_v1_add_listener(output->xdgOutput, &xdgOutputListener, output.get());
        }
    // One roundtrip is enough: the compositor handles requests in order, so its reply follows the
    // events that the binds caused. It is skipped when the first one failed.
    answered = answered && wl_display_roundtrip(display) >= 0;  // every output's events
    std::vector<OutputSize> names;
    for (auto& output : q.outputs) {
        // No sizes are gathered here, so each entry carries the same 1, 1 beside its name.
        names.push_back(OutputSize{output->name, 1, 1});
        if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
        // The release request exists from version 3 on; for an older output only the client's
        // proxy can be destroyed.
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) wl_output_release(output->output);
        else wl_output_destroy(output->output);
    }
    if (q.xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(q.xdgOutputs);
    // The registry's listener points at q on this stack, so it must go before the return; the
    // display stays open for the caller.
    wl_registry_destroy(q.registry);
    if (!answered) {
        error = "the Wayland compositor closed the connection while its outputs were asked for";
        return false;
    }
    // A negative index means no match; error is written only on the failing paths.
    if (chooseShowOutput(names, wanted) >= 0) return true;
    error = "no output is named '" + wanted + "' (outputs: " + outputNames(names) + ")";
    return false;
}

}  // namespace platform::wayland::idle
