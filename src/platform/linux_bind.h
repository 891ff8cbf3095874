// linux_bind.h — the Linux program carries two backends: the SDL window (the show) and the
// headless renderer (--render). The entry point picks one before any other platform call;
// every platform:: function then answers through that one.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class LinuxBackend { Desktop, Headless };

void selectLinuxBackend(LinuxBackend backend);  // before the first platform call
LinuxBackend selectedLinuxBackend();
void setWindowedMode(bool windowed);            // desktop: the run window is 1024 x 768, not full screen
// Desktop: the options a restart of the program (a tuning's REPEAT) passes on, so that
// the new process plays the same tuning file in the same kind of window.
void setRestartOptions(const std::vector<std::string>& options);

}  // namespace platform
