// start_settings.h — the render settings a run starts with.
//
// The viewer changes quality, target rate and palette with keys while the show runs; a
// program option may choose where they start instead (the X hack's settings, a recording).
// The entry point fills this record before the run; the process set-up applies it once,
// before the scene is built and before the first frame. The start values are the show's
// own defaults or leave the state alone, so a run that sets nothing is the run it always was.
#pragma once

#include "shell/power_plan.h"

struct StartSettings {
    int targetFps = 25;     // within the pacing's 15..40
    int qualityMode = 0;    // -1 forced half resolution, 1 forced full; 0 leaves the automatic switch
    int paletteIndex = -1;  // 0..kPaletteCount - 1 in the normal family; -1 leaves the palette
    BatteryShow batteryShow = BatteryShow::Lighter;  // what the show does on battery (power_plan.h)
};

extern StartSettings startSettings;

void resetStartSettings();   // the defaults above
// Process set-up, after the pacing is configured and before buildScene: quality and
// palette into the render and palette state (no flash, no overlay message), the battery
// choice into the power record.
void applyStartSettings();
