// pacing.h — holding frames to the target rate, and the frame-rate check.
//
// Time is counted in ticks of 10 µs (the millisecond clock × 100). Each rendered frame is
// measured from pacingFrameStart to pacingFrameEnd, before the sleep, so the measured
// rate says how fast the machine could render. A ring of the last five work times gives
// `measuredFps`. A check that counts rendered frames switches to half resolution when the
// rate falls more than `fpsTolerance` below the target, and — after a light hint, when
// the viewer has been active — tries full resolution again if the rate held.
// In a live run whose render threads follow its frames (thread_pacing.h), the check waits
// while threads can still be added: half resolution comes only once they are all drawing.
// `startFullResolutionCheck` runs on the user-interface thread (the pacing timer): the
// words it shares with the worker are atomic.
#pragma once

#include <atomic>
#include <cstdint>

struct PacingSettings {
    int targetFps = 25, minFps = 15, maxFps = 40, fpsTolerance = 5;
    int initialCheckFrames = 200, recheckFrames = 25;
    void (*resolutionSwitch)(int half) = nullptr;
    unsigned hintDelay = 2000;  // ms
    // A cap on the rate that is not the user's (a show on battery, power_plan.h): the
    // sleep holds frames to it, while targetFps stays what the keys and the launcher set.
    int rateCap = 0;  // 0: none
};

constexpr int checkNotStarted = 347347347;

struct PacingState {
    std::int64_t frameStart = 0;           // ticks at frame start; then the frame's elapsed ticks
    std::uint32_t frameTimes[256] = {};
    std::atomic<int> frameTimesLength{5}, frameTimesIndex{0}, frameTimesFull{0};
    std::atomic<std::uint32_t> frameTimesSum{0};
    std::atomic<int> measuredFps{0};
    std::atomic<int> checkCountdown{checkNotStarted};
    std::atomic<int> tryFullResolution{0};
    int shownFps = 0, shownFpsHold = 0;
    int lastSleep = 0;
};

extern PacingSettings pacing;
extern PacingState pacingState;

void resetPacing();  // start values, for tests
std::int64_t nowTicks();
void configurePacing(int targetFps, int minFps, int maxFps, int fpsTolerance, int initialCheckFrames,
                     int recheckFrames, void (*resolutionSwitch)(int));
void initFrameRateMeter(int n);
void pacingFrameStart();
int pacingFrameEnd();
void lightHint();
void heavyHint();
void startFullResolutionCheck();
void raiseTargetFps(int step);
void lowerTargetFps(int step);
int displayedFps();
int pacedFps();  // the rate frames are held to: the target, or the cap when lower
