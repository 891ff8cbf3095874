// linux_bind.h — the Linux program carries four backends: the SDL window (the show), the
// headless renderer (--render, --record), the XScreenSaver hack (Xlib, a window the
// program is given) and the Wayland screen saver (a layer-shell surface or a full-screen
// window on every output). The entry point picks one before any other platform call;
// every platform:: function then answers through that one.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class LinuxBackend { Desktop, Headless, Hack, Wayland };

void selectLinuxBackend(LinuxBackend backend);  // before the first platform call
void setWindowedMode(bool windowed);            // desktop: the run window is 1024 x 768, not full screen
// Desktop: the options a restart of the program (a tuning's REPEAT) passes on, so that
// the new process plays the same tuning file in the same kind of window.
void setRestartOptions(const std::vector<std::string>& options);
// Desktop: whether no display could be opened for the window, and why. The run itself then
// ends quietly, as it does everywhere; the program says so and fails.
bool desktopDisplayFailed(std::string& reason);

// Both savers: the end signals (SIGTERM, SIGINT, SIGHUP) are blocked in every thread and
// taken by the loop. Call first, while the program has one thread.
void installSaverEndSignals();

// Hack: the target (root window, or the window `id`); false with a one-line reason. After
// the loop, whether a tuning's REPEAT asked to run again.
bool openHackWindow(bool root, unsigned long id, std::string& error);
bool hackRestartRequested();

// Wayland saver: the connection and a surface on every output,
// the show on the output named `outputName` (empty: the largest); false with a one-line
// reason. After the loop, whether a tuning's REPEAT asked to run again; then the surfaces
// and the connection go.
bool openWaylandSaver(const std::string& outputName, std::string& error);
bool waylandRestartRequested();
void closeWaylandSaver();

}  // namespace platform
