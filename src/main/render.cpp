// render.cpp — the show on the headless platform, written out as a PNG and/or recorded as
// a YUV4MPEG2 video.
#include "main/render.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <vector>

#include "controls/control_pictures.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "display/process_main.h"
#include "main/frame_checksum.h"
#include "main/y4m.h"
#include "platform/common/utf8.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/window.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

// Paths are UTF-8 everywhere; on Windows the PNG writer then opens them through the wide
// file calls, as openPath below does, so that any name the user types is the name written.
#ifdef _WIN32
#define STBIW_WINDOWS_UTF8
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace headless = platform::headless;

namespace {

int progressTotal = 0;

// A bar on stderr, redrawn about a hundred times over the run.
void drawProgress(int steps) {
    const int every = progressTotal / 100 > 0 ? progressTotal / 100 : 1;
    if (steps % every != 0 && steps != progressTotal) return;
    const int width = 40;
    const int filled = static_cast<int>(static_cast<long long>(steps) * width / progressTotal);
    std::fprintf(stderr, "\rrendering [%.*s%*s] %d/%d", filled,
                 "########################################", width - filled, "", steps, progressTotal);
    if (steps == progressTotal) std::fputc('\n', stderr);
}

// A UTF-8 path opened as itself: the narrow calls of Windows would read it in the local
// code page and write to some other name.
std::FILE* openPath(const std::string& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(platform::common::fromUtf8(path).c_str(), platform::common::fromUtf8(mode).c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

bool pathExists(const std::string& path) {
#ifdef _WIN32
    return _waccess(platform::common::fromUtf8(path).c_str(), 0) == 0;
#else
    return access(path.c_str(), F_OK) == 0;
#endif
}

void removePath(const std::string& path) {
#ifdef _WIN32
    _wremove(platform::common::fromUtf8(path).c_str());
#else
    std::remove(path.c_str());
#endif
}

// Find out now, not after a long render, whether the picture can be written.
bool pictureWritable(const std::string& path) {
    const bool existed = pathExists(path);
    std::FILE* probe = openPath(path, "ab");
    if (!probe) return false;
    std::fclose(probe);
    if (!existed) removePath(path);
    return true;
}

// The recording: opened (and its header written) before the run, one frame per present.
struct Recording {
    std::FILE* file = nullptr;
    bool toStdout = false;
    bool failed = false;
    std::vector<std::uint8_t> frame;
};
Recording recording;

bool openRecording(const std::string& path, int width, int height, int framesPerSecond) {
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        recording.file = stdout;
        recording.toStdout = true;
    } else {
        recording.file = openPath(path, "wb");
        if (!recording.file) return false;
    }
#ifdef SIGPIPE
    // A reader that stops early (ffmpeg with -t, head) is a write error, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::string header = y4mHeader(width, height, framesPerSecond);
    return std::fwrite(header.data(), 1, header.size(), recording.file) == header.size();
}

// Present hook, on the presenting thread: the window's picture after this present.
void recordFrame(int) {
    if (recording.failed || !recording.file) return;
    const headless::WindowImage image = headless::windowImage();
    y4mFrame(image.pixels.data(), image.width, image.height, recording.frame);
    if (std::fwrite(recording.frame.data(), 1, recording.frame.size(), recording.file) != recording.frame.size()) {
        recording.failed = true;
        keepRunning = 0;  // nothing more can be recorded: end the run at this frame
    }
}

bool closeRecording() {
    if (!recording.file) return true;
    const bool flushed = std::fflush(recording.file) == 0;
    const bool closed = recording.toStdout || std::fclose(recording.file) == 0;
    recording.file = nullptr;
    return flushed && closed && !recording.failed;
}

}  // namespace

int renderToPng(const LinuxOptions& options, const std::wstring& programPath) {
    if (options.render && !pictureWritable(options.renderOut)) {
        std::fprintf(stderr, "glimmerset: cannot write '%s'\n", options.renderOut.c_str());
        return 2;
    }
    applyStartOptions(options);  // target rate, quality, palette and seed
    if (!options.recordOut.empty() &&
        !openRecording(options.recordOut, options.width, options.height, startSettings.targetFps)) {
        std::fprintf(stderr, "glimmerset: cannot write the recording '%s'\n", options.recordOut.c_str());
        return 2;
    }
    headless::reset();
    headless::setScreenSize(options.width, options.height);
    headless::setDirectSurfaces(true);  // the picture is read between frames: nothing to copy out
    headless::setPrintMessageBoxes(true);
    if (recording.file) headless::setPresentHook(recordFrame);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    resetProcessState();
    frameStepLimit = options.frames;
    unattendedRun = 1;  // nobody is there to end a pause
    progressTotal = options.frames;
    onFrameStepped = (options.frames >= 200 && isatty(STDERR_FILENO)) ? drawProgress : nullptr;

    runEntry({programPath}, 1);

    if (!closeRecording()) {
        std::fprintf(stderr, "glimmerset: cannot write the recording '%s'\n", options.recordOut.c_str());
        return 1;
    }
    if (!headless::messageBoxes().empty()) return 1;  // already printed on stderr
    if (headless::presentCount() == 0) {
        std::fprintf(stderr, "glimmerset: no frame was drawn\n");
        return 1;
    }
    const headless::WindowImage image = headless::windowImage();
    if (options.checksum) std::printf("%s\n", checksumText(frameChecksum(image.pixels.data(), image.pixels.size())).c_str());
    if (!options.render) return 0;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // The frame buffer's alpha byte is arithmetic left-over that nothing displays.
        const std::uint32_t p = image.pixels[i];
        rgb[i * 3 + 0] = static_cast<unsigned char>(p >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(p >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(p);
    }
    if (!stbi_write_png(options.renderOut.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3)) {
        std::fprintf(stderr, "glimmerset: cannot write '%s'\n", options.renderOut.c_str());
        return 1;
    }
    return 0;
}
