// frame_schedule.cpp — the shared frame schedule record.
#include "particles/frame_schedule.h"

FrameSchedule frameSchedule;

void resetFrameSchedule() { frameSchedule = FrameSchedule{}; }

void restartFrameSchedule() {
    frameSchedule.frameCounter = 0;
    frameSchedule.simulationToggle = 0;
    frameSchedule.renderToggle = 0;
}
