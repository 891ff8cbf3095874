// render.cpp — the show on the headless platform, written out as a PNG.
#include "main/render.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "controls/control_pictures.h"
#include "controls/tuning_control.h"
#include "display/process_main.h"
#include "platform/headless/headless_backend.h"
#include "shell/app.h"
#include "shell/window.h"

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

}  // namespace

int renderToPng(const LinuxOptions& options, const std::wstring& programPath) {
    // Find out now, not after a long render, whether the picture can be written.
    {
        const bool existed = access(options.renderOut.c_str(), F_OK) == 0;
        std::FILE* probe = std::fopen(options.renderOut.c_str(), "ab");
        if (!probe) {
            std::fprintf(stderr, "glimmerset: cannot write '%s'\n", options.renderOut.c_str());
            return 2;
        }
        std::fclose(probe);
        if (!existed) std::remove(options.renderOut.c_str());
    }
    headless::reset();
    headless::setScreenSize(options.width, options.height);
    headless::setPrintMessageBoxes(true);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    resetProcessState();
    frameStepLimit = options.frames;
    unattendedRun = 1;  // nobody is there to end a pause
    startSeed = options.haveSeed ? static_cast<long long>(options.seed) : -1;
    progressTotal = options.frames;
    onFrameStepped = (options.frames >= 200 && isatty(STDERR_FILENO)) ? drawProgress : nullptr;

    runEntry({programPath}, 1);

    if (!headless::messageBoxes().empty()) return 1;  // already printed on stderr
    if (headless::presentCount() == 0) {
        std::fprintf(stderr, "glimmerset: no frame was drawn\n");
        return 1;
    }
    const headless::WindowImage image = headless::windowImage();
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
