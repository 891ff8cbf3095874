// thread_rule.h — how many render threads a live frame needs: a pure rule, no state.
//
// A screen saver pays for every processor cycle in heat and battery, and a thread more
// costs processor time even where it saves none of the frame's wall time. So a live run
// draws with the fewest threads that finish a frame well inside its interval, and the rule
// below says how many, from what the last frames cost at the count in force. The machine's
// load comes in through that cost: a busy machine makes the same frame slower.
//
// The numbers (shares of the frame's interval, the work measured before the sleep):
//   - above kGrowShare (half the interval) a frame is too heavy: the count grows to the
//     fewest threads that, scaling perfectly, would bring it under kAimShare;
//   - fewer threads are taken only when, scaling perfectly, they would still keep the
//     frame under kShrinkShare.
// Threads never scale perfectly, so a grow may fall short (the next look grows again) and
// a drop costs less than foreseen (it never overshoots). A grow that did not pay — the
// frame at the larger count costs more than kPaidShare of what it cost before — found no
// processor free to run the new threads (the machine is busy with other work), so the
// count goes back to where it was; the caller then holds it there for a while
// (thread_pacing.h) rather than trying again at the next look. Between kShrinkShare and
// kGrowShare nothing changes: a count just grown to sits under kAimShare, and a frame
// there would need to fall below kShrinkShare × (n − 1) / n to lose a thread, so the count
// does not swing back and forth between two neighbours.
#pragma once

#include <cstdint>

constexpr double kGrowShare = 0.50;    // a frame above this share of its interval is too heavy
constexpr double kAimShare = 0.40;     // a grow aims the frame below this share
constexpr double kShrinkShare = 0.25;  // fewer threads only if they would stay below this share
constexpr double kPaidShare = 0.85;    // a grow pays when the frame then costs less than this share of before

struct ThreadRuleInput {
    std::int64_t frameTicks;     // the work of one frame at `current` threads, averaged
    std::int64_t intervalTicks;  // the time one frame has at the target rate
    int current;                 // threads drawing now
    int most;                    // threads the run may have (the processor's cores)
    int before = 0;              // the count before the last change (0: none)
    std::int64_t beforeTicks = 0;  // a frame's work at that count
};

// The thread count for the next frames: `current` when nothing calls for a change, and
// always within 1 .. most. Below `current` after a grow that did not pay.
int chooseRenderThreads(const ThreadRuleInput& in);
