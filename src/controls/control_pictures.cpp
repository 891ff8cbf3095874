// control_pictures.cpp — creating, placing and drawing the control pictures and panels.
#include "controls/control_pictures.h"

#include "controls/commands.h"
#include "controls/flash.h"
#include "controls/overlays.h"
#include "controls/render_settings.h"
#include "controls/start_settings.h"
#include "input/macro_player.h"
#include "raster/blend_modes.h"
#include "raster/blocks.h"
#include "shell/pacing.h"
#include "shell/timer_slots.h"

ControlPictures controls;
Pixel logoTint = 0xFFFFFFFFu;

namespace {

bool loaded(const std::unique_ptr<Picture>& p) { return p && p->pixels; }

std::unique_ptr<Picture> picture(const wchar_t* name, const wchar_t* mask = nullptr) {
    return std::make_unique<Picture>(name, mask);
}

void drawValueCells() {
    const FlashState& f = flash;
    if (f.highlighted == -1 || f.cells <= 0) return;
    int x = drawnBounds.right + 9;
    const int top = drawnBounds.top;
    panelPlate(PlacementRect{x, top, x + (f.cellWidth + 1) * f.cells - 2, top});
    for (int i = 0; i < f.cells; ++i) {
        Pixel colour = 0xFF383838u;
        if (i == f.value)
            colour = (f.markLimits && (i == 0 || i == f.cells - 1)) ? 0xFFFFC800u : 0xFF00FF00u;
        fillRect(x, top + 3, x + f.cellWidth - 1, top + 9, colour, blend::Add);
        x += f.cellWidth + 1;
    }
    drawnBounds.right = x + 3 - f.cellWidth;
}

}  // namespace

void setLogoTint() { logoTint = 0xFF292929u; }

bool createControls() {
    ControlPictures& c = controls;
    c.tuningStop = picture(L"tuning_stop");
    c.cross = picture(L"c_cross");
    c.crossFade = picture(L"c_cross_fade");
    c.hideNow = picture(L"hide_tuning_now");
    c.hideWait = picture(L"hide_tuning_wait");
    c.controlFps = picture(L"control_fps");
    c.digits = std::make_unique<DigitCounter>(L"rnums");
    c.digitsWide = std::make_unique<DigitCounter>(*c.digits);
    c.digitsWide->setDigits(7);
    c.cpuLock = picture(L"cpu_lock");
    c.cpuFree = picture(L"cpu_free");
    c.switchHi = picture(L"switch_hi");
    c.switchLow = picture(L"switch_low");
    if (!loaded(c.switchLow)) return false;

    c.tuningPanel = std::make_unique<ButtonPanel>(L"c_panel", -1);
    ButtonPanel& t = *c.tuningPanel;
    t.add(L"c_exit", nullptr, 11);
    t.add(L"c_inform", nullptr, -1);
    t.add(L"c_tuning_break", nullptr, -1);
    t.add(L"c_pause", nullptr, -1);
    t.add(L"c_delimiter", nullptr, 11);
    t.add(L"c_image_size", nullptr, -1);
    t.add(L"c_delimiter", nullptr, 11);
    t.add(L"c_r_quality", nullptr, -1);
    t.add(L"c_r_speed", nullptr, -1);
    t.backdrop = panelPlate;

    c.close = picture(L"c_close", L"c_close_mask");
    configurePacing(startSettings.targetFps, 15, 40, 5, 200, 25, switchResolution);
    initFrameRateMeter(5);
    c.mainPanel = std::make_unique<ButtonPanel>(L"c_panel", -1);
    ButtonPanel& m = *c.mainPanel;
    struct Entry { const wchar_t* name; int gap; };
    static const Entry entries[] = {
        {L"c_exit", 11}, {L"c_help", -1}, {L"c_inform", -1}, {L"c_pause", -1},
        {L"c_delimiter", 11}, {L"c_fly", -1}, {L"c_rotate", -1}, {L"c_zoom", -1},
        {L"c_delimiter", 11}, {L"c_color", -1}, {L"c_alt_ext_color", -1}, {L"c_bold", -1},
        {L"c_ghost", -1}, {L"c_delimiter", 11}, {L"c_kaleidoscope", -1}, {L"c_delimiter", 11},
        {L"c_image_size", -1}, {L"c_delimiter", 11}, {L"c_r_quality", -1}, {L"c_r_speed", -1},
    };
    for (const Entry& e : entries) m.add(e.name, nullptr, e.gap);
    m.backdrop = panelPlate;
    pendingTint = logoTint;
    c.logo = picture(L"Glimmerset");
    findMainPanelLabel = findMainPanelLabelIndex;
    return loaded(c.logo);
}

void destroyControls() {
    ControlPictures& c = controls;
    findMainPanelLabel = nullptr;
    if (c.mainPanel) c.mainPanel->clear();
    if (c.tuningPanel) c.tuningPanel->clear();
    c = ControlPictures{};
}

void placeControls() {
    ControlPictures& c = controls;
    if (c.hideWait) c.hideWait->place(0, 0, 163);
    if (c.hideNow) c.hideNow->place(24, 12, 3);
    if (c.tuningPanel) c.tuningPanel->place(24, 12, 16448 + 3);
    if (c.tuningStop) c.tuningStop->place(24, 12, 67);
    if (c.close) c.close->place(4, 4, 17);
    if (c.mainPanel) c.mainPanel->place(24, 12, 16448 + 3);
}

int findMainPanelLabelIndex(const std::wstring& name) {
    return controls.mainPanel ? controls.mainPanel->find(name.c_str()) : -1;
}

void panelStep() {
    ControlPictures& c = controls;
    if (!timerSlots.timerPhase[0]) {
        flash.highlighted = -1;
        commands.moveMarkerDue = 0;
        resetDrawnBounds();
        return;
    }
    drawCentreMarker();
    resetDrawnBounds();
    if (timerSlots.timerPhase[8]) {
        if (c.tuningStop) {
            boxPlate(c.tuningStop->bounds);
            c.tuningStop->draw();
        }
    } else if (macroIsPlaying() && flash.highlighted == -1) {
        if (c.tuningPanel) c.tuningPanel->draw(-1);
    } else if (c.mainPanel) {
        c.mainPanel->draw(flash.highlighted);
    }
    drawValueCells();
}
