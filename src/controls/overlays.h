// overlays.h — what is drawn over the show after the particles and before the present.
//
// The close button while the cursor shows, the hidden-tuning message, the panel step, the
// centre marker and the frame-rate line. Every overlay stands on a darkened plate, and
// everything it covers is saved first into the overlay store, which the frame loop puts
// back right after the present: overlays never stay in the frame buffer.
#pragma once

#include "image/placement.h"

struct OverlayState {
    int hideMessageShown = 0;  // the top-left "hide_tuning_now" message
    // The show puts up its key hints ("start_f1", "tuning_stop") and the frame-rate meter of
    // its first seconds by itself: only where the viewer's keys steer it, as the platform
    // says at the set-up. Overlays asked for (F1, F2, the rate keys 9 and 0) show anyway.
    int keyHints = 1;
};
extern OverlayState overlays;

void resetOverlayState();
void overlayPass();          // the post-draw hook of the frame render
void drawStartHint();        // "start_f1" (where keys steer), once before the first frame
void drawCentreMarker();     // inside the panel step, when due
void drawCloseButton();      // while the cursor shows (no plate)
void boxPlate(const PlacementRect& r);
void marginPlate(const PlacementRect& r, int l, int right, int t);
void topPlate(const PlacementRect& r);
