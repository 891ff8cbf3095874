// sdl_outside_destroy.cpp — surviving a window destroyed by another X client.
//
// Tools like "xdotool windowclose" destroy the X window itself instead of asking it to
// close. Every later X request on it then fails, and Xlib's default answer to such an
// error is to end the process at once, mid-frame, with a non-zero code. We put our own
// error handler in front: errors about our window mark it as lost, and the loop turns the
// loss into an ordinary close from outside. Errors about anything else go to the handler
// that was there before. Xlib is the one SDL already loaded; we only look it up.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>

#include "platform/sdl/sdl_outside_destroy.h"

namespace platform::sdl {

namespace {

struct OutsideDestroyWatch {
    std::atomic<unsigned long> xWindow{0};  // our window's X id, 0 when not on X11
    std::atomic<bool> lost{false};          // an X request found our window gone
    XErrorHandler previous = nullptr;
    bool installed = false;
};
OutsideDestroyWatch watch;

int onXError(Display* display, XErrorEvent* error) {
    const unsigned long ours = watch.xWindow.load();
    // Once the window is lost, the tear-down of its renderer keeps meeting the dead drawable.
    if ((ours != 0 && error->resourceid == ours) || watch.lost.load()) {
        watch.lost = true;
        return 0;
    }
    return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

}  // namespace

void watchForOutsideDestroy(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watch.xWindow = info.info.x11.window;
    watch.lost = false;
    if (watch.installed) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    auto setHandler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
    if (setHandler != nullptr) {
        watch.previous = setHandler(onXError);
        watch.installed = true;
    }
    dlclose(xlib);  // SDL keeps the library loaded
}

bool windowDestroyedOutside() { return watch.lost.load(); }

void forgetOutsideDestroyWatch() {
    watch.xWindow = 0;
    watch.lost = false;
}

}  // namespace platform::sdl
