// web_backend.h — the browser: the show on a <canvas> of the page, in namespace platform::web.
//
//  * One thread. A static host cannot send the headers that shared-memory threads need, so
//    the worker is a fiber on the page's thread (web_fiber.h) and the message loop is the
//    other side of it: the worker runs until a wait point (a sleep, a present, a message
//    box), the loop then gives the browser its turn — key, mouse and resize events and
//    timer ticks become window-procedure calls there — and resumes the worker when its
//    sleep is over. The user-interface side therefore only ever runs while the worker waits.
//  * The canvas (id "show") is the window. Its CSS box is the page; its picture has the
//    box's size in device pixels (CSS pixels × devicePixelRatio), so a high-density screen
//    shows the show sharp, one canvas pixel to one screen pixel. The picture is bounded by
//    maxCanvasWidth × maxCanvasHeight device pixels (a larger page stretches it); a frame
//    too slow for the size is the show's own business (its half resolution). A page that
//    changes size or pixel ratio (zoom, another screen) sends msg::ClientResized; the show
//    follows at its next frame.
//  * Presenting converts the bottom-up ARGB rows into top-down RGBA once and hands them to
//    putImageData.
//  * Keys are mapped to the virtual-key codes of the desktop; keys the browser itself
//    needs (F11, F12, anything with Ctrl or Cmd) keep their browser meaning as well.
//  * The message box is a dialog in the page; the clipboard is the browser's as far as it
//    lets a page use it; "open" opens http(s) addresses in a new tab and nothing else.
//  * The page's render mode does not use this backend: it runs the headless backend on the
//    same worker fiber, whose loop, sleeps and sends the program's binding does for it on
//    the loop's side of the fiber (main/web_bind.cpp).
#pragma once

#include "platform/platform.h"

namespace platform::web {

#define PLATFORM_FN(result, name, parameters, arguments) result name parameters;
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

constexpr int maxCanvasWidth = 2560, maxCanvasHeight = 1600;
constexpr int minCanvasSide = 64;

// Which backend answers the platform functions; chosen once, before any platform call.
enum class PageMode { Live, Render };
void selectPageMode(PageMode mode);
PageMode pageMode();

// The page's render mode runs the headless backend on the worker fiber; the program's
// binding (main/web_bind.cpp) answers for it what the loop's side of the fiber does: the
// loop, the sends and the sleeps.
int renderModeLoop();
std::intptr_t renderModeSend(WindowHandle window, unsigned message, WParam w, LParam l);
void renderModeSleep(unsigned ms);

// Live mode, after a run: whether a tuning's REPEAT asked for the program again.
bool takeRestartRequest();

}  // namespace platform::web
