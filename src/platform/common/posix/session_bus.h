// session_bus.h — what the savers and the idle watcher share of their D-Bus use (sd-bus):
// the desktops' own lock screens, and how long a bus lets its poll wait.
//
// Both lock screens name their service, path and interface alike and send ActiveChanged(b)
// when the lock comes up or goes. The Wayland saver ends on it; the idle watcher starts no
// show while one is active.
#pragma once

#include <systemd/sd-bus.h>

#include <time.h>

#include <algorithm>
#include <cstdint>

namespace platform::common {

struct DesktopLockScreen {
    const char* service;  // also its interface
    const char* path;
};
constexpr DesktopLockScreen desktopLockScreens[] = {
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},              // GNOME Shell
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},  // KDE Plasma's KWin
};
constexpr int desktopLockScreenCount = static_cast<int>(std::size(desktopLockScreens));

// The milliseconds until `bus` wants to be processed again (a call's timeout), at most a
// minute; -1 when it waits for nothing but its descriptor.
inline int busWaitMs(sd_bus* bus) {
    std::uint64_t until = 0;
    if (bus == nullptr || sd_bus_get_timeout(bus, &until) < 0 || until == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t nowUs =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    return until <= nowUs ? 0 : static_cast<int>(std::min<std::uint64_t>((until - nowUs + 999) / 1000, 60000));
}

}  // namespace platform::common
