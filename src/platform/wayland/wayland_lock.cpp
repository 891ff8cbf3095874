// wayland_lock.cpp — a locker's hold on the seat, where no protocol tells of it: on a
// wlroots compositor without the session-lock protocol (sway 1.7) swaylock takes all input
// with an input inhibitor and covers the outputs with a layer surface, and the show must
// end rather than stay drawn over it or start under it (saver_rules.h says how the seat's
// focus tells). Only where the compositor offers the input inhibitor: elsewhere a lock is
// told by other means, and the show's start is not held.
#include "platform/wayland/wayland_state.h"

#include <chrono>


namespace platform::wayland {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point mappedAt{};  // the surfaces' making: what the hold is counted from

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}
double nowMs() { return msSince(Clock::time_point{}); }

bool watched() { return saverDisplay.inputInhibitOffered; }

// The hold is over: every covered output shows its black, and the first frames follow.
void lightCovers() {
    SaverDisplay& d = saverDisplay;
    d.holdingStart = false;
    for (const auto& record : d.outputs) {
        if (record->surface == nullptr || record->black == nullptr) continue;
        attachBuffer(*record, *record->black, PixelRect{0, 0, record->black->width, record->black->height});
        destroyShmBuffer(record->clear);  // no longer attached: the black replaced it in that commit
        record->clear = nullptr;
    }
}

}  // namespace

void beginStartHold() {
    SaverDisplay& d = saverDisplay;
    mappedAt = Clock::now();
    // The surfaces' first buffers, at their configure, are then clear ones: not even a
    // black frame is shown over a locker.
    d.holdingStart = watched() && !startMayLight(d.seatFocus);
}

void holdStartForLocker() {
    SaverDisplay& d = saverDisplay;
    if (!d.holdingStart) return;
    waitOnDefaultQueue([&] { return startMayLight(d.seatFocus) || d.ended.load(); }, static_cast<int>(lockHoldMs));
    if (startMayLight(d.seatFocus)) {
        lightCovers();
        return;
    }
    if (!d.ended.load()) endRun("a locker holds the seat: no input came to the show's surfaces");
}

void seatFocusEvent(FocusEvent event, wl_surface* surface) {
    if (!watched()) return;
    seatFocusChanged(saverDisplay.seatFocus, event, reinterpret_cast<std::uintptr_t>(surface), nowMs());
}

int checkLockerHold() {
    SaverDisplay& d = saverDisplay;
    if (!watched() || d.holdingStart || d.ended.load()) return -1;
    const double now = nowMs();
    if (lockHoldsSeat(d.seatFocus, now, msSince(mappedAt))) {
        endRun("a locker took the seat: the pointer left the show, the keyboard's focus was cleared");
        return -1;
    }
    // Both have told: the pointer's staying away is asked again once it has settled.
    const SeatFocus& f = d.seatFocus;
    if (f.pointerIn || f.pointerLeftAt < 0 || f.keyboardHandedBackAt < 0) return -1;
    const double left = std::max(f.pointerLeftAt, f.keyboardHandedBackAt) + lockSettleMs - now;
    return left > 0 && left < lockSettleMs + 1 ? static_cast<int>(left) + 1 : -1;
}

ShmBuffer* clearBufferOf(OutputRecord& record, int width, int height) {
    if (record.clear != nullptr && (record.clear->width != width || record.clear->height != height)) {
        destroyShmBuffer(record.clear);  // a clear buffer is never written: it may go while still held
        record.clear = nullptr;
    }
    if (record.clear == nullptr) record.clear = createShmBuffer(width, height, true);
    return record.clear;
}

}  // namespace platform::wayland
