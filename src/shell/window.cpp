// window.cpp — window messages become input state, timer ticks, hooks and the close.
#include "shell/window.h"

#include "platform/messages.h"
#include "shell/power_plan.h"
#include "shell/app.h"
#include "shell/frame_buffer.h"
#include "shell/input_state.h"
#include "shell/resize_request.h"
#include "shell/timer_slots.h"
#include "shell/worker.h"

EventHooks eventHooks;
std::atomic<std::uintptr_t> lastWParam{0};
std::atomic<std::intptr_t> lastLParam{0};
std::atomic<int> cursorShown{0};

const wchar_t* const displayChangeMessage =
    L"Adequate Desktop Resizing or Rotation on the fly - not support.  \n"
    L"Run this program after these operations, please.";

void resetWindowState() {
    eventHooks = EventHooks{};
    lastWParam = 0;
    lastLParam = 0;
    cursorShown = 0;
}

namespace {

void fire(EventHook hook) {
    if (hook) hook();
}

std::intptr_t previewProcedure(platform::WindowHandle window, unsigned message,
                               platform::WParam w, platform::LParam l) {
    switch (message) {
    case msg::Destroy:
        platform::postQuit(0);
        return 0;
    case msg::Paint:
        windowDC = platform::beginPaint(window);
        fire(app.previewPaint);
        platform::endPaint(window);
        return 0;
    default:
        return platform::defaultWindowProcedure(window, message, w, l);
    }
}

void showCursorAfterMove() {
    if (app.showCursor != 0 || app.cursorHideDelay == 0 || !input.mouseMoved || cursorShown)
        return;
    cursorShown = 1;
    platform::showCursor(true);
    armTimer(cursorSlot, static_cast<unsigned>(app.cursorHideDelay), 1, cursorTimerCallback);
}

}  // namespace

void cursorTimerCallback() {
    if (input.mouseMoved) {
        armTimer(cursorSlot, static_cast<unsigned>(app.cursorHideDelay), 1, cursorTimerCallback);
        return;
    }
    platform::showCursor(false);
    cursorShown = 0;
}

std::intptr_t windowProcedure(platform::WindowHandle window, unsigned message,
                              platform::WParam w, platform::LParam l) {
    lastWParam = w;
    lastLParam = l;
    if (runMode == RunMode::Preview) return previewProcedure(window, message, w, l);

    switch (message) {
    case msg::Create:
        mainWindow = window;
        fire(eventHooks.onCreate);
        return 0;
    case msg::Destroy:
        if (windowDC) {
            platform::releaseDeviceContext(window, windowDC);
            windowDC = 0;
        }
        platform::postQuit(0);
        return 0;
    case msg::Paint:
        // The paint sent by the first window update comes before windowDC exists.
        if (windowDC) {
            platform::beginPaint(window);
            if (runMode == RunMode::Settings)
                fire(eventHooks.onSettingsPaint);
            else
                presentRect(0, 0, app.windowWidth, app.windowHeight);
            platform::endPaint(window);
        }
        return 0;
    case msg::Close:
        if (processEnded == 0)
            stopProcess();
        else
            dropWorkerBeforeStart();
        if (closeAllowed == 1) return platform::defaultWindowProcedure(window, message, w, l);
        return 1;
    case msg::GetMinMaxInfo:
        if (l) {
            auto* info = reinterpret_cast<msg::MinMaxInfo*>(l);
            info->maxTrackX = app.windowWidth;
            info->maxTrackY = app.windowHeight;
        }
        return 0;
    case msg::DisplayChange:
        if (frameBufferExists()) {
            if (app.showCursor == 0) platform::showCursor(true);
            platform::messageBox(mainWindow, displayChangeMessage, app.windowName,
                                 platform::MessageIcon::None);
            platform::sendMessage(mainWindow, msg::Close, 0, 0);
        }
        return 0;
    case msg::KeyDown:
        keyDown(static_cast<int>(w), 0);
        // The settings window has nothing to cancel: Esc closes it as its close box does.
        if (runMode == RunMode::Settings && static_cast<int>(w) == vk::Escape)
            platform::sendMessage(window, msg::Close, 0, 0);
        return 0;
    case msg::KeyUp:
        keyUp(static_cast<int>(w), 0);
        return 0;
    case msg::Timer:
        dispatchTimer(static_cast<unsigned>(w));
        return 0;
    case msg::LButtonDown:
    case msg::MButtonDown:
    case msg::RButtonDown:
    case msg::MouseWheel:
    case msg::Paste:
        return 0;
    case msg::LButtonUp:
        mouseButtonUp();
        fire(eventHooks.onLeftButtonUp);
        return 0;
    case msg::MButtonUp:
    case msg::RButtonUp:
        mouseButtonUp();
        return 0;
    case msg::MouseMove:
        mouseMove(static_cast<int>(l & 0xFFFF), static_cast<int>((l >> 16) & 0xFFFF));
        showCursorAfterMove();
        return 0;
    case msg::Copy:
        fire(eventHooks.onCopy);
        return 0;
    case msg::ClientResized:
        requestFrameResize(static_cast<int>(l & 0xFFFF), static_cast<int>((l >> 16) & 0xFFFF));
        return 0;
    case msg::PowerChanged:
        reportPower(static_cast<unsigned>(w));  // the worker follows it at its next frame boundary
        return 0;
    default:
        return platform::defaultWindowProcedure(window, message, w, l);
    }
}
