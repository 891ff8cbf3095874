// xhack_display.cpp — the display connections, the adopted window and its visual, the X
// error handlers, and whether a REPEAT may start the program again.
// Our headers first: X.h defines None, Bool and Status as macros.
#include "platform/xhack/xhack_backend.h"

#include "platform/common/decision_log.h"
#include "platform/common/posix/power_bus.h"
#include "platform/xhack/xhack_state.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <bit>
#include <cstdio>

namespace platform::xhack {

HackDisplay hackDisplay;

namespace {

// What the error handler noticed while start-up asked the server about the target.
std::atomic<int> probeErrors{0};
std::atomic<bool> probing{false};


// Errors about our window (destroyed under us) end the run cleanly; so do the errors that
// follow about the same dead drawable. A failed shared-memory attach (a server on another
// machine) falls back to XPutImage. Anything else is reported once, on one line.
int onXError(Display*, XErrorEvent* error) {
    const Window ours = hackDisplay.target;
    if (probing.load()) {
        probeErrors.fetch_add(1);
        return 0;
    }
    const bool aboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable ||
                             error->error_code == BadMatch;
    if ((aboutWindow && error->resourceid == ours) || hackDisplay.lost.load()) {
        if (!hackDisplay.lost.load()) windowLost();
        return 0;
    }
    if (hackDisplay.shmMajorOpcode != 0 && error->request_code == hackDisplay.shmMajorOpcode) {
        hackDisplay.shmOffered = false;
        return 0;
    }
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        std::fprintf(stderr, "glimmerset: X error %d (request %d.%d)\n", error->error_code,
                     error->request_code, error->minor_code);
    return 0;
}

// The connection is gone (the server or the daemon went away): nothing can be shown any
// more and nothing is left to tear down, so the run simply ends.
int onXIOError(Display*) { _exit(0); }


bool channelIsEightBits(unsigned long mask, int& shift) {
    if (mask == 0) return false;
    shift = std::countr_zero(mask);
    return (mask >> shift) == 0xFF;
}

// The window's visual as a pixel layout, or a reason why it cannot be drawn.
bool describeVisual(Display* display, const XWindowAttributes& attributes, std::string& error) {
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (info == nullptr || count == 0) {
        error = "cannot read the window's visual";
        return false;
    }
    const XVisualInfo v = info[0];
    XFree(info);
    const int depth = attributes.depth;
    static const char* const classNames[] = {"StaticGray", "GrayScale", "StaticColor",
                                             "PseudoColor", "TrueColor", "DirectColor"};
    const char* className = v.c_class >= 0 && v.c_class < 6 ? classNames[v.c_class] : "unknown";
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "the window's visual is %d-bit %s; Glimmerset draws only in 24- or 32-bit TrueColor",
                  depth, className);
    PixelLayout layout;
    if (v.c_class != TrueColor || (depth != 24 && depth != 32) ||
        !channelIsEightBits(v.red_mask, layout.redShift) || !channelIsEightBits(v.green_mask, layout.greenShift) ||
        !channelIsEightBits(v.blue_mask, layout.blueShift)) {
        error = reason;
        return false;
    }
    // The image must hold one 32-bit word per pixel.
    int formats = 0;
    XPixmapFormatValues* list = XListPixmapFormats(display, &formats);
    int bitsPerPixel = 0;
    for (int i = 0; i < formats; ++i)
        if (list[i].depth == depth) bitsPerPixel = list[i].bits_per_pixel;
    if (list != nullptr) XFree(list);
    if (bitsPerPixel != 32) {
        error = reason;
        return false;
    }
    const std::uint32_t colourBits = static_cast<std::uint32_t>(v.red_mask | v.green_mask | v.blue_mask);
    layout.opaqueBits = depth == 32 ? ~colourBits : 0;
    const bool littleEndianHost = std::endian::native == std::endian::little;
    layout.swapBytes = (ImageByteOrder(display) == LSBFirst) != littleEndianHost;
    layout.plain = layout.redShift == 16 && layout.greenShift == 8 && layout.blueShift == 0 && !layout.swapBytes;
    hackDisplay.layout = layout;
    hackDisplay.visual = attributes.visual;
    hackDisplay.depth = depth;
    return true;
}

std::string windowName(bool root, unsigned long id) {
    if (root) return "the root window";
    char text[48];
    std::snprintf(text, sizeof text, "window 0x%lx", id);
    return text;
}

}  // namespace

namespace {

// A busy X server now and then resets a new connection before it answers: a named display
// gets a few more tries before it counts as unreachable.
Display* openDisplayPatiently(const char* name) {
    constexpr int attempts = 5;
    constexpr useconds_t retryDelayUs = 100000;
    Display* display = XOpenDisplay(nullptr);
    for (int attempt = 1; display == nullptr && attempt < attempts && name != nullptr && *name != 0; ++attempt) {
        usleep(retryDelayUs);
        display = XOpenDisplay(nullptr);
    }
    return display;
}

}  // namespace

bool openTarget(bool root, unsigned long id, std::string& error) {
    if (!attachLoop(error)) return false;
    common::watchPowerInLoop(hackLoop);  // on battery the show runs lighter (power_plan.h)
    XInitThreads();  // the worker presents while the loop reads events
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    const char* name = XDisplayName(nullptr);
    hackDisplay.events = openDisplayPatiently(name);
    hackDisplay.drawing = hackDisplay.events ? openDisplayPatiently(name) : nullptr;
    if (hackDisplay.events == nullptr || hackDisplay.drawing == nullptr) {
        const bool unnamed = name == nullptr || *name == '\0';
        error = unnamed ? std::string("cannot open an X display: DISPLAY is not set (the hack draws into an X "
                                      "window; --wayland-saver is the saver of a Wayland session)")
                        : std::string("cannot open the X display '") + name + "'";
        return false;
    }
    Display* display = hackDisplay.events;
    const Window window = root ? DefaultRootWindow(display) : static_cast<Window>(id);

    // Events first, size second: a resize between the two is then never missed.
    probing = true;
    probeErrors = 0;
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    probing = false;
    if (!found || probeErrors.load() != 0) {
        error = windowName(root, id) + " is not a window on display '" + (name ? name : "") + "'";
        return false;
    }
    if (!describeVisual(display, attributes, error)) return false;

    // The drawing connection sees the same visual through its own screen records.
    XWindowAttributes drawingView{};
    probing = true;
    const Status again = XGetWindowAttributes(hackDisplay.drawing, window, &drawingView);
    XSync(hackDisplay.drawing, False);
    probing = false;
    if (!again || probeErrors.load() != 0) {
        error = windowName(root, id) + " went away during start-up";
        return false;
    }
    hackDisplay.visual = drawingView.visual;
    hackDisplay.target = window;
    hackDisplay.gc = XCreateGC(hackDisplay.drawing, window, 0, nullptr);
    int event = 0, errorBase = 0;
    hackDisplay.shmOffered = XShmQueryExtension(hackDisplay.drawing) &&
                             XQueryExtension(hackDisplay.drawing, "MIT-SHM", &hackDisplay.shmMajorOpcode, &event, &errorBase);
    hackDisplay.width = std::max(attributes.width, minimumSide);
    hackDisplay.height = std::max(attributes.height, minimumSide);
    common::logDecision("X11 hack: " + windowName(root, id) + ", " + std::to_string(hackDisplay.width) + "x" +
                        std::to_string(hackDisplay.height) + ", depth " + std::to_string(hackDisplay.depth) +
                        (hackDisplay.shmOffered ? ", MIT-SHM offered" : ", no MIT-SHM"));
    return true;
}

bool restartRequested() { return hackLoop.restartAllowed(); }

}  // namespace platform::xhack
