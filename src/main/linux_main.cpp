// linux_main.cpp — the Linux program: the SDL2 window run, or the headless renderer.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "display/process_main.h"
#include "main/options.h"
#include "main/render.h"
#include "particles/scene.h"
#include "platform/linux_bind.h"
#include "shell/app.h"

namespace {

std::wstring widen(const std::string& s) {
    return std::filesystem::path(s).wstring();  // UTF-8 to wide characters
}

// The program's real path (markers and music live beside it), falling back to argv[0].
std::wstring realProgramPath(const char* argv0) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? widen(argv0 ? argv0 : "glimmerset") : exe.wstring();
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    std::vector<std::string> args(argv + 1, argv + argc);
    LinuxOptions options;
    std::string error;
    if (!parseLinuxOptions(args, options, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("glimmerset %s\n", GLIMMERSET_VERSION);
        return 0;
    }
    const std::wstring programPath = realProgramPath(argc > 0 ? argv[0] : nullptr);
    createObjectPools();  // the pools live as long as the program
    if (options.render) {
        platform::selectLinuxBackend(platform::LinuxBackend::Headless);
        return renderToPng(options, programPath);
    }

    platform::selectLinuxBackend(platform::LinuxBackend::Desktop);
    platform::setWindowedMode(options.window);
    initialiseApplication(processMain);
    std::vector<std::wstring> entryArgs{programPath};
    for (const auto& a : options.rest) entryArgs.push_back(widen(a));
    return runEntry(entryArgs, 1);
}
