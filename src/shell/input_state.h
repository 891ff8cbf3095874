// input_state.h — keyboard and mouse events turned into per-frame facts.
//
// The window procedure (user-interface thread) and the key-macro player feed the record;
// the frame loop polls held keys once per frame, reads the flags and resets them at the
// end of every frame with endFrame(). Key codes are Windows virtual-key codes, taken
// modulo 256. Every field is a single atomic word; the deferred stack (events collected
// while a macro owns the frame) is guarded by a short lock between its push and its pop.
#pragma once

#include <atomic>

struct KeyEvent {
    int key;
    int isRelease;
};

struct InputState {
    std::atomic<int> mouseButtonReleased;  // a button went up during this frame
    std::atomic<int> mouseMoved;           // the last move of this frame changed the position
    std::atomic<int> mouseX, mouseY;       // client coordinates, kept across frames
    std::atomic<int> released[256];        // the key went up during this frame
    std::atomic<int> down[256];            // held (polled keys, 16..19) or pressed this frame
    std::atomic<int> anyKeyReleased;
    std::atomic<int> polled[256];          // held state comes from the poll; messages ignored
    std::atomic<int> deferring;            // events go onto the deferred stack
    std::atomic<int> deferralEnabled;      // deferred events are kept and replayed
    KeyEvent deferred[256];
    std::atomic<int> deferredCount;
};

extern InputState input;

void resetInputState();        // everything zero, then one endFrame (the start-up reset)
void setUpPolledKeys();        // deferral on; the 17 steering and modifier keys polled

void keyDown(int key, int synthetic);
void keyUp(int key, int synthetic);
void mouseMove(int x, int y);
void mouseButtonUp();
void pollHeldKeys();
void endFrame();
