// web_main.cpp — the web program: the live show on the page's canvas, or the page's render
// mode (web_params.h says which the address asks for).
//
// The live show runs as the desktop's window run does, with one render thread. A run that
// the viewer ends (Esc, the close box) leaves full screen and the show starts again: a page
// never goes blank. A tuning's REPEAT plays it again in place.
//
// The render mode is the Linux renderer's run (render.cpp) on the same headless backend:
// virtual clock, unattended, the frame-step limit. The last presented frame goes to the
// canvas and its checksum (frame_checksum.h) into <output id="checksum">, with the time the
// frames took (their own time: the page's turns in between are left out).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "controls/control_pictures.h"
#include "controls/start_settings.h"
#include "controls/tuning_control.h"
#include "input/tuning.h"
#include "main/web_params.h"
#include "particles/scene.h"
#include "platform/common/utf8.h"
#include "platform/headless/headless_backend.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_fiber.h"
#include "renderer/frame_checksum.h"
#include "shell/app.h"
#include "shell/render_pool.h"
#include "shell/window.h"
#include "shell/worker.h"
#include "show/process_main.h"
#include "show/show_reset.h"

// The page's side (page.js gives window.glimmersetPage; without it these do nothing).
EM_JS(char*, glimmerset_page_parameter, (const char* name), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const bytes = lengthBytesUTF8(value) + 1;
    const buffer = _malloc(bytes);
    stringToUTF8(value, buffer, bytes);
    return buffer;
});

EM_JS(void, glimmerset_page_call, (const char* what, const char* text, int a, int b, int c), {
    const page = window.glimmersetPage;
    const name = UTF8ToString(what);
    if (page && typeof page[name] === 'function') page[name](UTF8ToString(text), a, b, c);
});

EM_JS(void, glimmerset_page_picture, (const unsigned char* rgba, int width, int height), {
    const canvas = document.getElementById('show');
    if (!canvas) return;
    canvas.width = width;
    canvas.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    canvas.getContext('2d', {alpha: false}).putImageData(new ImageData(pixels, width, height), 0, 0);
});

namespace {

namespace headless = platform::headless;
namespace web = platform::web;

// The program's name as the desktop's is derived from its file: "glimmerset".
const std::wstring programPath = L"/glimmerset";

// A run shorter than this that ends by itself is not started again: something stops it.
constexpr double shortestRestartedRunMs = 3000;
constexpr double progressEveryMs = 100;

void pageCall(const char* what, const std::string& text = {}, int a = 0, int b = 0, int c = 0) {
    glimmerset_page_call(what, text.c_str(), a, b, c);
}

std::optional<std::string> parameter(const char* name) {
    char* value = glimmerset_page_parameter(name);
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    std::free(value);
    return text;
}

// The settings every run of the page starts from: the show's own, drawn on one thread.
void startValues(const PageRequest& request) {
    startSettings = StartSettings{};
    startSeed = -1;
    renderThreadSetting = 1;  // the page has one thread
    if (request.hasTuning) setTuningText(request.tuning);
}

// --- render mode ---------------------------------------------------------------------

struct RenderProgress {
    int total = 0;
    int done = 0;  // frame steps so far: fewer than the total when the tuning ended the run
    double lastShown = 0;
    double started = 0;            // page clock when the run began
    double pageTurnsMs = 0;        // time the page had in between (progress, its turns)
    std::vector<double> stepEnds;  // the run's own ms at the end of each frame step
};
RenderProgress progress;

// On the worker, after every frame step: the step's end is noted, and now and then the page
// shows how far it is and gets its turn so that the tab stays alive.
void showProgress(int steps) {
    progress.done = steps;
    const double now = web::pageClock();
    progress.stepEnds.push_back(now - progress.started - progress.pageTurnsMs);
    if (now - progress.lastShown < progressEveryMs && steps != progress.total) return;
    progress.lastShown = now;
    pageCall("progress", {}, steps, progress.total);
    web::workerYield(0);
    progress.pageTurnsMs += web::pageClock() - now;
}

// The step ends as the page gets them: milliseconds with three decimals, space-separated.
std::string stepEndsText() {
    std::string text;
    char number[32];
    for (const double ms : progress.stepEnds) {
        std::snprintf(number, sizeof number, "%s%.3f", text.empty() ? "" : " ", ms);
        text += number;
    }
    return text;
}

int renderPage(const PageRequest& request) {
    web::selectPageMode(web::PageMode::Render);
    startValues(request);
    headless::reset();
    headless::setScreenSize(request.width, request.height);
    headless::setDirectSurfaces(true);  // the picture is read between frames: nothing to copy out
    // As in the Linux renderer: a tuning that leaves its seed to the clock gets the real
    // one, a different show every run; the virtual clock still paces the frames.
    headless::setMachineTickCount(true);
    initialiseApplication(processMain);
    eventHooks.onCreate = setLogoTint;
    resetProcessState();
    frameStepLimit = request.frames;
    unattendedRun = 1;  // nobody is there to end a pause
    progress = RenderProgress{};
    progress.total = request.frames;
    progress.started = progress.lastShown = web::pageClock();
    progress.stepEnds.reserve(static_cast<std::size_t>(request.frames));
    onFrameStepped = showProgress;
    pageCall("state", "rendering", request.width, request.height, request.frames);

    runEntry({programPath}, 1);

    const auto boxes = headless::messageBoxes();
    if (!boxes.empty() || headless::presentCount() == 0) {
        pageCall("notice", boxes.empty() ? std::string("no frame was drawn")
                                         : platform::common::toUtf8(boxes.front().caption) + ": " +
                                               platform::common::toUtf8(boxes.front().text));
        pageCall("state", "failed");
        return 1;
    }
    const headless::WindowImage image = headless::windowImage();
    const std::uint64_t checksum = frameChecksum(image.pixels.data(), image.pixels.size());
    std::vector<unsigned char> rgba(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        rgba[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        rgba[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        rgba[i * 4 + 2] = static_cast<unsigned char>(p);
        rgba[i * 4 + 3] = 255;
    }
    glimmerset_page_picture(rgba.data(), image.width, image.height);
    pageCall("checksum", checksumText(checksum), image.width, image.height, request.frames);
    pageCall("timing", stepEndsText());
    // A tuning's EXIT or REPEAT ends the run before its last frame, as in the Linux renderer.
    pageCall("state", "rendered", image.width, image.height, progress.done);
    return 0;
}

// --- the live show ---------------------------------------------------------------------

int playLive(const PageRequest& request) {
    web::selectPageMode(web::PageMode::Live);
    for (int run = 1;; ++run) {
        if (run > 1) resetShowState();
        startValues(request);
        initialiseApplication(processMain);
        eventHooks.onCreate = setLogoTint;
        pageCall("state", "live");
        pageCall("run", {}, run);
        const double started = web::pageClock();
        runEntry({programPath}, 1);
        if (web::takeRestartRequest()) continue;  // REPEAT: the same tuning again, in place
        pageCall("leaveFullScreen");
        if (web::pageClock() - started < shortestRestartedRunMs) {
            pageCall("notice", "The show stopped. Reload the page to start it again.");
            pageCall("state", "stopped");
            return 0;
        }
        pageCall("notice", "The show ended, and starts again. F1 names the keys.");
    }
}

}  // namespace

int main() {
    // The worker fiber carries the core's worker identity (web_fiber.h).
    web::setWorkerIdentityCalls(takeWorkerIdentity, giveWorkerIdentity);
    const PageRequest request = readPageRequest(parameter("tuning"), parameter("size"), parameter("frames"));
    if (!request.notice.empty()) pageCall("notice", request.notice);
    createObjectPools();  // the pools live as long as the page
    return request.render ? renderPage(request) : playLive(request);
}
