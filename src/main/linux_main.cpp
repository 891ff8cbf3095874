// linux_main.cpp — the Linux program: the SDL2 window run, the headless renderer, the
// XScreenSaver hack, the Wayland screen saver, or the idle watcher that starts it.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "idle/idle_watcher.h"
#include "shell/thread_pacing.h"
#include "input/tuning.h"
#include "main/linux_bind.h"
#include "particles/scene.h"
#include "platform/common/decision_log.h"
#include "platform/common/out_of_memory.h"
#include "platform/common/utf8.h"
#include "platform/platform.h"
#include "renderer/options.h"
#include "platform/common/output_file.h"
#include "renderer/render.h"
#include "renderer/tuning_file.h"
#include "shell/app.h"
#include "shell/errors.h"
#include "shell/window.h"
#include "show/process_main.h"

namespace {

std::wstring widen(const std::string& s) {
    return platform::common::fromUtf8(s);
}

// The program's real path (markers and music live beside it), falling back to argv[0].
std::wstring realProgramPath(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return widen(ec ? std::string(argv0 ? argv0 : "glimmerset") : exe.string());
}

// The savers, the hack and the Wayland one, run alike once their windows are open.

// A saver that could not open its windows says why and ends with code 2.
[[noreturn]] void refuseSaver(const std::string& error) {
    std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
    std::fflush(nullptr);
    _exit(2);
}

// The show in the saver's windows, until it ends; its exit code.
int runSaverShow(const LinuxOptions& options, const std::wstring& programPath) {
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    applyStartOptions(options);
    threadPacing.adaptive = true;  // a live run: without --threads, as many threads as its frames need
    const int code = runEntry({programPath}, 1);
    std::fflush(nullptr);
    return code;
}

// A tuning's REPEAT: the same program again in this process, which the daemon or the idle
// manager knows and will end; the options (and XSCREENSAVER_WINDOW) carry over. Otherwise
// the end, as in the window run: the parked worker must not see static destructors.
[[noreturn]] void endSaver(int code, bool restart, char** argv) {
    if (restart) execv("/proc/self/exe", argv);
    _exit(code);
}

// The hack: the show in a window the program is given (the daemon's, a preview, the root).
[[noreturn]] void runHack(const HackWindow& target, const LinuxOptions& options, const std::wstring& programPath,
                          char** argv) {
    platform::selectLinuxBackend(platform::LinuxBackend::Hack);
    std::string error;
    if (!platform::openHackWindow(target.root, target.id, error)) refuseSaver(error);
    platform::common::noteFrameSize(platform::screenWidth(), platform::screenHeight());
    const int code = runSaverShow(options, programPath);
    endSaver(code, platform::hackRestartRequested(), argv);
}

// The Wayland saver: the show on one output, black on the others, until the user returns.
[[noreturn]] void runWaylandSaver(const LinuxOptions& options, const std::wstring& programPath, char** argv) {
    platform::selectLinuxBackend(platform::LinuxBackend::Wayland);
    std::string error;
    if (!platform::openWaylandSaver(options.outputName, error)) refuseSaver(error);
    platform::common::noteFrameSize(platform::screenWidth(), platform::screenHeight());
    const int code = runSaverShow(options, programPath);
    const bool restart = platform::waylandRestartRequested();
    platform::closeWaylandSaver();
    endSaver(code, restart, argv);
}

// The idle watcher: the saver it starts gets the same output and settings, and the tuning
// by its full path (the watcher may have been started from anywhere).
[[noreturn]] void runIdleWatcher(const LinuxOptions& options) {
    std::vector<std::string> saver{"--wayland-saver"};
    if (!options.outputName.empty()) saver.insert(saver.end(), {"--output", options.outputName});
    if (!options.tuningFile.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(options.tuningFile, ec);
        saver.insert(saver.end(), {"--tuning", ec ? options.tuningFile : absolute.string()});
    }
    for (const auto& a : startOptionArguments(options)) saver.push_back(a);
    const int code = platform::wayland::idle::runIdleWatcher(options.idleSeconds, options.outputName, saver);
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // A program started through /proc/self/exe (the idle watcher's saver, a REPEAT) would
    // otherwise be called "exe" by ps, top and pgrep.
    prctl(PR_SET_NAME, "glimmerset");
    // Out of memory, on any thread of any mode, is one line and code 1, not an abort.
    platform::common::installOutOfMemoryEnd(removeOutputTemporaries);
    outOfMemoryReport = [] { platform::common::endOutOfMemory(); };  // the show's own blocks too
    std::vector<std::string> args(argv + 1, argv + argc);
    LinuxOptions options;
    std::string error;
    if (!parseLinuxOptions(args, options, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    platform::common::setDecisionLog(options.verbose);
    if (options.help) {
        std::fputs(usageText(), stdout);
        return finishStandardOutput(0);
    }
    if (options.version) {
        std::printf("glimmerset %s\n", GLIMMERSET_VERSION);
        return finishStandardOutput(0);
    }
    HackWindow hack;
    if (!chooseHackWindow(options, std::getenv("XSCREENSAVER_WINDOW"), hack, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    // The daemon or the idle manager may end a saver at any moment.
    if (hack.active || options.waylandSaver || options.idleSeconds > 0) platform::installSaverEndSignals();
    const std::wstring programPath = realProgramPath(argc > 0 ? argv[0] : nullptr);
    createObjectPools();  // the pools live as long as the program
    if (!options.tuningFile.empty()) {
        std::string text;
        std::FILE* file = std::fopen(options.tuningFile.c_str(), "rb");
        const int openError = errno;
        if (!readTuningFile(file, openError, options.tuningFile, text, error)) {
            std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
            return 2;
        }
        for (const std::string& line : tuningFileRemarks(text, options.tuningFile))
            std::fprintf(stderr, "glimmerset: %s\n", line.c_str());
        setTuningText(text);
    }
    if (options.idleSeconds > 0) runIdleWatcher(options);
    if (hack.active) runHack(hack, options, programPath, argv);
    if (options.waylandSaver) runWaylandSaver(options, programPath, argv);
    if (options.headless()) {
        platform::selectLinuxBackend(platform::LinuxBackend::Headless);
        platform::common::noteFrameSize(options.width, options.height);
        return finishStandardOutput(renderToPng(options, programPath));
    }

    platform::selectLinuxBackend(platform::LinuxBackend::Desktop);
    platform::setWindowedMode(options.window);
    std::vector<std::string> restart;
    if (options.window) restart.push_back("--window");
    if (!options.tuningFile.empty()) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(options.tuningFile, ec);
        restart.push_back("--tuning");
        restart.push_back(ec ? options.tuningFile : absolute.string());
    }
    for (const auto& a : startOptionArguments(options)) restart.push_back(a);
    platform::setRestartOptions(restart);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    applyStartOptions(options);
    threadPacing.adaptive = true;  // a live run: without --threads, as many threads as its frames need
    std::vector<std::wstring> entryArgs{programPath};
    for (const auto& a : options.rest) entryArgs.push_back(widen(a));
    const int code = runEntry(entryArgs, 1);
    std::string displayError;
    if (platform::desktopDisplayFailed(displayError)) {
        std::fprintf(stderr, "glimmerset: cannot open a window: %s; --render draws without one\n",
                     displayError.c_str());
        std::fflush(nullptr);
        _exit(2);
    }
    // A worker stopped by a close from outside is parked, not ended: leave without running
    // the static destructors under it.
    std::fflush(nullptr);
    _exit(code);
}
