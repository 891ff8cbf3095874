// platform.h — the one interface between the Glimmerset core and the operating system.
//
// Contract (read this before writing a backend or calling one):
//  * The core is written against the semantics the saver was designed on: window
//    messages with (wParam, lParam) words, Windows virtual-key codes as plain ints,
//    window timers with identifiers, a message box, an 8-bit text clipboard, "open"
//    through the shell and a millisecond clock. Message and key numbers live in
//    src/platform/messages.h; a backend translates its native events into them.
//  * Every executable answers every function below through one binding (src/main/*_bind.cpp):
//    the Windows saver's forwards to win32/, the tests' and the renderer's to headless/,
//    the page's to web/ (to headless/ in its render mode), and the Linux program's to the
//    one of sdl/, xhack/, wayland/ and headless/ its entry point chose. A missing function
//    is a link error, never a run-time stub.
//  * A backend need not write every group itself (platform_functions.inc names the groups):
//    time, threads and the process's end of sdl/, xhack/ and wayland/ are the POSIX ones
//    of common/posix/ (headless/ keeps its virtual clock), the two savers share one poll loop (the message loop and the restart) and one answer
//    to what a saver must not do (keys, message boxes, the clipboard, opening, the
//    launcher), and pictures and files are common/'s, as they are for the page. Windows
//    reads its files and resources through its own API; every backend decodes pictures
//    with common/'s decoder.
//  * Native events become calls of the window procedure given to createMainWindow, on
//    the user-interface thread, in the order they arrived. Timer ticks arrive there too.
//  * sendMessage is synchronous from either thread: when the worker sends, it waits until
//    the user-interface thread has handled the message. postQuit ends runMessageLoop.
//  * A backend contains no show logic; the core contains no platform calls.
//  * Pixels are 0xAARRGGBB words; the frame surface has no row padding and is bottom-up
//    unless the backend says otherwise (surfaceTopDown).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using WindowHandle = std::uintptr_t;  // 0 = none
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using WindowProcedure = std::intptr_t (*)(WindowHandle, unsigned message, WParam, LParam);

struct Rect { int left, top, right, bottom; };

enum class WindowKind {
    FullScreen,  // popup covering the screen (the saver's run)
    Captioned,   // small window with caption and system menu (settings)
    Child        // disabled child filling a parent's client area (preview)
};

struct WindowSpec {
    WindowKind kind;
    const wchar_t* title;      // also the class name on Windows
    int x, y, width, height;
    WindowHandle parent;       // Child: the window it fills; Captioned: its owner (0 = none)
    WindowProcedure procedure;
    int showCommand;           // as received by the entry point
    // Captioned, where the window system draws the frame: the client area the window must
    // hold (0 = none asked). That backend puts the frame round it at the screen's DPI and
    // centres the window on its owner, or where x, y, width, height would be centred; and
    // a window with an owner closes when its owner goes. Backends that draw no frame of
    // their own, and know no owners, use x, y, width, height as they are.
    int clientWidth = 0, clientHeight = 0;
};

struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;               // 0xAARRGGBB, rows top to bottom
};

// --- window --------------------------------------------------------------------------
int screenWidth();                                   // primary screen, pixels
int screenHeight();
bool clientRect(WindowHandle window, Rect& out);     // false if the handle is not a window
WindowHandle createMainWindow(const WindowSpec& spec); // 0 on failure; sends the create message
void showWindow(WindowHandle window, int showCommand);
void updateWindow(WindowHandle window);              // one synchronous paint
void bringToFront(WindowHandle window);
int showCursor(bool show);                           // display counter after the change

// --- events ----------------------------------------------------------------------------
int runMessageLoop();                                // returns the quit code
void postQuit(int code);
std::intptr_t sendMessage(WindowHandle window, unsigned message, WParam w, LParam l);
std::intptr_t defaultWindowProcedure(WindowHandle window, unsigned message, WParam w, LParam l);

// --- frame surface and copy ----------------------------------------------------------
// A surface is a 32-bit pixel block the core draws into and copies to the window, without
// row padding. It is bottom-up, except where a backend hands out a window's own top-down
// image to draw in directly (surfaceTopDown): its present then has nothing to copy.
// The device context of a window is an opaque handle: paint and present go through it.
using DeviceContext = std::uintptr_t;                // 0 = none
using Surface = std::uintptr_t;                      // 0 = none
DeviceContext windowDeviceContext(WindowHandle window);
void releaseDeviceContext(WindowHandle window, DeviceContext dc);
DeviceContext beginPaint(WindowHandle window);
void endPaint(WindowHandle window);
Surface createSurface(DeviceContext dc, int width, int height, std::uint32_t** pixels);
void destroySurface(Surface surface);
bool surfaceTopDown(Surface surface);                // memory row 0 is the picture's top row
// The core is about to change the presented pixels of a rectangle (picture coordinates)
// before the next present: it puts back what the overlays covered, or fills a new border
// after the image size changed. A window that shows
// the surface itself, not a copy of it, keeps what it showed there; where a present
// copies, there is nothing to do.
void keepPresentedPicture(Surface surface, int x, int y, int width, int height);
// Copies the rectangle (x, y, width, height) in picture coordinates (row 0 at the top).
void copySurfaceToWindow(DeviceContext dc, Surface surface, int x, int y, int width, int height);
// Called by the worker before each frame: returns once the window wants a new one. Where
// the display paces its clients (a Wayland compositor's frame callbacks) that is when an
// output has shown the last present, and never while nothing of the window is seen
// (outputs powered down or hidden); everywhere else, and once the run ends, at once. The
// wait is no part of a frame's measured time.
void awaitFrameTurn();

// Draws a decoded picture unscaled with its top-left corner at (x, y) of a window's client
// area through that window's device context (the preview and settings pictures), clipped
// to the client area. The picture's alpha byte is ignored: the pixels are copied as they are.
void paintPicture(DeviceContext dc, const DecodedPicture& picture, int x, int y);

// --- timers (window timers of the main window; ticks are timer messages) --------------
bool setTimer(WindowHandle window, unsigned id, unsigned periodMs);
bool killTimer(WindowHandle window, unsigned id);

// --- time ----------------------------------------------------------------------------
std::uint32_t milliseconds();                        // multimedia clock, 1 ms resolution
std::uint32_t tickCount();                           // system tick count
void sleepMilliseconds(unsigned ms);
void raiseTimerResolution();

// --- threads and the process ----------------------------------------------------------
bool startThread(void (*body)());                    // detached; never joined
// The calling thread's id: never 0, and unique among the threads that are running. Where
// the worker is a fiber of the user-interface thread (the web page), both sides have one.
std::uint64_t currentThreadId();
// Writes `line` (one line, without its end) where the program's diagnostics go (standard
// error; on Windows also the debugger's output) and ends the whole process at once with
// `code`: every thread, no static destructors, no library's exit code. For a thread that
// cannot be stopped and may hold any lock; it does not return.
void endProcessAtOnce(int code, const std::string& line);

// --- keyboard ------------------------------------------------------------------------
std::uint16_t asyncKeyState(int virtualKey);         // non-zero while down or pressed since last query
// Whether the viewer's keys steer the show in this window: the desktop window, the Windows
// saver and the page's live show answer yes; the savers that any key ends or that take no
// key, and the renderer, no. Only where they do does the show put up its key hints and its
// frame-rate meter by itself.
bool keysSteerShow();

// --- dialogs -------------------------------------------------------------------------
enum class MessageIcon { None, Error, Information };
void messageBox(WindowHandle owner, const std::wstring& text, const std::wstring& caption,
                MessageIcon icon);

// --- clipboard (8-bit text) ----------------------------------------------------------
bool readClipboardText(std::string& out);
bool writeClipboardText(const std::string& text);

// --- shell ---------------------------------------------------------------------------
bool openWithDefaultProgram(const std::wstring& pathOrUrl);  // never through a command line
bool restartProgram(const std::wstring& programPath);

// --- resources and pictures ----------------------------------------------------------
bool resourceBytes(const std::string& name, std::vector<std::uint8_t>& out);  // case-insensitive
bool decodePicture(const std::uint8_t* bytes, std::size_t size, DecodedPicture& out);
bool decodePictureFile(const std::wstring& path, DecodedPicture& out);

// --- files ---------------------------------------------------------------------------
bool fileExists(const std::wstring& path);
bool firstFileMatching(const std::wstring& folder, const std::wstring& prefix, std::wstring& name);
bool readSmallFile(const std::wstring& path, std::size_t limit, std::string& out);

// --- launcher ------------------------------------------------------------------------
bool sendToLauncher(unsigned message, WParam w, LParam l);  // false when no launcher runs

}  // namespace platform

// Backends implement the functions above in a namespace of their own (platform::headless,
// platform::sdl, ...) by including this list with PLATFORM_FN declaring each one; a
// binding file then defines the platform:: functions by forwarding to one backend (or,
// in the Linux program, to the one chosen at start-up: the window or the renderer).

