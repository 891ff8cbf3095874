// timer_slots.h — 256 window-timer slots for everything timed in seconds, not frames.
//
// Slot s drives window timer 1347 + s. Each slot has a phase the frame loop polls (1
// while armed, flipped at each tick, 0 after stopTimer), a one-shot flag and an optional
// callback that runs on the user-interface thread at each tick. Slots are armed from both
// threads; every field is a single atomic word.
#pragma once

#include <atomic>

constexpr int timerSlotCount = 256;
constexpr unsigned timerIdBase = 1347;

using TimerCallback = void (*)();

struct TimerSlots {
    std::atomic<int> timerPhase[timerSlotCount];
    std::atomic<int> timerOneShot[timerSlotCount];
    std::atomic<TimerCallback> timerCallback[timerSlotCount];
    std::atomic<int> timerClaimed[timerSlotCount];
};

extern TimerSlots timerSlots;
extern int pacingSlot;  // claimed at start-up (254): the frame-rate check's timer
extern int cursorSlot;  // claimed at start-up (253): the cursor auto-hide

void resetTimerSlots();  // all fields zero, no claims

// Starts (or restarts) timer 1347 + slot; an empty callback keeps the stored one.
void armTimer(int slot, unsigned periodMs, int oneShot, TimerCallback callback);
bool stopTimer(int slot);
int claimTimerSlot();                 // from 255 down; -1 when all are claimed
void dispatchTimer(unsigned timerId); // the tick handling of the window procedure
