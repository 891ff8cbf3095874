// timer_slots.cpp — arming, stopping and ticking the 256 slots.
#include "shell/timer_slots.h"

#include "platform/platform.h"
#include "shell/app.h"

TimerSlots timerSlots;
int pacingSlot = -1;
int cursorSlot = -1;

void resetTimerSlots() {
    for (int s = 0; s < timerSlotCount; ++s) {
        timerSlots.timerPhase[s] = 0;
        timerSlots.timerOneShot[s] = 0;
        timerSlots.timerCallback[s] = nullptr;
        timerSlots.timerClaimed[s] = 0;
    }
    pacingSlot = -1;
    cursorSlot = -1;
}

void armTimer(int slot, unsigned periodMs, int oneShot, TimerCallback callback) {
    if (slot < 0 || slot >= timerSlotCount) return;
    timerSlots.timerOneShot[slot] = oneShot;
    timerSlots.timerPhase[slot] = 1;
    if (callback) timerSlots.timerCallback[slot] = callback;
    platform::setTimer(mainWindow, timerIdBase + slot, periodMs);
}

bool stopTimer(int slot) {
    if (slot < 0 || slot >= timerSlotCount) return false;
    const bool ok = platform::killTimer(mainWindow, timerIdBase + slot);
    timerSlots.timerPhase[slot] = 0;
    return ok;
}

int claimTimerSlot() {
    for (int s = timerSlotCount - 1; s >= 0; --s) {
        int expected = 0;
        if (timerSlots.timerClaimed[s].compare_exchange_strong(expected, 1)) return s;
    }
    return -1;
}

void dispatchTimer(unsigned timerId) {
    // Identifiers outside the table belong to nobody: ignore them rather than index past it.
    if (timerId < timerIdBase || timerId >= timerIdBase + timerSlotCount) return;
    const int slot = static_cast<int>(timerId - timerIdBase);
    timerSlots.timerPhase[slot] = timerSlots.timerPhase[slot] == 0 ? 1 : 0;
    if (timerSlots.timerOneShot[slot]) stopTimer(slot);
    if (TimerCallback cb = timerSlots.timerCallback[slot].load()) cb();
}
