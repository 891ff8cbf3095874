// web_state.h — the records the web backend shares between its files: the canvas window,
// the loop, and the key-state table. Everything runs on the page's one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::web {

// The canvas as the show's one window.
struct PageWindow {
    WindowHandle handle = 0;           // 1 while the window exists
    WindowProcedure procedure = nullptr;
    int width = 0, height = 0;         // canvas pixels (device pixels; the client area)
    std::vector<std::uint8_t> rgba;    // the canvas picture, top-down RGBA, for putImageData
    int cursorCount = 0;               // the display counter of showCursor
    double lastPresent = -1;           // page clock of the worker's last present
};
extern PageWindow pageWindow;

struct PageLoop {
    bool quitRequested = false;
    int quitCode = 0;
    bool restartRequested = false;     // a tuning's REPEAT
    std::string clipboardText;         // the show's last clipboard write (8-bit)
    bool messageBoxOpen = false;       // a message box waits for its OK
};
extern PageLoop pageLoop;

constexpr WindowHandle pageWindowHandle = 1;

bool isOurWindow(WindowHandle window);
std::intptr_t callProcedure(unsigned message, WParam w, LParam l);
void destroyPageWindow(bool sendDestroy);

// The page's size as the window's size: device pixels of the canvas, bounded.
void canvasSizeForPage(int& width, int& height);
void watchCanvasSize();  // the page tells followCanvasSize of size and pixel-ratio changes (once)
void followCanvasSize(); // the canvas and the show take the page's present size, if it changed
void resizeCanvas(int width, int height);  // the canvas and its picture; clears it
void registerPageEvents();                 // keys, mouse, resize, focus (once)
void killAllTimers();
// The battery (web_power.cpp): watched once; the state known so far told to a new window.
void watchBattery();
void tellWindowOfBattery();

// Keys (web_keys.cpp): DOM codes and key values to virtual-key codes, and the held state.
struct KeyCodes {
    int generic = 0;  // the code the window procedure receives (0: no code for this key)
    int sided = 0;    // left/right code of Shift, Ctrl and Alt (0xA0..0xA5), else 0
};
KeyCodes virtualKeyOf(const char* code, const char* key);
void recordKeyState(const KeyCodes& codes, bool down);
bool keyHeld(int virtualKey);
std::vector<int> heldKeys();  // generic codes now down (released when the page loses focus)
void resetKeyStates();

// Text: the show's wide strings and 8-bit texts in the page's UTF-8.
std::string toUtf8(const std::wstring& text);

}  // namespace platform::web
