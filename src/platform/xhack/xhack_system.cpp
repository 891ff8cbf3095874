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

// --- time ----------------------------------------------------------------------------

std::uint32_t milliseconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

std::uint32_t tickCount() { return milliseconds(); }

void sleepMilliseconds(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void raiseTimerResolution() {
    // 1 ms sleeps stay 1 ms: timer slack of 1 us for this thread and the worker it starts.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
}

// --- threads -------------------------------------------------------------------------

bool startThread(void (*body)()) {
    if (body == nullptr) return false;
    try {
        std::thread(body).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// --- keyboard: the daemon owns it; no key is ever down for the hack --------------------

std::uint16_t asyncKeyState(int) { return 0; }

// --- dialogs: one line on stderr ------------------------------------------------------

void messageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, MessageIcon) {
    std::string line = common::toUtf8(caption) + ": " + common::toUtf8(text);
    std::string oneLine;
    bool space = false;
    for (char c : line) {
        const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (blank) {
            space = !oneLine.empty();
            continue;
        }
        if (space) oneLine += ' ';
        space = false;
        oneLine += c;
    }
    std::fprintf(stderr, "glimmerset: %s\n", oneLine.c_str());
}

// --- clipboard: a hack has none --------------------------------------------------------

bool readClipboardText(std::string&) { return false; }
bool writeClipboardText(const std::string&) { return false; }

// --- shell ---------------------------------------------------------------------------

bool openWithDefaultProgram(const std::wstring&) { return false; }

bool restartProgram(const std::wstring&) {
    hackLoop.restart = true;  // the entry point runs the program again after the loop
    return true;
}

#include "platform/common/linux_services.inc"

}  // namespace platform::xhack
