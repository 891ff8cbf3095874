// app.h — the application shell: run modes, the one window, and how a run starts.
//
// Contract between the shell and the show:
//  * main() selects a platform backend, calls initialiseApplication() (the start-up
//    values: descriptor, timer slots, screen size, timer resolution), then runEntry() with
//    the Windows-style arguments. runEntry returns the exit code, always 0.
//  * The user-interface thread owns the window and runs windowProcedure (window.h); the
//    worker thread runs `processEntry` (the show, or the settings wait) (worker.h).
//  * The two threads share only single atomic words: close flags, input state, timer
//    phases and the flags timer callbacks set for the frame loop.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

enum class RunMode { Run, Preview, Settings };

struct AppDescriptor {
    int showCursor = 0;                         // argument of the single cursor call at start
    int windowWidth = 0, windowHeight = 0;      // main window size (the screen's, at start)
    std::wstring windowName = L"ScreenHarbor ScreenSaver";
    platform::WindowKind windowStyle = platform::WindowKind::FullScreen;
    int settingsWidth = 238, settingsHeight = 242;  // outer size, where no frame is drawn round it
    int settingsClientWidth = 232, settingsClientHeight = 217;  // the settings picture's size
    void (*settingsProcess)() = nullptr;        // replaces processEntry in Settings mode
    void (*previewPaint)() = nullptr;           // every paint of the preview window
    int cursorHideDelay = 2000;                 // ms
};

extern AppDescriptor app;
extern RunMode runMode;
extern platform::WindowHandle previewParent;
extern platform::WindowHandle settingsOwner;   // the window after "/c:" (display settings), or 0
extern platform::Rect previewClientRect;
extern void (*processEntry)();
extern platform::WindowHandle mainWindow;
extern platform::DeviceContext windowDC;
extern std::wstring programPath;
extern wchar_t moduleName[256];
extern char moduleNameNarrow[256];

// The start-up values of the shell (what static initialisation does on Windows): the
// descriptor, the three claimed timer slots, `processEntry`, the full-screen size request
// and the timer resolution. Also resets the shell's records, for tests.
void initialiseApplication(void (*process)());

// Module name: the file name of args[0] without folder (last backslash or slash) and
// without anything from its first full stop, at most 255 characters.
void deriveModuleName(const std::wstring& path);

// Run mode from the arguments after the program path. Returns false when the run must
// end at once ("/p" with a handle that reads as 0). "/c:HANDLE", as the display settings
// start the settings window, also sets settingsOwner: the window then belongs to that one.
bool chooseRunMode(const std::vector<std::wstring>& args);

// The entry point: module name, run mode, window, worker, message loop. Returns 0.
int runEntry(const std::vector<std::wstring>& args, int showCommand);
