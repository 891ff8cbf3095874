// frame_schedule.h — how simulation and rendering share the frames.
//
// The frame step decides on which frames a simulation step happens and on which a frame
// is rendered; the particle cache needs the same answer (a fill after a simulation step,
// a blend between two) and restarts the schedule when it remakes its caches. The render
// speed command and the launcher link change `speedMode` and restart the schedule too.
//
//   speedMode 0: simulation every second frame (always in the first two after a change)
//   speedMode 1: simulation and rendering every frame
//   speedMode 2: rendering every second frame
#pragma once

struct FrameSchedule {
    int speedMode = 1;
    int frameCounter = 0;      // frames since the last speed-mode change or cache remake
    int simulationToggle = 0;  // speed mode 0: 1 = this frame skips the simulation
    int renderToggle = 0;      // speed mode 2: 1 = this frame skips rendering
};

extern FrameSchedule frameSchedule;

void resetFrameSchedule();       // start values, for tests
void restartFrameSchedule();     // counter and both toggles to 0

// True on frames that take a simulation step.
inline bool simulationDue() {
    const FrameSchedule& s = frameSchedule;
    return s.speedMode != 0 || s.frameCounter < 2 || s.simulationToggle == 0;
}
