// pacing.cpp — frame measurement, the sleep, and the resolution check.
#include "shell/pacing.h"

#include <algorithm>

#include "shell/thread_pacing.h"
#include "platform/platform.h"
#include "shell/timer_slots.h"
#include "shell/worker.h"

PacingSettings pacing;
PacingState pacingState;

namespace {

void noSwitch(int) {}

void resetMeasurement() {
    pacingState.frameTimesIndex = 0;
    pacingState.measuredFps = 0;
    pacingState.frameTimesSum = 0;
    pacingState.frameTimesFull = 0;
}

void measure() {
    PacingState& p = pacingState;
    const std::int64_t now = nowTicks();
    const std::int64_t elapsed = now > p.frameStart ? now - p.frameStart : 0;  // a wrap counts 0
    p.frameStart = elapsed;
    int index = p.frameTimesIndex;
    p.frameTimes[index] = static_cast<std::uint32_t>(elapsed);
    if (++index >= p.frameTimesLength) {
        index = 0;
        p.frameTimesFull = 1;
    }
    p.frameTimesIndex = index;
    if (p.frameTimesFull) {
        std::uint32_t sum = 0;
        for (int i = 0; i < p.frameTimesLength; ++i) sum += p.frameTimes[i];
        p.frameTimesSum = sum;
        const float average = static_cast<float>(sum) / static_cast<float>(static_cast<int>(p.frameTimesLength));
        // Frames faster than the clock measure 0 ticks: an infinite rate, far above any
        // target. Dividing would give infinity, which has no integer form.
        const float fps = average > 0.0f ? 100000.0f / average : 0.0f;
        p.measuredFps = average > 0.0f && fps < 2147483520.0f ? static_cast<int>(fps) : 0x7FFFFFFF;
    }
}

void sleepRestOfFrame(int rate) {
    const std::int64_t remaining = 100000 / rate - pacingState.frameStart;
    pacingState.lastSleep = static_cast<int>(std::max<std::int64_t>(remaining, INT32_MIN));
    if (remaining <= 0) return;
    const std::int64_t ms = (remaining + 50) / 100;
    pacingState.lastSleep = static_cast<int>(ms);
    if (ms > 1) sleepMs(static_cast<unsigned>(ms));
}

}  // namespace

std::int64_t nowTicks() { return static_cast<std::int64_t>(platform::milliseconds()) * 100; }

void resetPacing() {
    pacing = PacingSettings{};
    PacingState& p = pacingState;
    p.frameStart = 0;
    std::fill(std::begin(p.frameTimes), std::end(p.frameTimes), 0u);
    p.frameTimesLength = 5;
    resetMeasurement();
    p.checkCountdown = checkNotStarted;
    p.tryFullResolution = 0;
    p.shownFps = p.shownFpsHold = 0;
    p.lastSleep = 0;
}

void configurePacing(int targetFps, int minFps, int maxFps, int fpsTolerance, int initialCheckFrames,
                     int recheckFrames, void (*resolutionSwitch)(int)) {
    pacing.minFps = std::max(1, minFps);
    pacing.maxFps = std::max(pacing.minFps, maxFps);
    pacing.targetFps = std::clamp(targetFps, pacing.minFps, pacing.maxFps);
    pacing.fpsTolerance = fpsTolerance;
    pacing.initialCheckFrames = initialCheckFrames;
    pacing.recheckFrames = recheckFrames;
    pacing.resolutionSwitch = resolutionSwitch ? resolutionSwitch : noSwitch;
}

void initFrameRateMeter(int n) {
    n = std::clamp(n, 1, 256);
    std::fill(std::begin(pacingState.frameTimes), std::end(pacingState.frameTimes), 0u);
    resetMeasurement();
    pacingState.frameTimesLength = n;
}

void pacingFrameStart() { pacingState.frameStart = nowTicks(); }

int pacingFrameEnd() {
    PacingState& p = pacingState;
    if (p.checkCountdown == checkNotStarted) {
        p.checkCountdown = std::max(pacing.initialCheckFrames, 0);
        p.tryFullResolution = 0;
        resetMeasurement();
    }
    measure();
    // More render threads come before half resolution: a live run whose count may still
    // grow holds the check (neither switching nor counting down) while its frames are
    // slow, and frames drawn before the count changed are not judged.
    const ThreadStep threads = renderThreadsAfterFrame(p.frameStart, 100000 / pacing.targetFps);
    if (threads.changed) resetMeasurement();
    void (*switchTo)(int) = pacing.resolutionSwitch ? pacing.resolutionSwitch : noSwitch;
    if (p.checkCountdown > 1) {
        const bool slow = p.frameTimesFull &&
                          static_cast<long long>(pacing.targetFps) - p.measuredFps > pacing.fpsTolerance;
        if (!(slow && threads.canGrow)) p.checkCountdown = p.checkCountdown - 1;
        if (p.frameTimesFull) {
            if (p.measuredFps < pacing.targetFps) p.tryFullResolution = 0;
            if (slow && !threads.canGrow) {
                p.checkCountdown = 0;
                switchTo(1);
            }
        }
    } else if (p.checkCountdown == 1) {
        p.checkCountdown = 0;
        if (p.tryFullResolution) {
            switchTo(0);
            heavyHint();
        }
    }
    sleepRestOfFrame(pacedFps());
    return 0;
}

void lightHint() { armTimer(pacingSlot, pacing.hintDelay, 1, startFullResolutionCheck); }

void heavyHint() {
    stopTimer(pacingSlot);
    pacingState.checkCountdown = std::max<int>(pacingState.checkCountdown, pacing.recheckFrames);
    pacingState.tryFullResolution = 0;
    resetMeasurement();
}

void startFullResolutionCheck() {
    pacingState.checkCountdown = std::max<int>(pacingState.checkCountdown, pacing.recheckFrames);
    pacingState.tryFullResolution = 1;
    resetMeasurement();
}

void raiseTargetFps(int step) {
    pacing.targetFps = std::min(pacing.targetFps + step, pacing.maxFps);
    heavyHint();
}

void lowerTargetFps(int step) {
    pacing.targetFps = std::max(pacing.targetFps - step, pacing.minFps);
    lightHint();
}

int displayedFps() {
    PacingState& p = pacingState;
    if (!p.frameTimesFull) {
        p.shownFpsHold = 0;
        return pacing.targetFps;
    }
    if (p.shownFpsHold > 0) {
        --p.shownFpsHold;
    } else {
        p.shownFps = p.measuredFps;
        p.shownFpsHold = pacing.targetFps / 2;
    }
    return std::min(p.shownFps, pacedFps());
}

int pacedFps() { return pacing.rateCap > 0 ? std::min(pacing.targetFps, pacing.rateCap) : pacing.targetFps; }
