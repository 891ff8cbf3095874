// wayland_system.cpp — time, threads, keys, dialogs, clipboard, shell, pictures and files
// for the saver. What a saver must not do over the user's desktop is answered as "not
// here": no message box (the text goes to stderr), no clipboard, nothing opened.
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/common/picture_decode.h"
#include "platform/common/utf8.h"
#include "platform/headless/headless_backend.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_state.h"

namespace platform::wayland {

#include "platform/common/posix/posix_time_threads.inc"
#include "platform/common/posix/saver_services.inc"

// --- shell ---------------------------------------------------------------------------

bool restartProgram(const std::wstring&) {
    saverLoop.requestRestart();  // the entry point runs the program again after the loop
    return true;
}

#include "platform/common/linux_services.inc"

}  // namespace platform::wayland
