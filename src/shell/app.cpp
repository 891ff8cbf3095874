// app.cpp — entry point, run modes and the main window.
#include "shell/app.h"

#include <cwctype>

#include "shell/frame_buffer.h"
#include "shell/settings_windows.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "shell/worker.h"

AppDescriptor app;
RunMode runMode = RunMode::Run;
platform::WindowHandle previewParent = 0;
platform::WindowHandle settingsOwner = 0;
platform::Rect previewClientRect{0, 0, 0, 0};
void (*processEntry)() = nullptr;
platform::WindowHandle mainWindow = 0;
platform::DeviceContext windowDC = 0;
std::wstring programPath;
wchar_t moduleName[256] = {0};
char moduleNameNarrow[256] = {0};

namespace {

bool equalsIgnoringCase(const std::wstring& a, const wchar_t* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return i == a.size() && b[i] == 0;
}

// Leading decimal digits, stopping at the first other character (an optional sign first).
long long leadingInteger(const std::wstring& s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
    long long value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        value = value * 10 + (s[i] - L'0');
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;  // clamp like a 32-bit parse
    }
    return negative ? -value : value;
}

}  // namespace

void initialiseApplication(void (*process)()) {
    app = AppDescriptor{};
    runMode = RunMode::Run;
    previewParent = 0;
    settingsOwner = 0;
    previewClientRect = {0, 0, 0, 0};
    mainWindow = 0;
    windowDC = 0;
    programPath.clear();
    moduleName[0] = 0;
    moduleNameNarrow[0] = 0;
    resetTimerSlots();
    resetWindowState();
    resetWorkerState();
    resetSettingsWindows();
    app.settingsProcess = settingsWait;
    app.previewPaint = paintPreview;
    eventHooks.onSettingsPaint = paintSettings;
    claimTimerSlot();                 // 255: claimed, never armed
    pacingSlot = claimTimerSlot();    // 254
    cursorSlot = claimTimerSlot();    // 253
    processEntry = process;
    requestScreenSize(7777777, 1024);
    platform::raiseTimerResolution();
}

void deriveModuleName(const std::wstring& path) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] == L'\\' || path[i] == L'/') start = i + 1;
    std::size_t n = 0;
    for (std::size_t i = start; i < path.size() && path[i] != L'.' && n < 255; ++i, ++n) {
        moduleName[n] = path[i];
        moduleNameNarrow[n] = static_cast<char>(path[i] & 0xFF);
    }
    moduleName[n] = 0;
    moduleNameNarrow[n] = 0;
}

bool chooseRunMode(const std::vector<std::wstring>& args) {
    runMode = RunMode::Run;
    settingsOwner = 0;
    if (args.size() < 2) return true;
    if (equalsIgnoringCase(args[1], L"/s")) return true;
    if (args.size() >= 3 && equalsIgnoringCase(args[1], L"/p")) {
        const long long handle = leadingInteger(args[2]);
        if (handle == 0) return false;
        previewParent = static_cast<platform::WindowHandle>(handle);
        runMode = RunMode::Preview;
        return true;
    }
    runMode = RunMode::Settings;
    if (args[1].size() > 3 && equalsIgnoringCase(args[1].substr(0, 3), L"/c:")) {
        const long long owner = leadingInteger(args[1].substr(3));
        if (owner > 0) settingsOwner = static_cast<platform::WindowHandle>(owner);
    }
    return true;
}

int runEntry(const std::vector<std::wstring>& args, int showCommand) {
    programPath = args.empty() ? std::wstring() : args[0];
    deriveModuleName(programPath);
    if (!chooseRunMode(args)) return 0;

    platform::WindowSpec spec{};
    spec.title = app.windowName.c_str();
    spec.procedure = windowProcedure;
    spec.showCommand = showCommand;
    if (runMode == RunMode::Preview) {
        if (!platform::clientRect(previewParent, previewClientRect)) return 0;
        spec.kind = platform::WindowKind::Child;
        spec.parent = previewParent;
        spec.x = 0;
        spec.y = 0;
        spec.width = previewClientRect.right - previewClientRect.left;
        spec.height = previewClientRect.bottom - previewClientRect.top;
        mainWindow = platform::createMainWindow(spec);
        if (!mainWindow) return 0;
    } else {
        if (runMode == RunMode::Settings) {
            app.windowStyle = platform::WindowKind::Captioned;
            app.windowWidth = app.settingsWidth;
            app.windowHeight = app.settingsHeight;
            processEntry = app.settingsProcess;
            spec.parent = settingsOwner;
            spec.clientWidth = app.settingsClientWidth;
            spec.clientHeight = app.settingsClientHeight;
        }
        spec.kind = app.windowStyle;
        spec.width = app.windowWidth;
        spec.height = app.windowHeight;
        spec.x = platform::screenWidth() / 2 - app.windowWidth / 2;
        spec.y = platform::screenHeight() / 2 - app.windowHeight / 2;
        const platform::WindowHandle window = platform::createMainWindow(spec);
        if (!window) return 0;
        mainWindow = window;
        platform::showWindow(mainWindow, showCommand);
        platform::updateWindow(mainWindow);
        windowDC = platform::windowDeviceContext(mainWindow);
        startWorker();
        if (runMode == RunMode::Run) platform::showCursor(app.showCursor != 0);
    }

    const int code = platform::runMessageLoop();
    if (windowDC && runMode != RunMode::Preview) {
        platform::releaseDeviceContext(mainWindow, windowDC);
        windowDC = 0;
    }
    return code;
}
