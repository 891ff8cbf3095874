// launcher.cpp — the outside launcher program, found by its window title.
#include <windows.h>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {
constexpr UINT launcherTimeoutMs = 1000;  // a hung launcher must not hold the run's end
}  // namespace

bool sendToLauncher(unsigned message, WParam w, LParam l) {
    const HWND launcher = FindWindowW(nullptr, L"Vistamat Launcher");
    if (launcher == nullptr) return false;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(launcher, message, w, l, SMTO_ABORTIFHUNG | SMTO_BLOCK, launcherTimeoutMs,
                               &result) != 0;
}

}  // namespace platform::win32
