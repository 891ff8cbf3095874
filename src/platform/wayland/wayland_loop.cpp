// wayland_loop.cpp — the saver's side of the savers' one loop: the compositor's events,
// on the default queue and the buffers' queue, read around the loop's poll, and the
// heartbeat to the idle watcher that runs it, and each turn's look at a locker's hold on
// the seat (wayland_lock.cpp).
//
// A lost connection ends the run as a close from outside, as every other reason does.
#include "platform/common/posix/heartbeat.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"

namespace platform::wayland {

namespace {

class SaverConnection final : public common::LoopConnection {
public:
    int prepareWait(bool&) override {
        if (dispatchQueued() && prepareRead(nullptr, dispatchQueued)) return wl_display_get_fd(saverDisplay.display);
        lost();
        return -1;
    }
    bool finishWait(bool readable) override {
        SaverDisplay& d = saverDisplay;
        if (!readable)
            wl_display_cancel_read(d.display);
        else if (wl_display_read_events(d.display) < 0)
            return lost();
        return dispatchQueued() || lost();
    }
    // A locker's hold on the seat is decided once the pointer has stayed away a while.
    int longestWaitMs() override { return checkLockerHold(); }

private:
    // Said (with --verbose) as every other reason is; the loop ends the run. False.
    static bool lost() {
        endRun("the connection to the compositor was lost");
        return false;
    }
    // Both queues: the default one (outputs, surfaces, input) and the buffers' releases.
    static bool dispatchQueued() {
        SaverDisplay& d = saverDisplay;
        return wl_display_dispatch_pending(d.display) >= 0 &&
               wl_display_dispatch_queue_pending(d.display, d.bufferQueue) >= 0;
    }
};

SaverConnection connection;

}  // namespace

common::PollLoop saverLoop;

// Run by the idle watcher, the loop beats to it (heartbeat.h).
bool attachLoop(std::string& error) {
    if (!saverLoop.attach(connection, error)) return false;
    saverLoop.setHeartbeat(common::heartbeatFromEnvironment());
    return true;
}

common::PollLoop& loop() { return saverLoop; }

}  // namespace platform::wayland
