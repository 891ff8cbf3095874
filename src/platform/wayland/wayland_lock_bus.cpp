// wayland_lock_bus.cpp — the desktop's own lock screen, told on the session bus: GNOME's
// org.gnome.ScreenSaver and KDE Plasma's org.freedesktop.ScreenSaver both send
// ActiveChanged(true) when their lock comes up. Their shield rises over the show's
// windows, and a show kept behind it would meet the user a second time after the unlock:
// the show ends with it, as at the user's return.
//
// The bus is one more source in the saver's loop, every step asynchronous. A session
// without a bus, or without either service, is no error: nothing will come, and the show
// runs as before. Signals are matched by interface and member from any sender: GNOME Shell
// and KWin send them from their unique names, and a client that fakes one only ends a
// screen saver.
#include "platform/wayland/wayland_state.h"

#include <systemd/sd-bus.h>

#include <string>

#include "platform/common/decision_log.h"
#include "platform/common/posix/session_bus.h"

namespace platform::wayland {

namespace {

using common::desktopLockScreens;

int onActiveChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    int active = 0;
    if (sd_bus_message_read(message, "b", &active) >= 0 && active != 0) {
        const auto* screen = static_cast<const common::DesktopLockScreen*>(data);
        endRun(("the desktop's lock screen came up (" + std::string(screen->service) + ")").c_str());
    }
    return 0;
}

class LockBus final : public common::LoopSource {
public:
    void open() {
        if (sd_bus_open_user(&bus_) < 0) {
            bus_ = nullptr;
            common::logDecision("lock screens: no session bus, none is watched");
            return;
        }
        for (int i = 0; i < common::desktopLockScreenCount; ++i) {
            if (sd_bus_match_signal_async(bus_, &slots_[i], nullptr, nullptr, desktopLockScreens[i].service,
                                          "ActiveChanged", onActiveChanged, nullptr,
                                          const_cast<common::DesktopLockScreen*>(&desktopLockScreens[i])) < 0) {
                close();
                common::logDecision("lock screens: the session bus takes no match, none is watched");
                return;
            }
        }
        saverLoop.addSource(this);
        common::logDecision("lock screens: GNOME's and KDE's watched on the session bus");
    }

    void close() {
        if (bus_ == nullptr) return;
        saverLoop.removeSource(this);
        for (sd_bus_slot*& slot : slots_) slot = sd_bus_slot_unref(slot);
        bus_ = sd_bus_flush_close_unref(bus_);
    }

    int prepareWait(short& events, int& longestMs) override {
        if (bus_ == nullptr) return -1;
        const int e = sd_bus_get_events(bus_);
        events = static_cast<short>(e < 0 ? 0 : e);
        if (const int ms = common::busWaitMs(bus_); ms >= 0) longestMs = ms;
        return sd_bus_get_fd(bus_);
    }

    void finishWait(short) override {
        if (bus_ == nullptr) return;
        for (;;) {
            const int r = sd_bus_process(bus_, nullptr);
            if (r == 0) return;
            if (r < 0) {
                // The bus went (the session is ending): the show runs on without it.
                common::logDecision("lock screens: the session bus was lost, none is watched");
                close();
                return;
            }
        }
    }

private:
    sd_bus* bus_ = nullptr;
    sd_bus_slot* slots_[common::desktopLockScreenCount] = {};
};

LockBus lockBus;

}  // namespace

void watchLockScreens() { lockBus.open(); }
void unwatchLockScreens() { lockBus.close(); }

}  // namespace platform::wayland
