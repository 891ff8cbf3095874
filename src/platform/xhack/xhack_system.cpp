// xhack_system.cpp — time, threads, dialogs, clipboard, shell, pictures and files for the
// hack. What a hack must not do over a locked screen is answered as "not here": no
// message box (the text goes to stderr), no clipboard, nothing opened through the desktop.
#include <sys/prctl.h>

#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/common/picture_decode.h"
#include "platform/common/utf8.h"
#include "platform/headless/headless_backend.h"
#include "platform/xhack/xhack_backend.h"
#include "platform/xhack/xhack_state.h"

namespace platform::xhack {

#include "platform/common/posix/posix_time_threads.inc"
#include "platform/common/posix/saver_services.inc"

// --- shell ---------------------------------------------------------------------------

bool restartProgram(const std::wstring&) {
    hackLoop.requestRestart();  // the entry point runs the program again after the loop
    return true;
}

#include "platform/common/linux_services.inc"

}  // namespace platform::xhack
