// sdl_state.cpp — SDL start-up, and the calls other threads hand to the user-interface
// thread (SDL video may only be used there).
#include "platform/sdl/sdl_state.h"

#include "platform/common/utf8.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_keys.h"

namespace platform::sdl {

DesktopWindow desktopWindow;
DesktopLoop desktopLoop;

namespace {

struct UiCall {
    std::function<std::intptr_t()> body;
    std::intptr_t result = 0;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

// Calls waiting for the user-interface thread. One SDL event wakes the loop; the loop then
// runs every queued call, so sent work goes ahead of input, as sent messages do.
struct CallQueue {
    std::mutex mutex;
    std::condition_variable finished;
    std::deque<std::shared_ptr<UiCall>> pending;
    int closing = 0;  // closes being handled (one may send another): refuse new calls
};
CallQueue callQueue;

// Not running yet and no longer wanted: the caller is released and the body never runs.
void abandonPendingLocked() {
    for (auto& call : callQueue.pending) call->abandoned = true;
    callQueue.pending.clear();
}

bool refusedLocked(bool needsWindow) {
    return desktopLoop.loopEnded.load() || callQueue.closing > 0 ||
           (needsWindow && desktopWindow.handle.load() == 0);
}

}  // namespace

bool onUiThread() {
    return desktopLoop.videoReady.load() && std::this_thread::get_id() == desktopLoop.uiThread;
}

namespace {

bool named(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value != nullptr && *value != 0;
}

bool displayNamed() { return named("DISPLAY") || named("WAYLAND_DISPLAY"); }

// What the viewer is told when no display could be opened, with SDL's own words if any.
std::string noDisplayReason(const char* sdlError) {
    std::string reason;
    if (named("DISPLAY"))
        reason = std::string("the display '") + SDL_getenv("DISPLAY") + "' could not be opened";
    else if (named("WAYLAND_DISPLAY"))
        reason = std::string("the Wayland display '") + SDL_getenv("WAYLAND_DISPLAY") + "' could not be opened";
    else
        reason = "no display is set (DISPLAY is empty)";
    if (sdlError != nullptr && *sdlError != 0) reason += std::string(": ") + sdlError;
    return reason;
}

// One try at SDL video. Without a display SDL falls back to drawing nowhere; a show nobody
// can see or close is no show, so that counts as no display unless someone asked for it by
// name.
bool startVideoOnce(std::string& reason) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        reason = noDisplayReason(SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver != nullptr ? driver : "";
    if ((driverName == "offscreen" || driverName == "dummy") && !named("SDL_VIDEODRIVER")) {
        SDL_Quit();
        reason = noDisplayReason(nullptr);
        return false;
    }
    return true;
}

}  // namespace

bool ensureVideo() {
    if (desktopLoop.videoReady.load()) return true;
    if (desktopLoop.videoFailed.load()) return false;
    // Pacing belongs to the show, never to the display's refresh.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The class (X11) and application id (Wayland) the desktop entry glimmerset.desktop
    // is matched by, so the window gets the entry's name and icon in docks and switchers.
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", desktopApplicationId);
    SDL_SetHint("SDL_VIDEO_WAYLAND_WMCLASS", desktopApplicationId);
    // An X display and no Wayland one: X11 straight away. SDL would otherwise try Wayland
    // first, and without XDG_RUNTIME_DIR its library prints an error line on every start.
    if (named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // No X display, and no XDG_RUNTIME_DIR to find a Wayland one in (unless its name is a
    // whole path): nothing can open, and Wayland's library would say so on a line of its
    // own beside ours.
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (!named("DISPLAY") && !named("XDG_RUNTIME_DIR") && !named("SDL_VIDEODRIVER") &&
        !(wayland != nullptr && wayland[0] == '/')) {
        desktopLoop.videoError = noDisplayReason(named("WAYLAND_DISPLAY") ? "XDG_RUNTIME_DIR is not set" : nullptr);
        desktopLoop.videoFailed = true;
        return false;
    }
    // A busy X server now and then resets a new connection before it answers; with a
    // display named, a few more tries tell that apart from no display at all.
    std::string reason;
    bool started = startVideoOnce(reason);
    for (int attempt = 1; !started && attempt < videoStartAttempts && displayNamed(); ++attempt) {
        SDL_Delay(videoRetryDelayMs);
        started = startVideoOnce(reason);
    }
    if (!started) {
        desktopLoop.videoError = reason;
        desktopLoop.videoFailed = true;
        return false;
    }
    desktopLoop.eventType = SDL_RegisterEvents(1);
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        desktopLoop.screenWidth = mode.w;
        desktopLoop.screenHeight = mode.h;
    }
    SDL_StopTextInput();  // keys arrive as key events only, no input method in between
    desktopLoop.uiThread = std::this_thread::get_id();
    desktopLoop.videoReady = true;
    return true;
}

bool displayFailed(std::string& reason) {
    if (!desktopLoop.videoFailed.load()) return false;
    reason = desktopLoop.videoError;
    return true;
}

bool pushUserEvent(int code, std::uintptr_t data1, std::uintptr_t data2) {
    if (!desktopLoop.videoReady.load() || desktopLoop.eventType == (std::uint32_t)-1) return false;
    SDL_Event event{};
    event.type = desktopLoop.eventType;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(data1);
    event.user.data2 = reinterpret_cast<void*>(data2);
    return SDL_PushEvent(&event) == 1;
}

bool isOurWindow(WindowHandle window) {
    return window != 0 && window == desktopWindow.handle.load();
}

std::intptr_t runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback,
                            bool needsWindow) {
    if (onUiThread()) return body();
    if (!desktopLoop.videoReady.load()) return fallback;
    auto call = std::make_shared<UiCall>();
    call->body = body;
    std::unique_lock lock(callQueue.mutex);
    if (refusedLocked(needsWindow)) return fallback;
    callQueue.pending.push_back(call);
    lock.unlock();
    if (!pushUserEvent(CallsPending, 0, 0)) {
        lock.lock();
        if (!call->started) {
            std::erase(callQueue.pending, call);
            return fallback;
        }
    } else {
        lock.lock();
    }
    // A call already running on the user-interface thread is always waited for: it cannot
    // be released half done, and its body may hold references to the caller's data.
    callQueue.finished.wait(lock, [&] { return call->done || call->abandoned; });
    return call->done ? call->result : fallback;
}

void runPendingCalls() {
    for (;;) {
        std::shared_ptr<UiCall> call;
        {
            std::lock_guard lock(callQueue.mutex);
            if (callQueue.pending.empty()) return;
            call = callQueue.pending.front();
            callQueue.pending.pop_front();
            call->started = true;
        }
        std::intptr_t result = call->body();
        {
            std::lock_guard lock(callQueue.mutex);
            call->result = result;
            call->done = true;
        }
        callQueue.finished.notify_all();
    }
}

void beginClose() {
    {
        std::lock_guard lock(callQueue.mutex);
        ++callQueue.closing;
        abandonPendingLocked();
    }
    callQueue.finished.notify_all();
}

void endClose() {
    std::lock_guard lock(callQueue.mutex);
    if (callQueue.closing > 0) --callQueue.closing;
}

void releaseAllWaiters() {
    {
        std::lock_guard lock(callQueue.mutex);
        abandonPendingLocked();
    }
    callQueue.finished.notify_all();
}

void resetCallQueue() {
    releaseAllWaiters();
    std::lock_guard lock(callQueue.mutex);
    callQueue.closing = 0;
}

void resetDesktopBackend() {
    resetTimers();
    resetCallQueue();
    resetKeyStates();
    resetLoopTracking();
    forgetOutsideDestroyWatch();
    desktopWindow.window = nullptr;
    desktopWindow.procedure = nullptr;
    desktopWindow.kind = WindowKind::FullScreen;
    desktopWindow.handle = 0;
    desktopWindow.clientWidth = desktopWindow.clientHeight = 0;
    // SDL itself stays initialised: it can be started only once per process on one thread.
    desktopLoop.quitRequested = false;
    desktopLoop.quitCode = 0;
    desktopLoop.loopEnded = false;
    desktopLoop.windowed = false;
    desktopLoop.cursorCount = 0;
}

std::string toUtf8(const std::wstring& text) { return common::toUtf8(text); }
std::string nativePath(const std::wstring& path) { return common::nativePath(path); }

}  // namespace platform::sdl
