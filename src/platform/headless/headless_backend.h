// headless_backend.h — the platform without a screen: tests and the renderer run on it.
//
// One "window" lives in memory: presents copy the frame into its picture, as a window copy
// would, or, with direct surfaces, show the frame itself. Time is a virtual clock that
// moves only when someone sleeps (and by a frame cost a test may set), and window timers
// fire from that clock, so a run is deterministic. Only the tick count a seed is taken
// from may come from the machine's own clock instead (the renderer's choice).
// The user-interface thread is whichever thread runs runMessageLoop; the worker hands it
// sends and clock advances and waits for them, so both threads run in lock-step.
// Message boxes are recorded (and optionally printed), the clipboard is a string, and
// nothing is ever launched: requests to open files or restart are recorded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::headless {

#define PLATFORM_FN(result, name, params, args) result name params;
#include "platform/platform_functions.inc"
#undef PLATFORM_FN

struct RecordedMessageBox {
    std::wstring text, caption;
    MessageIcon icon;
};

struct WindowImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
};

// Back to a new machine: no window, clock at 0, nothing recorded, screen 1024 × 768.
void reset();
void setScreenSize(int width, int height);
void setFrameCost(unsigned ms);                  // clock advance per present
// Clock advance in each wait for a frame turn: a display that holds frames back (a
// compositor whose outputs are off).
void setFrameTurnWait(unsigned ms);
// Surfaces made from now on are direct: top-down, and a present of the whole surface
// makes it the window's picture itself, with nothing copied (as the X hack draws straight
// into its window's image). Until the surface is destroyed or painted over, the picture
// is then whatever the core last drew: read it between frames (a present hook, or after
// the run). Off after reset: presents copy from a bottom-up surface, as Windows does.
void setDirectSurfaces(bool direct);
void setPrintMessageBoxes(bool print);           // also write them to stderr
void setBeforePrintedMessageBox(void (*hook)()); // runs before each is written there
// The tick count (tickCount) from the machine's clock: a tuning's seed of -1, or none, then
// gives a different show every run, as on a screen. Off after reset: the virtual clock's,
// the same every run. Time (milliseconds), sleeps and timers stay virtual either way.
void setMachineTickCount(bool machine);
void setKeyState(int virtualKey, bool down);
// Keys that steer the show, as in the desktop window. Off after reset: a render, where
// nobody is at the keys.
void setKeysSteer(bool steer);
void addForeignWindow(WindowHandle handle, int width, int height);  // a preview parent
void setOpenResult(bool launched);
void setLauncherReceiver(std::function<void(unsigned, WParam, LParam)> receiver);
// Runs inside every shell open and restart, on the calling thread: a slow or hung shell.
void setShellHook(std::function<void()> hook);

// Posts a message to the main window from outside (a system close, a key...).
void postFromOutside(unsigned message, WParam w, LParam l);
// Called on the presenting thread after each present, with its number (1, 2, ...).
void setPresentHook(std::function<void(int)> hook);

WindowImage windowImage();
int presentCount();
int cursorDisplayCount();
bool windowExists();
std::vector<RecordedMessageBox> messageBoxes();
std::vector<std::wstring> openedPaths();
std::vector<std::wstring> restartRequests();
std::string clipboard();

}  // namespace platform::headless
