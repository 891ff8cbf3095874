// thread_pacing.h — the render threads of a live run, following what its frames cost.
//
// A live run (the desktop window, the X11 hack, the Wayland saver, the Windows saver)
// without --threads starts with one render thread and, every kThreadLookFrames frames,
// lets the thread rule (thread_rule.h) judge the frames' average work against the frame's
// interval: a larger picture, a higher quality or a busy machine adds threads, a lighter
// frame gives them back. The count changes only between frames, so a frame is always
// drawn by one count, and the picture is the same with any. A headless render, the
// benchmark and a run with --threads keep the count they start with (there, finishing
// sooner is the point).
//
// Threads that do not make the frame faster (a machine busy with other work has no
// processor for them) are given back, and the count stays below them for
// kThreadHoldLooks looks before it may try again. The pacing (pacing.h) hands each
// measured frame here, before its half-resolution check: while threads can still be added, a slow frame waits for them instead of
// halving the resolution. --verbose says each new count and why.
// Worker thread only.
#pragma once

#include <cstdint>

constexpr int kThreadLookFrames = 10;   // frames averaged for one look: 0.4 s at 25 a second
constexpr int kThreadSettleFrames = 3;  // frames left out after a start or a change: new threads, cold caches
constexpr int kThreadHoldLooks = 25;    // looks a count stays capped after a grow that did not pay: 10 s

struct ThreadPacing {
    bool adaptive = false;   // set by a live run's entry: without --threads, follow the frames' cost
    bool following = false;  // this run's count follows its frames (adaptive, no --threads)
    int most = 0;           // the threads this run may grow to; 0 one per core
    int settle = 0;         // frames still left out of the next look
    int frames = 0;         // frames in the look so far
    std::int64_t ticks = 0;  // their work, in pacing ticks
    int before = 0;                // the count before the last grow, until the next look judges it
    std::int64_t beforeTicks = 0;  // a frame's work at that count
    int ceiling = 0;               // the most for now, after a grow that did not pay (0: none)
    int ceilingLooks = 0;          // looks until the ceiling lifts
};
extern ThreadPacing threadPacing;

struct ThreadStep {
    bool changed;  // the count changed after this frame: frames measured before are stale
    bool canGrow;  // the count may still grow, so a slow frame is no reason for half resolution yet
};

void resetThreadPacing();  // start values, for tests (keeps nothing of a run)
// Makes the render pool for the run's start: --threads N, one per core, or one thread
// when the count follows the frames. Returns the threads in all and says so in the log.
int startRenderThreads(int setting);
// One rendered frame's work (ticks) at the target's interval (ticks): may change the
// count of the render pool.
ThreadStep renderThreadsAfterFrame(std::int64_t frameTicks, std::int64_t intervalTicks);
