// power_bus.h — the machine's power state on the system bus, for the savers and the desktop
// window: UPower's OnBattery (org.freedesktop.UPower at /org/freedesktop/UPower) and the
// power-saver profile of power-profiles-daemon (ActiveProfile == "power-saver", under its
// old name net.hadess.PowerProfiles and its new one org.freedesktop.UPower.PowerProfiles).
//
// Every step is asynchronous: one Get of each property at the start, then their
// PropertiesChanged, and the owner changes of their names (a service that goes counts as
// mains power and no power saver; one that comes is asked again). A machine without
// either service, without a system bus, or a bus that goes away is a machine on mains
// power: no failure, and no word but with --verbose. Each change of the state is reported
// as powerbits (platform/power_bits.h) to the function given to open, on the thread that
// runs the bus (the loop's, or the desktop window's watcher thread).
#pragma once

#include "platform/common/posix/poll_loop.h"

#include <systemd/sd-bus.h>

namespace platform::common {

class PowerBus final : public LoopSource {
public:
    using Report = void (*)(unsigned bits);
    static constexpr int sourceCount = 3;  // UPower, and the power profiles' two names

    // Opens the system bus and asks; false (nothing to wait on) when there is no bus.
    bool open(Report report);
    void close();
    bool isOpen() const { return bus_ != nullptr; }

    int prepareWait(short& events, int& longestMs) override;
    void finishWait(short revents) override;

    // For the callbacks (power_bus.cpp): a source's new value, or its service gone.
    void sourceSays(int source, bool on);
    void askAgain(int source);

    // What a callback is given: this bus and which of its sources the message is about.
    struct SourceRef {
        PowerBus* bus;
        int index;
    };

private:
    void reportIfChanged();

    sd_bus* bus_ = nullptr;
    Report report_ = nullptr;
    bool on_[sourceCount] = {};
    unsigned reported_ = 0;
    sd_bus_slot* slots_[sourceCount * 2] = {};  // PropertiesChanged and NameOwnerChanged of each
    SourceRef refs_[sourceCount] = {};
};

// A saver's watch: the bus as one more source of `loop` (on the loop's thread, once it is
// attached), its reports sent to the loop's window as msg::PowerChanged.
void watchPowerInLoop(PollLoop& loop);
void unwatchPowerInLoop();

// The desktop window's watcher: the same bus on a thread of its own, whose reports go to
// `report` (which must be safe to call from that thread). Without a system bus the thread
// is not started. stop() ends it and waits for it.
bool startPowerWatchThread(PowerBus::Report report);
void stopPowerWatchThread();

}  // namespace platform::common
