// commands.cpp — the control commands, one function per label, run in a fixed order.
#include "controls/commands.h"

#include <cmath>

#include "controls/flash.h"
#include "controls/render_settings.h"
#include "frame/view.h"
#include "particles/palettes.h"
#include "platform/messages.h"
#include "raster/half_resolution.h"
#include "raster/trails.h"
#include "shell/input_state.h"
#include "shell/pacing.h"
#include "space/camera.h"
#include "space/projection.h"
#include "sprite/brush.h"

const float speedTable[kSpeedLevels] = {0.33f, 0.45f, 0.66f, 1.0f, 1.5f, 2.25f, 3.375f};
CommandState commands;

namespace {

constexpr int kQuote = 222, kBackslash = 220, kSlash = 191, kSemicolon = 186, kComma = 188, kFullStop = 190;
constexpr int kNumpadPlus = 107, kPlus = 187, kNumpadMinus = 109, kMinus = 189;
constexpr float kRotateStep = 0.03926991f;  // π / 80 radians per step at speed factor 1
constexpr float kBoundY = 477.0f, kBoundZ = 350.0f;

// While Alt, Shift or Ctrl is held the commands see no keys at all, but everything they
// do per frame without a key goes on: the followers coast, the bounds pull back, the
// rotation relaxes and multiscope keeps its trails. Set once per pass by runCommands.
bool keysLive = true;

bool released(int key) { return keysLive && input.released[key] != 0; }
bool held(int key) { return keysLive && input.down[key] != 0; }

void ghost(const wchar_t* name) {
    CommandState& c = commands;
    if (released('F')) {
        if (c.ghostLevel > 0) {
            --c.ghostLevel;
            lightHint();
        }
        flashButton(name, 6, c.ghostLevel, 1, 2);
    }
    if (released('G')) {
        if (c.ghostLevel < 5) {
            ++c.ghostLevel;
            heavyHint();
        }
        flashButton(name, 6, c.ghostLevel, 1, 2);
    }
    if (c.ghostLevel == 0) {
        trailType = 0;
        return;
    }
    trailType = 1000 + c.ghostLevel;
    if (released('H')) {
        if (echoPeriod == 1) lightHint();
        if (echoPeriod > 0) --echoPeriod;
        flashButton(name, 5, echoPeriod, 0, 2);
    }
    if (released('J')) {
        if (echoPeriod == 0) heavyHint();
        if (echoPeriod < 4) ++echoPeriod;
        flashButton(name, 5, echoPeriod, 0, 2);
    }
    trailStrong = 0;
}

void colourPalette(const wchar_t* name) {
    PaletteState& p = paletteState;
    bool changed = false;
    if (released(kQuote)) {
        p.paletteIndex = p.paletteIndex <= 0 ? p.lastPaletteIndex : p.paletteIndex - 1;
        changed = true;
    }
    if (released(vk::Return)) {
        p.paletteIndex = p.paletteIndex >= p.lastPaletteIndex ? 0 : p.paletteIndex + 1;
        changed = true;
    }
    if (!changed) return;
    rebuildPalette();
    flashButton(name, p.lastPaletteIndex + 1, p.paletteIndex, 0, 2);
}

// A single cell that lights amber while the switch is on.
void colourSwitch(const wchar_t* name, int key, int& flag) {
    if (!released(key)) return;
    flag = !flag;
    rebuildPalette();
    flashButton(name, 1, flag ? 0 : 2, 1, 4);
}

void bold(const wchar_t* name) {
    CommandState& c = commands;
    bool changed = false;
    if (released('V')) {
        const int atZero = c.boldLevel == 0;
        if (!atZero) --c.boldLevel;
        // Pressing V again at the bottom is no sign that the machine has room to spare.
        if (!(atZero && c.lastBoldDownAtZero)) lightHint();
        c.lastBoldDownAtZero = atZero;
        changed = true;
    }
    if (released('B')) {
        if (c.boldLevel < 7) ++c.boldLevel;
        heavyHint();
        changed = true;
    }
    paletteState.boldness = static_cast<float>(c.boldLevel) / 7.0f;
    if (!changed) return;
    flashButton(name, 8, c.boldLevel, 1, 2);
    boldChanged();
}

void intensity(const wchar_t* name, float step) {
    CommandState& c = commands;
    const bool lower = held(kNumpadMinus) || held(kMinus);
    const bool raise = held(kNumpadPlus) || held(kPlus);
    if (!lower && !raise) {
        c.intensityHeld = 0;
        return;
    }
    // The first frame acts and the second waits, so a tap moves one step.
    ++c.intensityHeld;
    if (c.intensityHeld == 2) return;
    const float e = c.speedFactor * step;
    if (lower) {
        c.intensityLevel -= e;
        if (c.intensityLevel < 0.0f) c.intensityLevel = 0.0f;
    } else {
        c.intensityLevel += e;
        if (c.intensityLevel > 1.0f) c.intensityLevel = 1.0f;
    }
    const float g = c.intensityLevel;
    const float d = 1.0f - 0.75f * g;
    const float f = d == 0.0f ? 1.0f : 1.0f - (1.0f - g) / d;
    particleIntensity = f * 0.975f + 0.025f;
    flashButton(name, static_cast<int>(1.0f / e + 1.5f), static_cast<int>(c.intensityLevel / e + 0.5f), 1, 1);
}

void centreShift(const wchar_t* name, float step) {
    CommandState& c = commands;
    Follower3D& f = c.centre;
    const float s = c.speedFactor * step;
    struct Arrow {
        int key;
        float dx, dy;
        int cell;
    };
    const Arrow arrows[] = {{vk::Up, 0, -1, 0}, {vk::Down, 0, 1, 1}, {vk::Left, -1, 0, 0}, {vk::Right, 1, 0, 1}};
    for (const Arrow& a : arrows) {
        if (!held(a.key)) continue;
        f.target.x += a.dx * s;
        f.target.y += a.dy * s;
        f.driven = 1;
        c.moveMarkerDue = 1;
        flashButton(name, 2, a.cell, 1, 4);
    }
    if (released(vk::Insert)) {
        moveCentre = Point2{0.0f, 0.0f};
        c.moveMarkerDue = 1;
        flashButton(name, 1, 0, 0, 4);
    }
    f.step(s, s / static_cast<float>(c.hardness));
}

void zoomCommand(const wchar_t* name, float step) {
    const float z = 1.0f + commands.speedFactor * step;
    if (held(vk::Next)) {
        zoom /= z;
        if (zoom < 0.25f) zoom = 0.25f;
        flashButton(name, 2, 1, 1, 4);
    }
    if (held(vk::Prior)) {
        zoom *= z;
        if (zoom > 4.0f) zoom = 4.0f;
        flashButton(name, 2, 0, 1, 4);
    }
    if (released(vk::Next)) lightHint();
    if (released(vk::Prior)) heavyHint();
    if (released(vk::Delete)) {
        zoom = 1.0f;
        heavyHint();
        flashButton(name, 1, 0, 0, 4);
    }
}

void fly(const wchar_t* name, float step) {
    CommandState& c = commands;
    Follower1D& f = c.flight;
    const float s = c.speedFactor * step;
    if (held('W')) {
        f.target -= s;
        f.driven = 1;
        flashButton(name, 2, 0, 1, 4);
    }
    if (held('S')) {
        f.target += s;
        f.driven = 1;
        flashButton(name, 2, 1, 1, 4);
    }
    if (released('W')) heavyHint();
    if (released('S')) lightHint();
    if (released('Q')) {
        flyOffset = 0.0f;
        heavyHint();
        flashButton(name, 1, 0, 0, 4);
    }
    f.step(s, s / static_cast<float>(c.hardness));
}

// Beyond its limit a value is pulled 5 % of the excess back per frame.
void pullInside(float& v, float limit) {
    if (v > limit) v -= (v - limit) * 0.05f;
    else if (v < -limit) v -= (v + limit) * 0.05f;
}

void softBounds(float zLimit, float yLimit) {
    // The horizontal limit follows the view's shape; without a view there is none.
    if (viewHeight > 0) pullInside(moveCentre.x, static_cast<float>(viewWidth) * yLimit / static_cast<float>(viewHeight));
    pullInside(moveCentre.y, yLimit);
    pullInside(flyOffset, zLimit);
}

void selectMainCamera() {
    if (cameraPool.capacity > 0) cameraPool.select(1);
}

void rotation(const wchar_t* name, float step) {
    CommandState& c = commands;
    Camera* camera = currentCamera;
    const float d = c.speedFactor * step;
    const bool left = held('A'), right = held('D');
    bool setRate = false;
    if ((left || right) && camera) {
        if (!c.spinTaken) {
            c.spinTaken = 1;
            c.spinRate = camera->orbitAngle;
            c.cruiseRate = std::fabs(c.spinRate);
        }
        c.spinning = 1;
        c.spinStep = (d - c.cruiseRate) / static_cast<float>(c.hardness);
        if (left) {
            c.spinRate -= c.spinStep;
            if (c.spinRate < -d) c.spinRate = -d;
            flashButton(name, 2, 0, 1, 4);
        }
        if (right) {
            c.spinRate += c.spinStep;
            if (c.spinRate > d) c.spinRate = d;
            flashButton(name, 2, 1, 1, 4);
        }
        setRate = true;
    } else if (c.spinning) {
        if (c.freeRotation) {
            c.spinning = 0;
            return;  // the rate stays; X waits for the next frame
        }
        const float target = c.spinRate >= 0.0f ? c.cruiseRate : -c.cruiseRate;
        float next = c.spinRate;
        if (c.spinStep <= 0.0f) next = target;  // a step that cannot approach lands at once
        else if (c.spinRate < target) next = c.spinRate + c.spinStep;
        else if (c.spinRate > target) next = c.spinRate - c.spinStep;
        const bool reached = (c.spinRate <= target && next >= target) || (c.spinRate >= target && next <= target);
        if (reached) {
            next = target;
            c.spinning = 0;
        }
        c.spinRate = next;
        setRate = true;
    }
    if (setRate && camera) camera->setOrbitAngle(c.spinRate);
    if (released('X')) {
        c.freeRotation = !c.freeRotation;
        // Before A or D first took the camera's rate there is nothing to relax back to.
        c.spinning = c.spinTaken && !c.freeRotation;
        flashButton(name, 1, c.freeRotation ? 0 : 2, 0, 4);
    }
}

void kaleidoscope(const wchar_t* name) {
    CommandState& c = commands;
    if (released('K')) {
        if (kaleidoscopeMode != 0) {
            kaleidoscopeMode = 0;
            halfResolution = renderSettings.lowResolutionChoice;
            heavyHint();
        } else {
            kaleidoscopeMode = c.kaleidoscopeView;
        }
        flashButton(name, 1, kaleidoscopeMode != 0 ? 0 : 2, 1, 4);
    }
    const bool on = kaleidoscopeMode != 0;
    if (on) {
        // The mirror folds a half-resolution picture.
        halfResolution = 1;
        bool viewChanged = false;
        if (released('L')) {
            c.kaleidoscopeView = c.kaleidoscopeView <= 1 ? 4 : c.kaleidoscopeView - 1;
            viewChanged = true;
        }
        if (released(kSemicolon)) {
            c.kaleidoscopeView = c.kaleidoscopeView >= 4 ? 1 : c.kaleidoscopeView + 1;
            viewChanged = true;
        }
        if (viewChanged) {
            kaleidoscopeMode = c.kaleidoscopeView;
            flashButton(name, 4, c.kaleidoscopeView - 1, 0, 2);
        }
        if (released('M')) {
            flashButton(name, 1, c.multiscope ? 2 : 0, 1, 4);
            c.multiscope = !c.multiscope;
        }
    }
    if (on && c.multiscope) {
        // Multiscope owns the trail settings; the viewer's own come back when it lets go.
        if (c.savedTrailType == -1) {
            c.savedTrailType = trailType;
            c.savedEchoPeriod = echoPeriod;
        }
        bool depthChanged = false;
        if (released(kComma)) {
            if (c.multiscopeDepth > 0) --c.multiscopeDepth;
            depthChanged = true;
        }
        if (released(kFullStop)) {
            if (c.multiscopeDepth < 4) ++c.multiscopeDepth;
            depthChanged = true;
        }
        if (depthChanged) flashButton(name, 5, c.multiscopeDepth, 1, 2);
        echoPeriod = 0;
        trailStrong = 1;
        trailType = 1001 + c.multiscopeDepth;
    } else if (c.savedTrailType != -1) {
        echoPeriod = c.savedEchoPeriod;
        trailType = c.savedTrailType;
        trailStrong = 0;
        c.savedTrailType = -1;
    }
}

void controlsSpeed(const wchar_t* name) {
    CommandState& c = commands;
    if (released('1') || released('2')) {
        if (released('1') && c.speedLevel > 0) --c.speedLevel;
        if (released('2') && c.speedLevel < kSpeedLevels - 1) ++c.speedLevel;
        flashButton(name, 7, c.speedLevel, 1, 2);
    }
    if (released('3') || released('4')) {
        if (released('3') && c.hardness < 25) c.hardness += 10;
        if (released('4') && c.hardness > 5) c.hardness -= 10;
        flashButton(name, 3, 2 - (c.hardness - 5) / 10, 1, 2);
    }
    c.speedFactor = speedTable[c.speedLevel];
}

}  // namespace

void clearFollowers() {
    CommandState& c = commands;
    c.flight = Follower1D{};
    c.flight.outside = &flyOffset;
    c.centre = Follower3D{};
    c.centre.planar = 1;
    c.centre.outside[0] = &moveCentre.x;
    c.centre.outside[1] = &moveCentre.y;
    c.centre.outside[2] = &flyOffset;
    moveCentre = Point2{0.0f, 0.0f};
    flyOffset = 0.0f;
}

void resetCommandState() {
    keysLive = true;
    commands = CommandState{};
    clearFollowers();
}

void runCommands() {
    keysLive = !modifierHeld();
    // While multiscope owns the trail settings the ghost keys wait.
    if (!(kaleidoscopeMode != 0 && commands.multiscope)) ghost(L"c_ghost");
    colourPalette(L"c_color");
    colourSwitch(L"c_alt_ext_color", kBackslash, paletteState.altColours);
    colourSwitch(L"c_alt_ext_color", kSlash, paletteState.extraColours);
    bold(L"c_bold");
    intensity(L"c_color", 0.025f);
    centreShift(L"c_move_center", 8.0f);
    zoomCommand(L"c_zoom", 0.035f);
    fly(L"c_fly", 6.0f);
    softBounds(kBoundZ, kBoundY);
    selectMainCamera();
    rotation(L"c_rotate", kRotateStep);
    kaleidoscope(L"c_kaleidoscope");
    controlsSpeed(L"c_c_speed");
}

int commandsPreClear() {
    const bool multiscopeOn = kaleidoscopeMode != 0 && commands.multiscope;
    return (trailType != 0 || multiscopeOn) ? 0 : 1;
}

int commandsCarryOver() {
    const bool multiscopeOn = kaleidoscopeMode != 0 && commands.multiscope;
    return ((halfSwitchChanged && trailType != 0) || multiscopeOn) ? 1 : 0;
}
