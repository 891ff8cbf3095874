// xhack_loop.cpp — the hack's side of the savers' one loop: its X events, read on the
// connection of the user-interface thread.
//
// Events become calls of the window procedure: Expose a paint, a new size
// msg::ClientResized; the window's destruction (or an X error on it) ends the run as a
// close from outside.
#include <algorithm>

#include "platform/xhack/xhack_backend.h"

#include "platform/common/decision_log.h"
#include "platform/messages.h"
#include "platform/xhack/xhack_state.h"

namespace platform::xhack {

namespace {

void handleEvent(const XEvent& event) {
    HackDisplay& d = hackDisplay;
    if (event.xany.window != d.target) return;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) hackLoop.callProcedure(msg::Paint, 0, 0);
        break;
    case ConfigureNotify: {
        const int width = std::max(event.xconfigure.width, minimumSide);
        const int height = std::max(event.xconfigure.height, minimumSide);
        if (width == d.width.load() && height == d.height.load()) break;
        d.width = width;
        d.height = height;
        const LParam size = (width & 0xFFFF) | ((height & 0xFFFF) << 16);
        hackLoop.callProcedure(msg::ClientResized, 0, size);
        break;
    }
    case DestroyNotify:
        windowLost();
        break;
    default:
        break;
    }
}

// Only the loop's thread reads this connection, so nothing can sit unread in its queue
// once XPending says none.
class HackConnection final : public common::LoopConnection {
public:
    int prepareWait(bool& ready) override {
        ready = XPending(hackDisplay.events) > 0;
        return ConnectionNumber(hackDisplay.events);
    }
    bool finishWait(bool) override {
        while (!hackDisplay.lost.load() && XPending(hackDisplay.events) > 0) {
            XEvent event;
            XNextEvent(hackDisplay.events, &event);
            handleEvent(event);
        }
        return true;  // a lost connection ends the program in the I/O error handler
    }
};

HackConnection connection;

}  // namespace

common::PollLoop hackLoop;

bool attachLoop(std::string& error) { return hackLoop.attach(connection, error); }

void windowLost() {
    common::logDecision("the X11 hack ends: its window was destroyed");
    hackDisplay.lost = true;
    hackLoop.requestEnd();
}

common::PollLoop& loop() { return hackLoop; }

}  // namespace platform::xhack
