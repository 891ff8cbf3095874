// wayland_display.cpp — the connection: the registry and its globals, the start-up that
// chooses the show's output, the bounded wait on the buffer queue, and letting go of it all.
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/common/decision_log.h"
#include "platform/common/posix/power_bus.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::wayland {

SaverDisplay saverDisplay;

namespace {

using Clock = std::chrono::steady_clock;

// Versions the saver speaks: set_buffer_scale is wl_compositor 3, damage_buffer 4; the
// output's name is wl_output 4; the layer shell's own destroy is version 3.
constexpr std::uint32_t compositorVersion = 4, minimumCompositorVersion = 3;
constexpr std::uint32_t layerShellVersion = 4;
constexpr int configureTimeoutMs = 5000;

// The window manager pings to learn whether a client still answers; one that does not is
// offered to be killed.
void onWmBasePing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener wmBaseListener = {onWmBasePing};

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t version) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

void onRegistryGlobal(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    SaverDisplay& d = saverDisplay;
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && d.compositor == nullptr) {
        if (version < minimumCompositorVersion) return;
        d.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, std::min(version, compositorVersion));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && d.shm == nullptr) {
        d.shm = bind<wl_shm>(registry, name, &wl_shm_interface, 1);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && d.layerShell == nullptr) {
        d.layerShellVersion = std::min(version, layerShellVersion);
        d.layerShell = bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, d.layerShellVersion);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0 && d.wmBase == nullptr) {
        d.wmBase = bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(d.wmBase, &wmBaseListener, nullptr);
    } else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0 && d.activation == nullptr) {
        d.activation = bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, 1);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && d.xdgOutputManager == nullptr &&
               version >= 2) {
        // Version 2 names the outputs; 3 needs no wl_output.done of its own.
        d.xdgOutputManager = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface,
                                                          std::min<std::uint32_t>(version, 3));
        nameOutputs();
    } else if (std::strcmp(interface, "zwlr_input_inhibit_manager_v1") == 0) {
        d.inputInhibitOffered = true;  // a locker may hold the seat (wayland_lock.cpp); never bound
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        bindSeat(name, version);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(name, version);
    }
}

void onRegistryGlobalRemove(void*, wl_registry*, std::uint32_t name) {
    if (name == saverDisplay.seatName) releaseSeat();
    removeOutput(name);
}

const wl_registry_listener registryListener = {onRegistryGlobal, onRegistryGlobalRemove};

void onSyncDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener syncListener = {onSyncDone};

std::string joinError(const char* what) {
    return std::string(what) + " (" + std::strerror(wl_display_get_error(saverDisplay.display)) + ")";
}

}  // namespace

void endRun(const char* why) {
    if (saverDisplay.ended.exchange(true)) return;
    common::logDecision(std::string("the Wayland saver ends: ") + why);
    releaseFrameWaits();
    saverLoop.requestEnd();
}

bool prepareRead(wl_event_queue* queue, const std::function<bool()>& dispatch) {
    wl_display* display = saverDisplay.display;
    while ((queue != nullptr ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0)
        if (!dispatch()) return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    return true;
}

namespace {

// Reads and dispatches `queue` (the default one when null) until `done` says so; false after
// `timeoutMs` or on a lost connection (which ends the run).
bool dispatchQueueUntil(wl_event_queue* queue, const std::function<bool()>& done, int timeoutMs) {
    wl_display* display = saverDisplay.display;
    const auto dispatch = [&] {
        return (queue != nullptr ? wl_display_dispatch_queue_pending(display, queue)
                                 : wl_display_dispatch_pending(display)) >= 0;
    };
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!dispatch()) break;
        if (done()) return true;
        if (!prepareRead(queue, dispatch)) break;
        if (done()) {
            wl_display_cancel_read(display);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) {
            wl_display_cancel_read(display);
            if (left <= 0) return false;
            continue;
        }
        // Events of another queue read here wait there for their own dispatch.
        if (wl_display_read_events(display) < 0) break;
    }
    endRun("the connection to the compositor was lost");
    return false;
}

}  // namespace

bool waitOnBufferQueue(const std::function<bool()>& done, int timeoutMs) {
    return dispatchQueueUntil(saverDisplay.bufferQueue, done, timeoutMs);
}

bool waitOnDefaultQueue(const std::function<bool()>& done, int timeoutMs) {
    return dispatchQueueUntil(nullptr, done, timeoutMs);
}

bool syncBufferQueue(const std::function<bool()>& done, int timeoutMs) {
    bool synced = false;
    wl_callback* callback = wl_display_sync(saverDisplay.bufferWrapper);
    wl_callback_add_listener(callback, &syncListener, &synced);
    waitOnBufferQueue([&] { return synced || done(); }, timeoutMs);
    wl_callback_destroy(callback);  // a done still on its way is dropped with it
    return done();
}

bool openSaver(const std::string& outputName, std::string& error) {
    SaverDisplay& d = saverDisplay;
    if (!attachLoop(error)) return false;
    watchLockScreens();
    common::watchPowerInLoop(saverLoop);  // on battery the show runs lighter (power_plan.h)
    // A token from whoever started us lets the show's window take the keyboard; it is ours
    // alone, not the programs a REPEAT or the show starts.
    if (const char* token = std::getenv("XDG_ACTIVATION_TOKEN")) d.activationToken = token;
    unsetenv("XDG_ACTIVATION_TOKEN");
    // libwayland takes WAYLAND_SOCKET over WAYLAND_DISPLAY, and clears it.
    d.handedOver = std::getenv("WAYLAND_SOCKET") != nullptr;
    d.display = wl_display_connect(nullptr);
    if (d.display == nullptr && d.handedOver) {
        error = "the Wayland connection handed over in WAYLAND_SOCKET cannot be used";
        return false;
    }
    if (d.display == nullptr) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = std::string("cannot connect to the Wayland display '") + (name ? name : "wayland-0") +
                "' (the Wayland saver runs inside a Wayland session)";
        return false;
    }
    d.bufferQueue = wl_display_create_queue(d.display);
    d.bufferWrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(d.display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(d.bufferWrapper), d.bufferQueue);
    d.registry = wl_display_get_registry(d.display);
    wl_registry_add_listener(d.registry, &registryListener, nullptr);
    // The first round trip brings the globals, the second what the bound ones say first
    // (outputs: their modes, scales and names; the seat: what it can do).
    if (wl_display_roundtrip(d.display) < 0 || wl_display_roundtrip(d.display) < 0) {
        error = joinError("the Wayland connection failed during start-up");
        return false;
    }
    if (d.layerShell == nullptr && d.wmBase == nullptr) {
        error = "this Wayland compositor offers neither a layer shell (zwlr_layer_shell_v1) nor xdg-shell "
                "(xdg_wm_base), one of which the saver needs to cover the screen";
        return false;
    }
    if (d.compositor == nullptr || d.shm == nullptr) {
        error = "this Wayland compositor offers no wl_compositor (version 3 or later) or no wl_shm";
        return false;
    }
    std::vector<OutputSize> sizes;
    std::vector<OutputRecord*> described;
    for (const auto& record : d.outputs) {
        if (!record->described) continue;
        sizes.push_back(OutputSize{record->name, record->modeWidth, record->modeHeight});
        described.push_back(record.get());
    }
    if (sizes.empty()) {
        error = "the Wayland compositor shows no output";
        return false;
    }
    const int chosen = chooseShowOutput(sizes, outputName);
    if (chosen < 0) {
        error = "no output is named '" + outputName + "' (outputs: " + outputNames(sizes) + ")";
        return false;
    }
    // Every output is lit, the show drawn for the largest; one named is lit alone.
    d.wantedOutput = outputName;
    d.showOutput = described[static_cast<std::size_t>(chosen)];
    for (OutputRecord* record : described) record->show = outputName.empty() || record == d.showOutput;
    d.started = true;
    if (d.handedOver) common::logDecision("connection: handed over in WAYLAND_SOCKET");
    // A screen locker's own compositor has no seat: then no input comes, and only the
    // connection or an end signal ends the run.
    if (d.seat == nullptr) common::logDecision("no seat: only the connection or an end signal ends the run");
    common::logDecision(d.layerShell != nullptr ? "surfaces: the layer shell's overlay layer"
                                                : "surfaces: full-screen xdg toplevels (no layer shell)");
    beginStartHold();
    for (OutputRecord* record : described) {
        logOutput("output", *record);
        coverOutput(*record);
    }
    activateShowWindow();
    const bool configured = dispatchQueueUntil(nullptr, [&] { return d.showOutput == nullptr || d.showOutput->configured || d.ended.load(); },
                                          configureTimeoutMs);
    if (d.showOutput == nullptr || !d.showOutput->configured) {
        error = configured || d.ended.load() ? "the compositor took the saver's surface away during start-up"
                                             : "the compositor did not place the saver's surface within 5 seconds";
        if (wl_display_get_error(d.display) != 0) error = joinError("the Wayland connection failed during start-up");
        return false;
    }
    holdStartForLocker();
    return true;
}

// A REPEAT runs the program again in place; a connection handed over would not survive
// that (and the new run would look for a display of its own, not the locker's), so there
// the run ends instead and whoever handed it over starts the saver again.
bool restartRequested() {
    if (!saverLoop.restartAllowed()) return false;
    if (!saverDisplay.handedOver) return true;
    common::logDecision("a REPEAT ends the run: the connection was handed over, its owner starts the saver again");
    return false;
}

void closeSaver() {
    SaverDisplay& d = saverDisplay;
    unwatchLockScreens();
    common::unwatchPowerInLoop();
    if (d.display == nullptr) return;
    releaseFrameSurfaces();
    d.showOutput = nullptr;
    while (!d.outputs.empty()) {
        destroyOutput(*d.outputs.back());
        d.outputs.pop_back();
    }
    releaseSeat();
    if (d.layerShell != nullptr) {
        if (d.layerShellVersion >= 3)
            zwlr_layer_shell_v1_destroy(d.layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(d.layerShell));
    }
    if (d.xdgOutputManager != nullptr) zxdg_output_manager_v1_destroy(d.xdgOutputManager);
    if (d.activation != nullptr) xdg_activation_v1_destroy(d.activation);
    if (d.wmBase != nullptr) xdg_wm_base_destroy(d.wmBase);
    if (d.shm != nullptr) wl_shm_destroy(d.shm);
    if (d.compositor != nullptr) wl_compositor_destroy(d.compositor);
    wl_registry_destroy(d.registry);
    wl_display_flush(d.display);  // the surfaces go now, not when the socket closes
    wl_proxy_wrapper_destroy(d.bufferWrapper);
    wl_event_queue_destroy(d.bufferQueue);
    wl_display_disconnect(d.display);
    d.layerShell = nullptr;
    d.xdgOutputManager = nullptr;
    d.activation = nullptr;
    d.wmBase = nullptr;
    d.shm = nullptr;
    d.compositor = nullptr;
    d.registry = nullptr;
    d.bufferWrapper = nullptr;
    d.bufferQueue = nullptr;
    d.display = nullptr;
}

}  // namespace platform::wayland
