// wayland_state.h — the records the Wayland saver's files share: the connection and its
// globals, one record per output, the present buffers and the loop.
#pragma once

#include "platform/common/posix/poll_loop.h"
#include "platform/platform.h"

#include <wayland-client.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/picture_scale.h"
#include "platform/wayland/saver_rules.h"

struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_activation_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace platform::wayland {

// One wl_shm buffer with memory and pool of its own: 32-bit XRGB, which is the frame's
// 0xAARRGGBB word on a little-endian machine, top-down, no row padding.
struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;   // attached, and not released by the compositor since
    PixelRect stale;     // where it lags the picture presented last (present copies only)
};

// One output and the surface on it.
struct OutputRecord {
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    std::string name;                   // wl_output version 4, else the xdg output's; empty without
    zxdg_output_v1* xdgOutput = nullptr;  // where wl_output gives no name (GNOME's mutter)
    int scale = 1;
    int modeWidth = 0, modeHeight = 0;  // the current mode, pixels
    bool described = false;             // its first `done` has come
    bool show = false;                  // lit: shows the show; else black
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layerSurface = nullptr;  // with the layer shell
    xdg_surface* xdgSurface = nullptr;              // else a full-screen toplevel
    xdg_toplevel* toplevel = nullptr;
    int toplevelWidth = 0, toplevelHeight = 0;      // the toplevel's size, until its surface's configure
    int width = 0, height = 0;          // as configured, surface-local
    bool configured = false;
    // Its picture's size: the configured size at the output's scale.
    int pixelWidth() const { return width * scale; }
    int pixelHeight() const { return height * scale; }
    bool hasPixels(int w, int h) const { return pixelWidth() == w && pixelHeight() == h; }
    ShmBuffer* black = nullptr;         // a black output's picture, and a lit one's before its first frame
    ShmBuffer* clear = nullptr;         // shown instead while the start is held for a locker
    bool framePresented = false;        // a lit output: a frame has replaced the black
    bool owesWholePicture = true;       // its next frame is damaged whole (new, or it missed one)
    wl_callback* frameCallback = nullptr;  // asked for with the show's last commit here, not come yet
    // A lit output of another size than the show's picture shows it scaled, from buffers
    // of its own.
    std::vector<ShmBuffer*> mirrors;
    common::PictureScaler scaler;
};

// The connection and its globals. Used on the user-interface thread only, except the
// atomics.
struct SaverDisplay {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    std::uint32_t layerShellVersion = 0;
    xdg_wm_base* wmBase = nullptr;             // full-screen toplevels where there is no layer shell
    xdg_activation_v1* activation = nullptr;   // gives the show's window the keyboard
    zxdg_output_manager_v1* xdgOutputManager = nullptr;  // outputs' names where wl_output has none
    std::string activationToken;               // XDG_ACTIVATION_TOKEN, taken at start-up
    // The connection came ready-made in WAYLAND_SOCKET (a screen locker runs the saver so, as
    // its background, under a compositor of its own): it dies with this process.
    bool handedOver = false;
    wl_seat* seat = nullptr;
    std::uint32_t seatName = 0;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    // Buffer releases and the presents' syncs arrive on a queue of their own, so that a
    // present waiting for them never runs an input or output handler in the middle.
    wl_event_queue* bufferQueue = nullptr;
    wl_display* bufferWrapper = nullptr;  // the display as seen from bufferQueue
    std::vector<std::unique_ptr<OutputRecord>> outputs;  // in the order announced
    // The lit output the show is drawn for, at its size: the one named, else the largest.
    OutputRecord* showOutput = nullptr;
    std::string wantedOutput;           // --output: only that one is lit, and only it keeps the run
    bool started = false;               // the outputs are covered: one announced from now on is covered at once
    PointerOrigin pointerOrigin;
    // A locker on a wlroots compositor (wayland_lock.cpp): its input inhibitor is offered,
    // the seat's focus on our surfaces, and whether the start still waits for its first enter.
    bool inputInhibitOffered = false;
    SeatFocus seatFocus;
    bool holdingStart = false;
    std::atomic<int> width{0}, height{0};  // the show's picture, pixels
    std::atomic<bool> ended{false};        // a reason to end the run has come
};
extern SaverDisplay saverDisplay;

// The savers' one loop, with the compositor's events (wayland_loop.cpp).
extern common::PollLoop saverLoop;
bool attachLoop(std::string& error);  // openSaver, on the loop's thread; false with a reason

constexpr WindowHandle saverWindow = 1;  // the one window: the show's surface

// --- display (wayland_display.cpp) ---------------------------------------------------
void logOutput(const char* what, const OutputRecord& record);  // --verbose: its name, size, scale, state
void endRun(const char* why);      // any reason (logged by --verbose): the loop closes the window at its next turn
// Prepares the one read of the connection for `queue` (the default one when null): what is
// queued there is dispatched with `dispatch` first, and the requests are sent. False when
// the connection is gone; else the read must be made or cancelled.
bool prepareRead(wl_event_queue* queue, const std::function<bool()>& dispatch);
// Reads and dispatches bufferQueue until `done` says so or `timeoutMs` passes; false on
// a timeout or a lost connection.
bool waitOnBufferQueue(const std::function<bool()>& done, int timeoutMs);
bool waitOnDefaultQueue(const std::function<bool()>& done, int timeoutMs);  // the same for the default queue
// The same, ending at the latest when the compositor has handled every request sent so
// far (a wl_display.sync on the buffer queue): true when `done` holds by then.
bool syncBufferQueue(const std::function<bool()>& done, int timeoutMs);

// --- outputs (wayland_outputs.cpp) ---------------------------------------------------
void addOutput(std::uint32_t globalName, std::uint32_t version);
void removeOutput(std::uint32_t globalName);  // the last lit one (or the one named) ends the run
void destroyOutput(OutputRecord& record);
// The xdg output manager came: every output asks it for its name.
void nameOutputs();
// The surface's size was configured (surface-local units): the output's picture follows.
void surfaceConfigured(OutputRecord& record, int width, int height);
// An output's surface went (closed by the compositor, or the output itself): the show
// goes on on the others, drawn for the largest; with none left lit, or without the one
// named, the run ends.
void litOutputsChanged();

// --- covers (wayland_covers.cpp) -----------------------------------------------------
// Gives the output its surface: a layer surface on the overlay layer where the compositor
// has the layer shell, else a full-screen xdg toplevel on that output.
void coverOutput(OutputRecord& record);
void uncoverOutput(OutputRecord& record);  // the surface and its role, not the output
// After the first covers: the show's window asks for the keyboard with the token the
// saver was started with, if any.
void activateShowWindow();

// --- buffers (wayland_buffers.cpp) ---------------------------------------------------
ShmBuffer* createShmBuffer(int width, int height, bool clear = false);  // black (or clear); null on failure
void destroyShmBuffer(ShmBuffer* buffer);           // the wl_buffer, then its memory
// Attaches at the output's scale, marks `damage` (buffer pixels) and commits; a frame of
// the show (`paced`) asks for the output's frame callback with it.
void attachBuffer(OutputRecord& record, ShmBuffer& buffer, const PixelRect& damage, bool paced = false);

// --- a locker's hold on the seat (wayland_lock.cpp) ------------------------------------
// Where a locker could hold the seat already, the surfaces show clear buffers from their
// making (beginStartHold, before the covers) until an enter comes, for lockHoldMs at most
// (holdStartForLocker, after the first configure); then they light, or the run ends
// lighting nothing.
void beginStartHold();
void holdStartForLocker();
void seatFocusEvent(FocusEvent event, wl_surface* surface);  // from the seat's listeners
// Each loop turn: a locker that took the seat since ends the run. The longest the loop may
// wait before asking again, -1: any.
int checkLockerHold();
// The output's clear buffer of that size, made at the first need; null on failure.
ShmBuffer* clearBufferOf(OutputRecord& record, int width, int height);

// --- the desktop's lock screen (wayland_lock_bus.cpp) -------------------------------
// GNOME's and KDE's lock coming up ends the run; no bus or no service is no error.
void watchLockScreens();    // in openSaver, once the loop is attached
void unwatchLockScreens();  // in closeSaver

// --- pacing (wayland_pacing.cpp) ---------------------------------------------------
void askForFrame(OutputRecord& record);        // before a commit of the show there
bool awaitsFrame(const OutputRecord& record);  // it has not shown the last frame yet
void dropFrameCallback(OutputRecord& record);  // its surface goes: no callback will come
void releaseFrameWaits();                      // the run ends: the worker waits no more

// --- mirrors (wayland_mirrors.cpp) -------------------------------------------------
// A lit output of another size gets `shown` (the show's picture as just handed over)
// scaled to its own pixels, in a buffer the compositor has released; none free, it
// waits for the next frame.
void presentMirror(OutputRecord& record, const ShmBuffer& shown);
void destroyMirrors(OutputRecord& record);

// --- input (wayland_input.cpp) -------------------------------------------------------
void bindSeat(std::uint32_t globalName, std::uint32_t version);
void releaseSeat();

// --- present (wayland_present.cpp) ---------------------------------------------------
// The show output's picture size changed (a new mode or scale): its surface follows.
void showOutputResized(int pixelWidth, int pixelHeight);
// The wl_buffers of every frame surface go; their memory stays, the parked worker's
// picture may point into it.
void releaseFrameSurfaces();

}  // namespace platform::wayland
