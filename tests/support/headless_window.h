// headless_window.h — a fresh headless machine with the program's window open, so that
// timers tick (from the virtual clock) and messages reach the window procedure.
#pragma once

#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/window.h"

namespace testing_support {

// Returns the window (0 when it could not be made).
inline platform::WindowHandle openHeadlessWindow(int width = 64, int height = 48) {
    platform::headless::reset();
    platform::headless::setScreenSize(width, height);  // a full-screen window of this size
    initialiseApplication(nullptr);
    platform::WindowSpec spec{platform::WindowKind::FullScreen, L"t", 0, 0, width, height, 0, windowProcedure, 1};
    return platform::createMainWindow(spec);
}

}  // namespace testing_support
