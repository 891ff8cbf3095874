// linux_main.cpp — the Linux program: the SDL2 window run, or the headless renderer.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "display/process_main.h"
#include "input/tuning.h"
#include "main/options.h"
#include "main/render.h"
#include "particles/scene.h"
#include "platform/common/utf8.h"
#include "platform/linux_bind.h"
#include "shell/app.h"
#include "shell/window.h"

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

// A tuning is a small text; anything larger than this is not one.
constexpr std::size_t maxTuningBytes = 1 << 20;

bool readTuningFile(const std::string& path, std::string& text, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot read tuning file '" + path + "'";
        return false;
    }
    text.assign(maxTuningBytes + 1, '\0');
    const std::size_t n = std::fread(text.data(), 1, text.size(), f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read tuning file '" + path + "'";
        return false;
    }
    if (n > maxTuningBytes) {
        error = "tuning file '" + path + "' is larger than 1 MiB";
        return false;
    }
    text.resize(n);
    return true;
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
    if (!options.tuningFile.empty()) {
        std::string text;
        if (!readTuningFile(options.tuningFile, text, error)) {
            std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
            return 2;
        }
        setTuningText(text);
    }
    if (options.render) {
        platform::selectLinuxBackend(platform::LinuxBackend::Headless);
        return renderToPng(options, programPath);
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
    platform::setRestartOptions(restart);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    std::vector<std::wstring> entryArgs{programPath};
    for (const auto& a : options.rest) entryArgs.push_back(widen(a));
    const int code = runEntry(entryArgs, 1);
    // A worker stopped by a close from outside is parked, not ended: leave without running
    // the static destructors under it.
    std::fflush(nullptr);
    _exit(code);
}
