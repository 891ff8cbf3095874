// headless.cpp — window, events, timers and the virtual clock of the headless platform.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "platform/common/native_threads.h"
#include "platform/headless/headless_backend.h"
#include "platform/messages.h"

namespace platform::headless {
namespace {

constexpr WindowHandle mainHandle = 1;

// A frame surface. A direct one is top-down; once presented whole, the window shows it as
// its picture, with nothing copied, until it is destroyed or painted over.
struct HeadlessSurface {
    int width, height;
    std::uint32_t* pixels;
    bool direct;
};

// Pixels of the window's picture that the shown surface no longer holds.
struct KeptPixels {
    int left, top, right, bottom;  // picture coordinates, right and bottom exclusive
    std::vector<std::uint32_t> pixels;
};

struct Timer {
    unsigned period;
    std::uint64_t due;
};

// A request the worker hands to the user-interface thread and waits for.
struct Request {
    enum Kind { Send, Post, Advance } kind;
    unsigned message = 0;
    WParam w = 0;
    LParam l = 0;
    std::uint64_t until = 0;  // Advance: the clock value to reach
    bool done = false;
    std::intptr_t result = 0;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Request*> queue;
    std::thread::id uiThread{};
    bool loopRunning = false, loopEnded = false, quit = false;
    int quitCode = 0;

    int screenW = 1024, screenH = 768;
    WindowHandle window = 0;
    WindowProcedure procedure = nullptr;
    std::map<WindowHandle, Rect> foreign;
    WindowImage image;
    int presents = 0;
    int cursorCount = 0;

    std::uint64_t clock = 0;  // virtual milliseconds
    bool machineTicks = false;  // tickCount from the machine's clock, not the virtual one
    unsigned frameCost = 0;
    unsigned frameTurnWait = 0;
    bool directSurfaces = false;
    // A direct surface the window shows as its picture, and the parts of that picture the
    // core has changed since it was presented: their presented pixels, oldest first.
    HeadlessSurface* shown = nullptr;
    std::vector<KeptPixels> kept;
    std::map<unsigned, Timer> timers;

    std::map<int, bool> keys;
    bool keysSteer = false;
    std::vector<RecordedMessageBox> boxes;
    bool printBoxes = false;
    void (*beforePrintedBox)() = nullptr;
    std::string clipboardText;
    std::vector<std::wstring> opened, restarts;
    bool openResult = false;
    std::function<void(unsigned, WParam, LParam)> launcher;
    std::function<void(int)> presentHook;
    std::function<void()> shellHook;
};

State* state = new State();  // never destroyed: a parked worker may still look at it

// The thread that made the window owns it; before any window exists every caller does.
bool onUiThread() {
    std::lock_guard<std::mutex> g(state->lock);
    return state->uiThread == std::thread::id{} || std::this_thread::get_id() == state->uiThread;
}

std::intptr_t callProcedure(unsigned message, WParam w, LParam l) {
    WindowProcedure proc;
    WindowHandle window;
    {
        std::lock_guard<std::mutex> g(state->lock);
        proc = state->procedure;
        window = state->window;
    }
    if (!proc || !window) return 0;
    return proc(window, message, w, l);
}

// Fires every timer due up to `until`, in due order, then sets the clock. UI thread only.
void advanceClock(std::uint64_t until) {
    for (;;) {
        unsigned id = 0;
        {
            std::lock_guard<std::mutex> g(state->lock);
            auto next = state->timers.end();
            for (auto it = state->timers.begin(); it != state->timers.end(); ++it)
                if (it->second.due <= until && (next == state->timers.end() || it->second.due < next->second.due))
                    next = it;
            if (next == state->timers.end()) {
                state->clock = std::max(state->clock, until);
                return;
            }
            state->clock = std::max(state->clock, next->second.due);
            next->second.due += std::max(1u, next->second.period);
            id = next->first;
        }
        callProcedure(msg::Timer, id, 0);
    }
}

// Hands a request to the user-interface thread and waits; false when the loop is gone.
bool handOver(Request& request) {
    std::unique_lock<std::mutex> g(state->lock);
    if (state->loopEnded) return false;
    state->queue.push_back(&request);
    state->changed.notify_all();
    state->changed.wait(g, [&] { return request.done || state->loopEnded; });
    return request.done;
}

void handle(Request& r) {
    switch (r.kind) {
    case Request::Send: r.result = callProcedure(r.message, r.w, r.l); break;
    case Request::Post: callProcedure(r.message, r.w, r.l); break;
    case Request::Advance: advanceClock(r.until); break;
    }
}

void advanceBy(unsigned ms) {
    std::uint64_t until;
    {
        std::lock_guard<std::mutex> g(state->lock);
        until = state->clock + ms;
    }
    if (onUiThread()) {
        advanceClock(until);
        return;
    }
    Request r{Request::Advance};
    r.until = until;
    handOver(r);
}

// The window's picture while it shows a surface: the surface's pixels, with the kept ones
// on top. A pixel kept twice was presented as the older copy has it.
void composeShownPicture(std::uint32_t* out) {
    const WindowImage& img = state->image;
    std::memcpy(out, state->shown->pixels, img.pixels.size() * 4);
    for (auto k = state->kept.rbegin(); k != state->kept.rend(); ++k) {
        const int width = k->right - k->left;
        for (int row = k->top; row < k->bottom; ++row)
            std::memcpy(out + static_cast<std::size_t>(row) * img.width + k->left,
                        k->pixels.data() + static_cast<std::size_t>(row - k->top) * width,
                        static_cast<std::size_t>(width) * 4);
    }
}

// The window's picture becomes its own again. Called, under the lock, before anything
// else writes the picture or the shown surface goes.
void takeBackPicture() {
    if (state->shown) composeShownPicture(state->image.pixels.data());
    state->shown = nullptr;
    state->kept.clear();
}

}  // namespace

// --- control of the fake machine ---------------------------------------------------
void reset() {
    std::lock_guard<std::mutex> g(state->lock);
    for (Request* r : state->queue) r->done = true;
    state->queue.clear();
    state->changed.notify_all();
    state->uiThread = {};
    state->loopRunning = state->loopEnded = state->quit = false;
    state->quitCode = 0;
    state->screenW = 1024;
    state->screenH = 768;
    state->window = 0;
    state->procedure = nullptr;
    state->foreign.clear();
    state->image = WindowImage{};
    state->presents = 0;
    state->cursorCount = 0;
    state->clock = 0;
    state->machineTicks = false;
    state->frameCost = 0;
    state->frameTurnWait = 0;
    state->directSurfaces = false;
    state->shown = nullptr;
    state->kept.clear();
    state->timers.clear();
    state->keys.clear();
    state->keysSteer = false;
    state->boxes.clear();
    state->printBoxes = false;
    state->beforePrintedBox = nullptr;
    state->clipboardText.clear();
    state->opened.clear();
    state->restarts.clear();
    state->openResult = false;
    state->launcher = nullptr;
    state->presentHook = nullptr;
    state->shellHook = nullptr;
}

void setScreenSize(int width, int height) { state->screenW = width; state->screenH = height; }
void setFrameCost(unsigned ms) { state->frameCost = ms; }
void setFrameTurnWait(unsigned ms) { state->frameTurnWait = ms; }
void setDirectSurfaces(bool direct) { state->directSurfaces = direct; }
void setPrintMessageBoxes(bool print) { state->printBoxes = print; }
void setBeforePrintedMessageBox(void (*hook)()) { state->beforePrintedBox = hook; }
void setMachineTickCount(bool machine) { state->machineTicks = machine; }
void setKeyState(int virtualKey, bool down) {
    std::lock_guard<std::mutex> g(state->lock);
    state->keys[virtualKey & 0xFF] = down;
}
void setKeysSteer(bool steer) { state->keysSteer = steer; }
void addForeignWindow(WindowHandle handle, int width, int height) {
    std::lock_guard<std::mutex> g(state->lock);
    state->foreign[handle] = Rect{0, 0, width, height};
}
void setOpenResult(bool launched) { state->openResult = launched; }
void setLauncherReceiver(std::function<void(unsigned, WParam, LParam)> receiver) {
    state->launcher = std::move(receiver);
}
void setPresentHook(std::function<void(int)> hook) { state->presentHook = std::move(hook); }
void setShellHook(std::function<void()> hook) { state->shellHook = std::move(hook); }

void postFromOutside(unsigned message, WParam w, LParam l) {
    auto* r = new Request{Request::Post};  // owned by the loop, which deletes posts
    r->message = message;
    r->w = w;
    r->l = l;
    std::lock_guard<std::mutex> g(state->lock);
    state->queue.push_back(r);
    state->changed.notify_all();
}

int presentCount() { std::lock_guard<std::mutex> g(state->lock); return state->presents; }
int cursorDisplayCount() { return state->cursorCount; }
bool windowExists() { std::lock_guard<std::mutex> g(state->lock); return state->window != 0; }
std::vector<RecordedMessageBox> messageBoxes() {
    std::lock_guard<std::mutex> g(state->lock);
    return state->boxes;
}
std::vector<std::wstring> openedPaths() { std::lock_guard<std::mutex> g(state->lock); return state->opened; }
std::vector<std::wstring> restartRequests() { std::lock_guard<std::mutex> g(state->lock); return state->restarts; }
std::string clipboard() { std::lock_guard<std::mutex> g(state->lock); return state->clipboardText; }

// --- window ----------------------------------------------------------------------------
int screenWidth() { return state->screenW; }
int screenHeight() { return state->screenH; }

bool clientRect(WindowHandle window, Rect& out) {
    std::lock_guard<std::mutex> g(state->lock);
    if (window != 0 && window == state->window) {
        out = Rect{0, 0, state->image.width, state->image.height};
        return true;
    }
    auto it = state->foreign.find(window);
    if (it == state->foreign.end()) return false;
    out = it->second;
    return true;
}

WindowHandle createMainWindow(const WindowSpec& spec) {
    if (spec.width <= 0 || spec.height <= 0) return 0;
    if (spec.kind == WindowKind::Child) {
        std::lock_guard<std::mutex> g(state->lock);
        if (!state->foreign.count(spec.parent)) return 0;
    }
    {
        std::lock_guard<std::mutex> g(state->lock);
        state->window = mainHandle;
        state->procedure = spec.procedure;
        state->uiThread = std::this_thread::get_id();
        state->shown = nullptr;  // a new window starts with a picture of its own
        state->kept.clear();
        state->image.width = spec.width;
        state->image.height = spec.height;
        state->image.pixels.assign(static_cast<std::size_t>(spec.width) * spec.height, 0xFF000000u);
    }
    callProcedure(msg::Create, 0, 0);
    return mainHandle;
}

void showWindow(WindowHandle, int) {}
void updateWindow(WindowHandle) { callProcedure(msg::Paint, 0, 0); }
void bringToFront(WindowHandle) {}
int showCursor(bool show) { return state->cursorCount += show ? 1 : -1; }

// --- events ------------------------------------------------------------------------------
int runMessageLoop() {
    {
        std::lock_guard<std::mutex> g(state->lock);
        state->uiThread = std::this_thread::get_id();
        state->loopRunning = true;
    }
    for (;;) {
        Request* r = nullptr;
        {
            std::unique_lock<std::mutex> g(state->lock);
            state->changed.wait(g, [] { return state->quit || !state->queue.empty(); });
            if (state->quit) break;
            r = state->queue.front();
            state->queue.pop_front();
        }
        handle(*r);
        if (r->kind == Request::Post) {
            delete r;
            continue;
        }
        std::lock_guard<std::mutex> g(state->lock);
        r->done = true;
        state->changed.notify_all();
    }
    std::lock_guard<std::mutex> g(state->lock);
    state->loopRunning = false;
    state->loopEnded = true;
    for (Request* r : state->queue)
        if (r->kind == Request::Post) delete r;
    state->queue.clear();
    state->changed.notify_all();  // waiting senders return: nobody will answer them now
    return state->quitCode;
}

void postQuit(int code) {
    std::lock_guard<std::mutex> g(state->lock);
    state->quit = true;
    state->quitCode = code;
    state->changed.notify_all();
}

std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l) {
    if (window == 0 || window != mainHandle) return 0;
    if (onUiThread()) return callProcedure(message, w, l);
    Request r{Request::Send};
    r.message = message;
    r.w = w;
    r.l = l;
    return handOver(r) ? r.result : 0;
}

std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam, LParam) {
    if (message == msg::Close) {
        callProcedure(msg::Destroy, 0, 0);
        std::lock_guard<std::mutex> g(state->lock);
        state->window = 0;
        state->timers.clear();
    }
    return 0;
}

// --- surfaces ----------------------------------------------------------------------------
constexpr std::align_val_t surfaceAlignment{64};

WindowImage windowImage() {
    std::lock_guard<std::mutex> g(state->lock);
    if (!state->shown) return state->image;
    WindowImage copy{state->image.width, state->image.height,
                     std::vector<std::uint32_t>(state->image.pixels.size())};
    composeShownPicture(copy.pixels.data());
    return copy;
}

DeviceContext windowDeviceContext(WindowHandle window) { return window; }
void releaseDeviceContext(WindowHandle, DeviceContext) {}
DeviceContext beginPaint(WindowHandle window) { return window; }
void endPaint(WindowHandle) {}

Surface createSurface(DeviceContext, int width, int height, std::uint32_t** pixels) {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t bytes = (static_cast<std::size_t>(width) * height * 4 + 63) / 64 * 64;
    // Aligned new rather than std::aligned_alloc, which the Windows C runtime lacks.
    auto* data = static_cast<std::uint32_t*>(::operator new(bytes, surfaceAlignment, std::nothrow));
    if (!data) return 0;
    std::memset(data, 0, bytes);  // as a new DIB section: black, never what the heap held
    auto* s = new HeadlessSurface{width, height, data, state->directSurfaces};
    *pixels = data;
    return reinterpret_cast<Surface>(s);
}

void destroySurface(Surface surface) {
    auto* s = reinterpret_cast<HeadlessSurface*>(surface);
    if (!s) return;
    {
        std::lock_guard<std::mutex> g(state->lock);
        if (state->shown == s) takeBackPicture();
    }
    ::operator delete(s->pixels, surfaceAlignment);
    delete s;
}

bool surfaceTopDown(Surface surface) {
    const auto* s = reinterpret_cast<const HeadlessSurface*>(surface);
    return s != nullptr && s->direct;
}

void awaitFrameTurn() {
    if (state->frameTurnWait) advanceBy(state->frameTurnWait);
}

void keepPresentedPicture(Surface surface, int x, int y, int width, int height) {
    std::lock_guard<std::mutex> g(state->lock);
    const HeadlessSurface* s = state->shown;
    if (surface == 0 || s != reinterpret_cast<HeadlessSurface*>(surface)) return;
    const int left = std::max(0, x), top = std::max(0, y);
    const int right = std::min(s->width, x + std::max(0, width)), bottom = std::min(s->height, y + std::max(0, height));
    if (right <= left || bottom <= top) return;
    const bool whole = left == 0 && top == 0 && right == s->width && bottom == s->height;
    if (whole || state->kept.size() >= 64) {  // the picture changes everywhere or in many places
        takeBackPicture();
        return;
    }
    KeptPixels k{left, top, right, bottom, {}};
    k.pixels.resize(static_cast<std::size_t>(right - left) * (bottom - top));
    for (int row = top; row < bottom; ++row)
        std::memcpy(k.pixels.data() + static_cast<std::size_t>(row - top) * (right - left),
                    s->pixels + static_cast<std::size_t>(row) * s->width + left,
                    static_cast<std::size_t>(right - left) * 4);
    state->kept.push_back(std::move(k));
}

void copySurfaceToWindow(DeviceContext, Surface surface, int x, int y, int width, int height) {
    auto* s = reinterpret_cast<HeadlessSurface*>(surface);
    std::function<void(int)> hook;
    int number;
    {
        std::lock_guard<std::mutex> g(state->lock);
        if (!s || !state->window) return;
        WindowImage& img = state->image;
        const bool whole = x <= 0 && y <= 0 && x + width >= img.width && y + height >= img.height;
        if (state->shown == s && !whole) {
            // The presented rectangle shows the surface again; kept pixels across its edge
            // would have to be cut, so then the picture is taken back instead.
            auto inside = [&](const KeptPixels& k) {
                return k.left >= x && k.top >= y && k.right <= x + width && k.bottom <= y + height;
            };
            auto outside = [&](const KeptPixels& k) {
                return k.right <= x || k.bottom <= y || k.left >= x + width || k.top >= y + height;
            };
            if (std::all_of(state->kept.begin(), state->kept.end(), [&](const KeptPixels& k) { return inside(k) || outside(k); }))
                state->kept.erase(std::remove_if(state->kept.begin(), state->kept.end(), inside), state->kept.end());
            else
                takeBackPicture();
        }
        if (s->direct && s->width == img.width && s->height == img.height && (state->shown == s || whole)) {
            if (whole) state->kept.clear();
            state->shown = s;  // shown as it is: the present has nothing to copy
        } else {
            takeBackPicture();
            const int x0 = std::max(0, x), y0 = std::max(0, y);
            const int x1 = std::min({x + width, s->width, img.width});
            const int y1 = std::min({y + height, s->height, img.height});
            for (int row = y0; row < y1; ++row) {
                // Picture row `row` is memory row height - 1 - row of a bottom-up surface.
                const int memoryRow = s->direct ? row : s->height - 1 - row;
                const std::uint32_t* src = s->pixels + static_cast<std::size_t>(memoryRow) * s->width;
                std::uint32_t* dst = img.pixels.data() + static_cast<std::size_t>(row) * img.width;
                if (x1 > x0) std::memcpy(dst + x0, src + x0, static_cast<std::size_t>(x1 - x0) * 4);
            }
        }
        number = ++state->presents;
        hook = state->presentHook;
    }
    if (state->frameCost) advanceBy(state->frameCost);
    if (hook) hook(number);
}

void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y) {
    std::lock_guard<std::mutex> g(state->lock);
    if (dc == 0 || dc != state->window) return;
    takeBackPicture();
    WindowImage& img = state->image;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(x + picture.width, img.width), y1 = std::min(y + picture.height, img.height);
    if (x1 <= x0 || picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height) return;
    for (int row = y0; row < y1; ++row) {
        const std::uint32_t* src = picture.pixels.data() + static_cast<std::size_t>(row - y) * picture.width + (x0 - x);
        std::memcpy(img.pixels.data() + static_cast<std::size_t>(row) * img.width + x0, src,
                    static_cast<std::size_t>(x1 - x0) * 4);
    }
}

// --- timers and time ----------------------------------------------------------------------
bool setTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    std::lock_guard<std::mutex> g(state->lock);
    if (!window || window != state->window) return false;
    state->timers[id] = Timer{periodMs, state->clock + std::max(1u, periodMs)};
    return true;
}

bool killTimer(WindowHandle window, unsigned id) {
    std::lock_guard<std::mutex> g(state->lock);
    return state->timers.erase(id) > 0;
}

std::uint32_t milliseconds() {
    std::lock_guard<std::mutex> g(state->lock);
    return static_cast<std::uint32_t>(state->clock);
}
// Like a system's tick count, the machine's milliseconds since an arbitrary start: nothing
// but a seed from the clock reads it, and nothing it paces.
std::uint32_t tickCount() {
    if (!state->machineTicks) return milliseconds();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
void sleepMilliseconds(unsigned ms) { advanceBy(ms); }
void raiseTimerResolution() {}

// Started as the saver starts its worker (on Windows a CreateThread thread), so that the
// tests run the worker the way the saver does.
bool startThread(void (*body)()) { return common::startDetachedThread(body); }
std::uint64_t currentThreadId() { return common::currentThreadId(); }
void endProcessAtOnce(int code, const std::string& line) { common::endProcessAtOnce(code, line); }

std::uint16_t asyncKeyState(int virtualKey) {
    std::lock_guard<std::mutex> g(state->lock);
    auto it = state->keys.find(virtualKey & 0xFF);
    return it != state->keys.end() && it->second ? 0x8000 : 0;
}

bool keysSteerShow() { return state->keysSteer; }

// --- dialogs, clipboard, shell, launcher --------------------------------------------------
void messageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, MessageIcon icon) {
    std::lock_guard<std::mutex> g(state->lock);
    state->boxes.push_back(RecordedMessageBox{text, caption, icon});
    if (state->printBoxes) {
        if (state->beforePrintedBox) state->beforePrintedBox();
        std::fprintf(stderr, "%ls: %ls\n", caption.c_str(), text.c_str());
    }
}

bool readClipboardText(std::string& out) {
    std::lock_guard<std::mutex> g(state->lock);
    if (state->clipboardText.empty()) return false;
    out = state->clipboardText;
    return true;
}

bool writeClipboardText(const std::string& text) {
    std::lock_guard<std::mutex> g(state->lock);
    state->clipboardText = text;
    return true;
}

bool openWithDefaultProgram(const std::wstring& pathOrUrl) {
    if (state->shellHook) state->shellHook();
    std::lock_guard<std::mutex> g(state->lock);
    state->opened.push_back(pathOrUrl);
    return state->openResult;
}

bool restartProgram(const std::wstring& programPath) {
    if (state->shellHook) state->shellHook();
    std::lock_guard<std::mutex> g(state->lock);
    state->restarts.push_back(programPath);
    return state->openResult;
}

bool sendToLauncher(unsigned message, WParam w, LParam l) {
    if (!state->launcher) return false;
    state->launcher(message, w, l);
    return true;
}

}  // namespace platform::headless
