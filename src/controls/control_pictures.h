// control_pictures.h — the pictures and the two panels the controls and overlays show.
//
// Made by the process set-up in a fixed order, placed by placeControls whenever the view
// changes (it is the view-change hook), and destroyed by the tear-down.
#pragma once

#include <memory>

#include "controls/button_panel.h"
#include "image/picture.h"

struct ControlPictures {
    std::unique_ptr<Picture> tuningStop, cross, crossFade, hideNow, hideWait, controlFps;
    std::unique_ptr<DigitCounter> digits, digitsWide;  // "rnums": 2 digits, and a 7-digit copy
    std::unique_ptr<Picture> cpuLock, cpuFree, switchHi, switchLow;
    std::unique_ptr<Picture> close, logo;
    std::unique_ptr<ButtonPanel> tuningPanel, mainPanel;
};

extern ControlPictures controls;
extern Pixel logoTint;  // set by the window-creation hook; tints the logo

void setLogoTint();            // the window-creation hook: logoTint = 0xFF292929
// Set-up steps: control pictures and digit strips, the tuning panel, then the close
// button, the pacing settings, the main panel and the logo. False when a picture failed
// (the run is already ending with its message).
bool createControls();
void destroyControls();
void placeControls();
int findMainPanelLabelIndex(const std::wstring& name);
void panelStep();              // the help panel, tuning panel, flashed label and cells
