// windows_render_main.cpp — glimmerset.exe, the headless renderer on Windows: the same
// options and pictures as `glimmerset --render` on Linux.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "input/tuning.h"
#include "particles/scene.h"
#include "platform/common/out_of_memory.h"
#include "platform/common/utf8.h"
#include "renderer/options.h"
#include "platform/common/output_file.h"
#include "renderer/render.h"
#include "renderer/tuning_file.h"
#include "shell/errors.h"

namespace {

std::wstring ownPath(const wchar_t* argv0) {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return argv0 != nullptr ? argv0 : L"glimmerset.exe";
    return std::wstring(path.data(), length);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Out of memory, on any thread, is one line and code 1, not an abort.
    platform::common::installOutOfMemoryEnd(removeOutputTemporaries);
    outOfMemoryReport = [] { platform::common::endOutOfMemory(); };  // the show's own blocks too
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(platform::common::toUtf8(argv[i]));
    LinuxOptions options;
    std::string error;
    if (!parseLinuxOptions(args, options, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        std::fputs("\nOn Windows this program only renders (--render, --record); the saver is Glimmerset.scr.\n", stdout);
        return finishStandardOutput(0);
    }
    if (options.version) {
        std::printf("glimmerset %s\n", GLIMMERSET_VERSION);
        return finishStandardOutput(0);
    }
    if (!options.headless()) {
        std::fprintf(stderr, "glimmerset: on Windows this program only renders (--render or --record); "
                             "the saver itself is Glimmerset.scr\n");
        return 2;
    }
    createObjectPools();  // the pools live as long as the program
    if (!options.tuningFile.empty()) {
        std::string text;
        const std::wstring widePath = platform::common::fromUtf8(options.tuningFile);
        std::FILE* file = _wfopen(widePath.c_str(), L"rb");
        const int openError = errno;
        if (!readTuningFile(file, openError, options.tuningFile, text, error)) {
            std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
            return 2;
        }
        for (const std::string& line : tuningFileRemarks(text, options.tuningFile))
            std::fprintf(stderr, "glimmerset: %s\n", line.c_str());
        setTuningText(text);
    }
    platform::common::noteFrameSize(options.width, options.height);
    const int code = finishStandardOutput(renderToPng(options, ownPath(argc > 0 ? argv[0] : nullptr)));
    std::fflush(nullptr);
    ExitProcess(static_cast<UINT>(code));
}
