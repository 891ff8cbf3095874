// render.cpp — the show on the headless platform, written out as a PNG and/or recorded as
// a YUV4MPEG2 video.
#include "renderer/render.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "platform/headless/headless_backend.h"
#include "renderer/frame_checksum.h"
#include "platform/common/output_file.h"
#include "renderer/progress_bar.h"
#include "renderer/y4m.h"
#include "shell/app.h"
#include "shell/window.h"
#include "show/process_main.h"

// The PNG is encoded in memory and written through OutputFile, which opens UTF-8 names as
// themselves on every system and reports every failed write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace headless = platform::headless;

namespace {

// One line on stderr, in place of the progress bar if it is up: never glued onto it.
void say(const std::string& line) {
    clearProgressBar();
    std::fprintf(stderr, "glimmerset: %s\n", line.c_str());
}

// The recording: opened (and its header written) before the run, one frame per present.
struct Recording {
    OutputFile file;         // a file of its own, or standard output ("-")
    bool active = false;
    bool failed = false;
    int frames = 0;          // written so far
    std::vector<std::uint8_t> frame;
};
Recording recording;

bool writeRecording(const void* bytes, std::size_t size) { return recording.file.write(bytes, size); }

bool openRecording(const std::string& path, int width, int height, int framesPerSecond, std::string& error) {
    recording.failed = false;
    recording.frames = 0;
    if (!recording.file.open(path, error)) return false;
    recording.active = true;
    const std::string header = y4mHeader(width, height, framesPerSecond);
    if (writeRecording(header.data(), header.size())) return true;
    error = "cannot write the recording " + (path == "-" ? std::string("to standard output") : "'" + path + "'");
    return false;
}

// Present hook, on the presenting thread: the window's picture after this present.
void recordFrame(int) {
    if (recording.failed || !recording.active) return;
    const headless::WindowImage image = headless::windowImage();
    y4mFrame(image.pixels.data(), image.width, image.height, recording.frame);
    if (!writeRecording(recording.frame.data(), recording.frame.size())) {
        recording.failed = true;
        keepRunning = 0;  // nothing more can be recorded: end the run at this frame
        return;
    }
    ++recording.frames;
}

// Completes the recording: false (and no file left) when any part of it was not written.
bool finishRecording(bool runSucceeded, std::string& error) {
    if (!recording.active) return true;
    recording.active = false;
    if (!runSucceeded) {
        recording.file.discard();  // a run that failed leaves no video that looks complete
        return true;
    }
    return recording.file.commit(error);
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The last frame as a PNG's bytes (RGB, rows from the top).
std::vector<unsigned char> encodePng(const headless::WindowImage& image) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        // The frame buffer's alpha byte is arithmetic left-over that nothing displays.
        const std::uint32_t p = image.pixels[i];
        rgb[i * 3 + 0] = static_cast<unsigned char>(p >> 16);
        rgb[i * 3 + 1] = static_cast<unsigned char>(p >> 8);
        rgb[i * 3 + 2] = static_cast<unsigned char>(p);
    }
    std::vector<unsigned char> png;
    if (!stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, rgb.data(), image.width * 3))
        png.clear();
    return png;
}

}  // namespace

int renderToPng(const LinuxOptions& options, const std::wstring& programPath) {
    installOutputCleanup();
#ifdef SIGPIPE
    // A reader that stops early (ffmpeg with -t, head) is a write error, not a killed process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::string error;
    for (const std::string& warning : outputNameWarnings(options))
        std::fprintf(stderr, "glimmerset: warning: %s\n", warning.c_str());
    // Both temporaries are made before the run: a folder that takes no file is
    // found out now, not after a long render.
    OutputFile picture;
    if (options.render && !picture.open(options.renderOut, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    applyStartOptions(options);  // target rate, quality, palette and seed
    if (!options.recordOut.empty() &&
        !openRecording(options.recordOut, options.width, options.height, startSettings.targetFps, error)) {
        std::fprintf(stderr, "glimmerset: %s\n", error.c_str());
        return 2;
    }
    headless::reset();
    headless::setScreenSize(options.width, options.height);
    // The picture is read between frames: nothing to copy out. GLIMMERSET_COPIED_SURFACES
    // makes the window keep a picture of its own that each present copies into, as the
    // SDL2 window and some X visuals do, so that a test can check both give the same bytes.
    const char* copied = std::getenv("GLIMMERSET_COPIED_SURFACES");
    headless::setDirectSurfaces(copied == nullptr || *copied == '\0' || *copied == '0');
    headless::setPrintMessageBoxes(true);
    headless::setBeforePrintedMessageBox(clearProgressBar);
    // A tuning's seed of -1, or none, promises a different show every run: that seed comes
    // from the machine's clock, while the virtual one still paces every frame.
    headless::setMachineTickCount(true);
    if (recording.active) headless::setPresentHook(recordFrame);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    resetProcessState();
    frameStepLimit = options.frames;
    unattendedRun = 1;  // nobody is there to end a pause
    onFrameStepped = startProgressBar(options.frames, isatty(STDERR_FILENO) != 0) ? drawProgressBar : nullptr;

    runEntry({programPath}, 1);
    onFrameStepped = nullptr;
    clearProgressBar();  // a run that ended early leaves it half drawn

    const bool shown = headless::messageBoxes().empty();  // else already printed on stderr
    const bool drawn = headless::presentCount() != 0;
    if (shown && !drawn) say("no frame was drawn");
    if (!finishRecording(shown && drawn, error)) {
        say(error);
        return 1;
    }
    if (!shown || !drawn) return 1;
    // Fewer steps than asked, with nothing gone wrong: the tuning's EXIT (or REPEAT, which a
    // render does not follow) ended the run, and its last frame is the picture. A recording
    // holds the frames presented, the fade-out's too, which need not be the steps' number.
    if (framesStepped < options.frames)
        say("the tuning ended the run after " + std::to_string(framesStepped) + " of " +
            std::to_string(options.frames) + " frame steps" +
            (headless::restartRequests().empty() ? "" : " at its REPEAT (a render plays it once)") +
            (options.recordOut.empty() ? "" : "; " + std::to_string(recording.frames) + " frames recorded"));
    const headless::WindowImage image = headless::windowImage();
    if (options.checksum) std::printf("%s\n", checksumText(frameChecksum(image.pixels.data(), image.pixels.size())).c_str());
    if (!options.render) return 0;
    const std::vector<unsigned char> png = encodePng(image);
    if (png.empty()) {
        say("cannot encode the picture");
        return 1;  // the temporary goes with `picture`
    }
    picture.write(png.data(), png.size());
    if (!picture.commit(error)) {
        say(error);
        return 1;
    }
    return 0;
}
