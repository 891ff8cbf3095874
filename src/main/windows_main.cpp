// windows_main.cpp — the Windows screen saver (Glimmerset.scr): the system starts it with
// /s, /p HWND or /c, and the shell's entry point does the rest.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "shell/thread_pacing.h"
#include "particles/scene.h"
#include "shell/app.h"
#include "shell/window.h"
#include "show/process_main.h"

namespace {

// The arguments as the system splits its wide command line; argument 0 is the program.
std::vector<std::wstring> commandLineArguments() {
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (split == nullptr) return args;
    for (int i = 0; i < count; ++i) args.emplace_back(split[i]);
    LocalFree(split);
    return args;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    const std::vector<std::wstring> args = commandLineArguments();
    createObjectPools();  // the pools live as long as the program
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    threadPacing.adaptive = true;  // the saver's run: as many render threads as its frames need
    const int code = runEntry(args, showCommand);
    // A worker stopped by a close from outside is parked, not ended, and the render threads
    // wait for work: end every thread at once, without the static destructors and the
    // libraries' detach calls running under them (under Wine such an ExitProcess now and
    // then hangs until the process is killed).
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));  // only if the call above could not end us
}
