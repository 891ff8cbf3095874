// sdl_state.h — the records the desktop backend shares between its files: the window, the
// loop flags, and the queue of calls other threads hand to the user-interface thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/sdl_outside_destroy.h"

namespace platform::sdl {

// The one window of the program. Fields are touched on the user-interface thread only,
// except the atomics, which other threads read.
struct DesktopWindow {
    SDL_Window* window = nullptr;        // how it is presented: sdl_present.h
    WindowProcedure procedure = nullptr;
    WindowKind kind = WindowKind::FullScreen;
    std::atomic<WindowHandle> handle{0};  // SDL window id while the window exists, else 0
    std::atomic<int> clientWidth{0}, clientHeight{0};
};
extern DesktopWindow desktopWindow;

// SDL start-up, the loop's life and the quit request.
struct DesktopLoop {
    std::atomic<bool> videoReady{false};   // SDL video is up (on uiThread)
    std::atomic<bool> videoFailed{false};  // tried and failed: no display
    std::string videoError;                // why, once videoFailed is set
    std::thread::id uiThread{};
    std::uint32_t eventType = 0;           // our registered SDL user event
    std::atomic<bool> quitRequested{false};
    std::atomic<int> quitCode{0};
    std::atomic<bool> loopEnded{false};
    std::atomic<bool> windowed{false};
    std::atomic<int> screenWidth{1024}, screenHeight{768};  // desktop size at start-up
    std::atomic<int> cursorCount{0};       // the display counter of showCursor
};
extern DesktopLoop desktopLoop;

// Codes of our SDL user event.
// Start-up tries of SDL video while a display is named, and the pause between them.
// What a Linux desktop shows of the window: the product's name as its title, and the id
// its desktop entry is found by. The core's window name stays where programs look for it
// on Windows (the window's own title there) and in the captions of message boxes.
constexpr const char* desktopWindowTitle = "Glimmerset";
constexpr const char* desktopApplicationId = "glimmerset";
constexpr int desktopIconSide = 64;

constexpr int videoStartAttempts = 5;
constexpr unsigned videoRetryDelayMs = 100;

enum UserEventCode : int {
    CallsPending = 1, TimerTick = 2, Wake = 3, ApplyCursor = 4, DestroyRetired = 5,
    PowerChanged = 6,  // data1: the powerbits the power watcher thread read from the system bus
};

bool onUiThread();
bool ensureVideo();                        // initialises SDL once; false without a display
bool pushUserEvent(int code, std::uintptr_t data1, std::uintptr_t data2);
bool isOurWindow(WindowHandle window);

// Runs body on the user-interface thread and returns its result. On that thread it runs at
// once; from another thread it waits, unless the loop has ended, the window is gone (when
// needsWindow) or a close is under way: then it returns fallback without running.
std::intptr_t runOnUiThread(const std::function<std::intptr_t()>& body, std::intptr_t fallback,
                            bool needsWindow);
void runPendingCalls();                    // user-interface thread: the CallsPending event
// Around every close the window procedure handles, from outside or sent: the procedure
// waits for the worker to reach a wait point, so calls the worker waits on between two
// of them (a new frame surface after a resize) are released, and new ones refused.
void beginClose();
void endClose();
void releaseAllWaiters();                  // after loopEnded is set or the window went away
void resetCallQueue();

// Window internals used by the loop.
std::intptr_t callProcedure(unsigned message, WParam w, LParam l);
void destroyMainWindow(bool sendDestroy);  // user-interface thread
void handleDisplayMaybeChanged();
void applyCursorVisibility();
void resetLoopTracking();

// Timers (sdl_timers.cpp).
void deliverTimerTick(unsigned id, std::uint32_t generation);
void killAllTimers();
void resetTimers();

// Text conversions: wide strings are UTF-32 on Linux.
std::string toUtf8(const std::wstring& text);
std::string nativePath(const std::wstring& path);  // UTF-8, backslashes become slashes

}  // namespace platform::sdl
