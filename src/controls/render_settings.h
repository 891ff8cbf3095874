// render_settings.h — image size, render quality, speed mode and target rate, and the
// launcher link.
//
// These are the only commands that stay with the viewer while a tuning plays. Each acts on
// a key release, does nothing while Alt, Shift or Ctrl is held, and flashes its label.
// The launcher message (the copy message with wParam 347347347, lParam = rate / 5 | speed
// mode << 6) tells an outside launcher program the settings on exit, and a received one
// moves the settings toward it one step per frame.
#pragma once

#include <atomic>

constexpr unsigned launcherWParam = 347347347;

// The message a resolution switch leaves for the frame-rate line: "switch_low" or "switch_hi".
enum class SwitchPicture { None, Low, High };

struct RenderSettings {
    int qualityMode = 0;           // -1 forced half, 0 automatic, 1 forced full
    int lowResolutionChoice = 0;   // the resolution last chosen by switchResolution
    // Written by the launcher message on the window's thread, read by the frame loop.
    std::atomic<int> launcherTargetRate{0};  // 0: no request
    std::atomic<int> launcherTargetMode{0};
    SwitchPicture switchPicture = SwitchPicture::None;  // shown beside the frame-rate line
};

extern RenderSettings renderSettings;

void resetRenderSettings();
bool modifierHeld();  // Alt, Shift or Ctrl
void imageSizeCommand(const wchar_t* name, int step);
void qualityCommand(const wchar_t* name);
void speedCommand(const wchar_t* name);
void switchResolution(int low);
void receiveLauncherMessage(unsigned long long wParam, long long lParam);
void receiveLauncherHook();  // the copy hook of the window: reads lastWParam/lastLParam
void applyLauncherTarget();
long long launcherMessageLParam();  // what the exit notice sends
