// start_settings.cpp — applying the start values of the render settings.
#include "controls/start_settings.h"

#include <algorithm>

#include "controls/render_settings.h"
#include "particles/palettes.h"
#include "raster/half_resolution.h"

StartSettings startSettings;

void resetStartSettings() { startSettings = StartSettings{}; }

void applyStartSettings() {
    const StartSettings& s = startSettings;
    powerShow.choice = s.batteryShow;
    if (s.paletteIndex >= 0) paletteState.paletteIndex = std::min(s.paletteIndex, kPaletteCount - 1);
    // A forced mode holds from the first frame; automatic leaves the pacing's check to choose.
    if (s.qualityMode != 0) {
        RenderSettings& r = renderSettings;
        r.qualityMode = s.qualityMode < 0 ? -1 : 1;
        r.lowResolutionChoice = r.qualityMode == -1 ? 1 : 0;
        if (kaleidoscopeMode == 0) halfResolution = r.lowResolutionChoice;
    }
}
