// settings_windows.cpp — the preview and settings painters, the site open and the wait.
#include "shell/settings_windows.h"

#include <vector>

#include "platform/platform.h"
#include "shell/app.h"
#include "shell/window.h"
#include "shell/worker.h"

std::atomic<int> siteOpened{0};
std::atomic<int> settingsPainting{0};
std::atomic<int> settingsHooksInstalled{0};
const wchar_t* const siteAddress = L"" GLIMMERSET_SITE_URL;

namespace {

constexpr int previewPictureWidth = 152, previewPictureHeight = 112;
constexpr unsigned settingsPollMs = 1000;

// A built-in picture, decoded; a missing or broken one is simply not drawn.
bool builtInPicture(const char* name, platform::DecodedPicture& out) {
    std::vector<std::uint8_t> bytes;
    return platform::resourceBytes(name, bytes) && platform::decodePicture(bytes.data(), bytes.size(), out);
}

void fillBlack(const platform::Rect& r) {
    platform::DecodedPicture black;
    black.width = r.right - r.left;
    black.height = r.bottom - r.top;
    if (black.width <= 0 || black.height <= 0) return;
    black.pixels.assign(static_cast<std::size_t>(black.width) * black.height, 0xFF000000u);
    platform::paintPicture(windowDC, black, r.left, r.top);
}

}  // namespace

void resetSettingsWindows() {
    siteOpened = 0;
    settingsPainting = 0;
    settingsHooksInstalled = 0;
}

void paintPreview() {
    fillBlack(previewClientRect);
    platform::DecodedPicture picture;
    if (!builtInPicture("PreviewGlimmerset", picture)) return;
    // Centred on the fixed picture size; a preview area smaller than the picture puts it
    // at a negative offset (truncated toward zero) and the window clips it.
    const int width = previewClientRect.right - previewClientRect.left;
    const int height = previewClientRect.bottom - previewClientRect.top;
    platform::paintPicture(windowDC, picture, (width - previewPictureWidth) / 2,
                           (height - previewPictureHeight) / 2);
}

void paintSettings() {
    int idle = 0;
    if (!settingsPainting.compare_exchange_strong(idle, 1)) return;  // a paint inside a paint
    if (!settingsHooksInstalled) {
        eventHooks.onLeftButtonUp = openWebSite;
        settingsHooksInstalled = 1;
    }
    platform::DecodedPicture picture;
    if (builtInPicture("ParametersWindow", picture)) platform::paintPicture(windowDC, picture, 0, 0);
    settingsPainting = 0;
}

void openWebSite() {
    siteOpened = 1;
    platform::openWithDefaultProgram(siteAddress);
}

void settingsWait() {
    // Each sleep is a wait point: closing the window without a click ends the wait at once.
    while (!siteOpened) sleepMs(settingsPollMs);
}
