// process_main.h — the show's run on the worker thread: set-up, frames, tear-down.
//
// processMain is `processEntry` in a full-screen run. It sets the drawing defaults, sets
// everything up, builds the scene, then calls frameStep until it answers 0, and tears
// down. One frame step: the power plan (show/power_follow.h: a dark show waits there),
// simulation (on simulation frames), the render (on rendered frames), then input and
// controls, in a fixed order that a tuning's replay relies on.
#pragma once

#include "shell/run_flags.h"  // keepRunning, hiddenPlayback

extern float aspectFactor;     // vertical centre shift factor while particles are drawn
extern int skipRenderOnce;     // the first frame that reaches the render decision skips it
extern void (*postDrawHook)(); // overlays, after the scene and before the present

// The renderer's limit: after this many frame steps the loop ends as if the viewer had
// left (0: no limit). Set before the run; the window run leaves it at 0.
extern int frameStepLimit;
// A seed for the show's random generator given from outside (-1: none, the generator
// starts as an unseeded one does).
extern long long startSeed;
extern int framesStepped;
// Called after every frame step with the number of steps so far (progress display).
extern void (*onFrameStepped)(int steps);

void resetProcessState();      // start values, for tests and repeated runs
void processMain();
// The input set-up, once after the scene is built and before the first frame: the
// frame-rate overlay timer (slot 3, 5 s; only where the show puts up its key hints), one
// endFrame, the replaced key names, the polled keys with deferral, the motion followers at
// rest, and `aspectFactor` from the view.
void inputSetup();
bool processSetUp();
int frameStep();
void renderFrame();
void processTearDown();
