// linux_bind.h — the Linux program carries two backends: the SDL window (the show) and the
// headless renderer (--render). The entry point picks one before any other platform call;
// every platform:: function then answers through that one.
#pragma once

namespace platform {

enum class LinuxBackend { Desktop, Headless };

void selectLinuxBackend(LinuxBackend backend);  // before the first platform call
LinuxBackend selectedLinuxBackend();
void setWindowedMode(bool windowed);            // desktop: the run window is 1024 x 768, not full screen

}  // namespace platform
