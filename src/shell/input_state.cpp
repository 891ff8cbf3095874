// input_state.cpp — the per-frame keyboard and mouse record.
#include "shell/input_state.h"

#include <mutex>

#include "platform/platform.h"

InputState input;

namespace {

std::mutex deferredLock;  // between the push (UI thread) and the pop (frame loop)

constexpr int polledKeys[] = {16, 17, 18, 33, 34, 37, 38, 39, 40, 65, 68, 83, 87, 107, 109, 187, 189};

// Returns true when the event was taken by the deferred stack (or dropped by it).
bool deferIfCollecting(int key, int isRelease) {
    if (!input.deferring) return false;
    std::lock_guard<std::mutex> guard(deferredLock);
    const int count = input.deferredCount;
    if (input.deferralEnabled && count < 256) {
        input.deferred[count] = KeyEvent{key, isRelease};
        input.deferredCount = count + 1;
    }
    return true;
}

}  // namespace

void resetInputState() {
    input.mouseButtonReleased = 0;
    input.mouseMoved = 0;
    input.mouseX = 0;
    input.mouseY = 0;
    for (int k = 0; k < 256; ++k) {
        input.released[k] = 0;
        input.down[k] = 0;
        input.polled[k] = 0;
        input.deferred[k] = KeyEvent{0, 0};
    }
    input.anyKeyReleased = 0;
    input.deferring = 0;
    input.deferralEnabled = 0;
    input.deferredCount = 0;
    endFrame();
}

void setUpPolledKeys() {
    input.deferralEnabled = 1;
    for (int k = 0; k < 256; ++k) input.polled[k] = 0;
    for (int k : polledKeys) input.polled[k] = 1;
}

void keyDown(int key, int synthetic) {
    key &= 0xFF;
    if (input.down[key]) return;
    if (deferIfCollecting(key, 0)) return;
    if (synthetic == 0 && input.polled[key]) return;
    input.down[key] = 1;
}

void keyUp(int key, int synthetic) {
    key &= 0xFF;
    if (deferIfCollecting(key, 1)) return;
    if (synthetic == 0 && input.polled[key]) return;
    input.released[key] = 1;
    input.down[key] = 0;
    input.anyKeyReleased = 1;
}

void mouseMove(int x, int y) {
    input.mouseMoved = (x != input.mouseX || y != input.mouseY) ? 1 : 0;
    input.mouseX = x;
    input.mouseY = y;
}

void mouseButtonUp() { input.mouseButtonReleased = 1; }

void pollHeldKeys() {
    for (int key = 0; key < 256; ++key) {
        if (!input.polled[key]) continue;
        if (platform::asyncKeyState(key) != 0)
            keyDown(key, 1);
        else if (input.down[key])
            keyUp(key, 1);
    }
}

void endFrame() {
    input.mouseButtonReleased = 0;
    input.mouseMoved = 0;
    for (int k = 0; k < 256; ++k) input.released[k] = 0;
    input.anyKeyReleased = 0;
    for (int k = 0; k < 256; ++k)
        if ((k < 16 || k > 19) && !input.polled[k]) input.down[k] = 0;
    input.deferring = 0;

    KeyEvent replay{};
    bool haveReplay = false;
    {
        std::lock_guard<std::mutex> guard(deferredLock);
        if (input.deferralEnabled) {
            if (input.deferredCount > 0) {
                const int count = input.deferredCount - 1;
                input.deferredCount = count;
                replay = input.deferred[count];
                haveReplay = true;
            }
        } else {
            input.deferredCount = 0;
        }
    }
    // Replayed as a window event, outside the lock (it may not push again: deferring is 0).
    if (haveReplay) {
        if (replay.isRelease)
            keyUp(replay.key, 0);
        else
            keyDown(replay.key, 0);
    }
}
