// wayland_pacing.cpp — frames paced by the compositor. Every present of the show asks the
// compositor for a frame callback on each output it commits to; the worker starts its
// next frame only once one of them has come, that is once a lit output has shown the
// last one. Outputs that are powered down or hidden send none: then the worker waits
// (without a frame it is not measured, so the show's own pacing sees no slow frame) and
// the process sleeps in the loop's poll until an output shows again.
//
// The callbacks come on the user-interface thread; the worker waits on a condition
// variable of its own, released too when the run ends or when a callback can no longer
// come (its output went away).
#include "platform/wayland/wayland_state.h"

#include <condition_variable>
#include <mutex>

namespace platform::wayland {

namespace {

struct FramePacing {
    std::mutex lock;
    std::condition_variable changed;
    int outstanding = 0;  // callbacks asked for and not come
    bool shown = false;   // one has come since the worker last went on
};
FramePacing pacing;

void onFrameDone(void* data, wl_callback* callback, std::uint32_t) {
    auto& record = *static_cast<OutputRecord*>(data);
    wl_callback_destroy(callback);
    record.frameCallback = nullptr;
    {
        std::lock_guard<std::mutex> hold(pacing.lock);
        pacing.outstanding -= 1;
        pacing.shown = true;
    }
    pacing.changed.notify_all();
}

const wl_callback_listener frameListener = {onFrameDone};

}  // namespace

void askForFrame(OutputRecord& record) {
    if (record.frameCallback != nullptr || record.surface == nullptr) return;
    record.frameCallback = wl_surface_frame(record.surface);
    wl_callback_add_listener(record.frameCallback, &frameListener, &record);
    std::lock_guard<std::mutex> hold(pacing.lock);
    pacing.outstanding += 1;
}

bool awaitsFrame(const OutputRecord& record) { return record.frameCallback != nullptr; }

void dropFrameCallback(OutputRecord& record) {
    if (record.frameCallback == nullptr) return;
    wl_callback_destroy(record.frameCallback);
    record.frameCallback = nullptr;
    {
        std::lock_guard<std::mutex> hold(pacing.lock);
        pacing.outstanding -= 1;
    }
    pacing.changed.notify_all();
}

void releaseFrameWaits() {
    { std::lock_guard<std::mutex> hold(pacing.lock); }  // a worker between its test and its wait hears it
    pacing.changed.notify_all();
}

void awaitFrameTurn() {
    std::unique_lock<std::mutex> hold(pacing.lock);
    pacing.changed.wait(hold, [] { return pacing.shown || pacing.outstanding <= 0 || saverDisplay.ended.load(); });
    pacing.shown = false;
}

}  // namespace platform::wayland
