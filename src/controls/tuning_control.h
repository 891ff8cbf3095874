// tuning_control.h — whether the run goes on: exit, help, information, pause, and the
// control words of a playing tuning (HIDE, SHOW, REPEAT, EXIT) with the wait screen.
//
// The wait screen is drawn by waitTick on the user-interface thread (timer slot 7, every
// 55 ms) only while the worker does not draw: during a hidden stretch, or while the
// worker waits in the loops of SHOW, REPEAT and EXIT.
#pragma once

#include <atomic>

struct TuningControl {
    int hiding = 0;
    std::atomic<int> waitTimerRunning{0};
    std::atomic<int> waitTicks{0};
    std::atomic<int> waitMessageOff{0};
};

extern TuningControl tuningControl;
// An unattended run (the headless renderer) has nobody to end a pause: Space is taken but
// the show goes on.
extern int unattendedRun;

void resetTuningControl();
int frameChecks();   // 0 when the run is to end
int exitCheck();     // the exit part only; always 0
void pauseStep();
void tuningEnded();  // a tuning stopped: "tuning_stop" (where keys steer), a heavy hint
void hideControl();
int repeatControl(); // 1 when the run is to end
int exitControl();   // 1 when the run is to end
void waitTick();
void notifyLauncher();
