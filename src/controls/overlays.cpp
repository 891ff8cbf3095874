// overlays.cpp — the overlay pass, the plates, the centre marker and the start hint.
#include "controls/overlays.h"

#include <algorithm>

#include "controls/commands.h"
#include "controls/control_pictures.h"
#include "controls/flash.h"
#include "controls/render_settings.h"
#include "raster/blend_modes.h"
#include "raster/blocks.h"
#include "raster/half_resolution.h"
#include "raster/overlay_store.h"
#include "shell/frame_buffer.h"
#include "shell/pacing.h"
#include "shell/timer_slots.h"
#include "shell/window.h"
#include "space/projection.h"

OverlayState overlays;

namespace {

void darken(int left, int top, int right, int bottom) {
    fillRect(left, top, right, bottom, 0xFF000000u, blend::ThreeQuarters);
}

void frameRateLine() {
    ControlPictures& c = controls;
    const int x = drawnBounds.right + 24;  // 24 when nothing was drawn (the empty box)
    resetDrawnBounds();
    if (c.controlFps) {
        c.controlFps->place(x, 12, 0x40 | blend::Add);
        marginPlate(c.controlFps->bounds, 4, 18, 4);
        c.controlFps->draw();
    }
    if (c.digits) {
        c.digits->place(x + 45, 15, 0x40 | blend::Add);
        c.digits->draw(static_cast<std::uint32_t>(pacing.targetFps));
        c.digits->place(x + 94, 15, 0x40 | blend::Add);
        c.digits->draw(static_cast<std::uint32_t>(displayedFps()));
    }
    Picture* cpu = pacingState.lastSleep < 2 ? c.cpuLock.get() : c.cpuFree.get();
    if (cpu) {
        cpu->place(x + 112, 12, 0x40 | blend::Add);
        boxPlate(cpu->bounds);
        cpu->draw();
    }
    const SwitchPicture chosen = renderSettings.switchPicture;
    Picture* sw = chosen == SwitchPicture::Low ? c.switchLow.get()
                : chosen == SwitchPicture::High ? c.switchHi.get() : nullptr;
    if (sw) {
        sw->place(drawnBounds.right + 7, 12, 0x40 | blend::Add);
        marginPlate(sw->bounds, 2, 4, 4);
        sw->draw();
    }
    if (!timerSlots.timerPhase[3]) renderSettings.switchPicture = SwitchPicture::None;
}

}  // namespace

void resetOverlayState() { overlays = OverlayState{}; }

void boxPlate(const PlacementRect& r) {
    saveOverlayBackground(r.left - 4, r.top - 4, r.right + 4, viewMaxY);
    darken(r.left - 4, r.top - 4, r.right + 4, r.bottom);
}

void marginPlate(const PlacementRect& r, int l, int right, int t) {
    saveOverlayBackground(r.left - l, r.top - t, r.right + right, viewMaxY);
    darken(r.left - l, r.top - t, r.right + right, r.bottom);
}

void topPlate(const PlacementRect& r) {
    saveOverlayBackground(r.left - 4, 0, r.right + 4, r.bottom + 4);
    darken(r.left - 4, r.top, r.right + 4, r.bottom + 4);
}

void drawCentreMarker() {
    ControlPictures& c = controls;
    if (!commands.moveMarkerDue || !flash.informationMode) return;
    if (halfResolution && kaleidoscopeMode) return;
    if (!c.crossFade || !c.cross) return;
    const int cx = static_cast<int>(moveCentre.x * viewScale + 0.5f);
    const int cy = static_cast<int>(moveCentre.y * viewScale + 0.5f);
    Picture& outer = *c.crossFade;
    outer.place(cx, cy, 0xA0 | blend::Multiply);
    // Keep the marker inside the view.
    PlacementRect& b = outer.bounds;
    const int w = b.right - b.left, h = b.bottom - b.top;
    b.left = std::clamp(b.left, 0, std::max(0, viewMaxX - w));
    b.top = std::clamp(b.top, 0, std::max(0, viewMaxY - h));
    b.right = b.left + w;
    b.bottom = b.top + h;
    Picture& inner = *c.cross;
    inner.blendMode = blend::Add;
    inner.bounds = PlacementRect{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
    outer.draw();
    inner.draw();
}

void drawCloseButton() {
    Picture* close = controls.close.get();
    if (!cursorShown || !close) return;
    const PlacementRect& b = close->bounds;
    saveOverlayBackground(b.left, b.top, b.right, b.bottom);
    close->draw();
}

void overlayPass() {
    ControlPictures& c = controls;
    if (overlays.hideMessageShown && c.hideNow) {
        topPlate(c.hideNow->bounds);
        c.hideNow->draw();
    }
    drawCloseButton();
    resetDrawnBounds();
    panelStep();
    if (flash.informationMode || timerSlots.timerPhase[3])
        frameRateLine();
    else
        renderSettings.switchPicture = SwitchPicture::None;
}

void drawStartHint() {
    Picture hint(L"start_f1", nullptr);
    if (!hint.pixels) return;
    // Where no key steers the show the frame is still presented, bare: the window, and a
    // recording, get the same frames either way.
    if (overlays.keyHints) {
        hint.place(0, 32, 0x60 | blend::Add);
        hint.draw();
    }
    present();
}
