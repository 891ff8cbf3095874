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

// --- keyboard: a key ends the saver, it never steers it: no key is ever down -----------

std::uint16_t asyncKeyState(int) { return 0; }

// --- dialogs: one line on stderr ------------------------------------------------------

void messageBox(WindowHandle, const std::wstring& text, const std::wstring& caption, MessageIcon) {
    const std::string line = common::toUtf8(caption) + ": " + common::toUtf8(text);
    std::string oneLine;
    bool space = false;
    for (char c : line) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !oneLine.empty();
            continue;
        }
        if (space) oneLine += ' ';
        space = false;
        oneLine += c;
    }
    std::fprintf(stderr, "glimmerset: %s\n", oneLine.c_str());
}

// --- clipboard: a saver over the desktop has none --------------------------------------

bool readClipboardText(std::string&) { return false; }
bool writeClipboardText(const std::string&) { return false; }

// --- shell ---------------------------------------------------------------------------

bool openWithDefaultProgram(const std::wstring&) { return false; }

bool restartProgram(const std::wstring&) {
    saverLoop.restart = true;  // the entry point runs the program again after the loop
    return true;
}

#include "platform/common/linux_services.inc"

}  // namespace platform::wayland
