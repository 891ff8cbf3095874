// thread_pacing.cpp — a live run's render-thread count, looked at every few frames.
#include "shell/thread_pacing.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "shell/thread_rule.h"
#include "platform/common/decision_log.h"
#include "shell/render_pool.h"

// Averages the work of rendered frames and lets the thread rule resize the render pool. A run that
// follows its frames starts on one thread; each frame then passes through a settling count, a
// ten-frame look and, at the look's end, one decision. A grow is remembered until the next look,
// which either keeps it or takes it back under a temporary ceiling.
ThreadPacing threadPacing;

namespace {

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that one thread.
int coreCount() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxRenderThreads); }

// A tick is 10 µs, so 1234 ticks read "12.3 ms".
std::string milliseconds(double ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", ticks / 100.0);
    return text;
}

}  // namespace

void resetThreadPacing() { threadPacing = ThreadPacing{}; }

int startRenderThreads(int setting) {
    ThreadPacing& t = threadPacing;
    t.frames = 0;
    t.ticks = 0;
    t.settle = kThreadSettleFrames;
    t.following = t.adaptive && setting <= 0;
    if (!t.following) {
        const int threads = configureRenderPool(setting);
        platform::common::logDecision("render threads: " + std::to_string(threads) +
                                      (setting <= 0 ? " (one per core)" : " (--threads)"));
        return threads;
    }
    if (t.most <= 0) t.most = coreCount();
    const int threads = configureRenderPool(1);
    platform::common::logDecision("render threads: " + std::to_string(threads) + " (as many as the frames need, at most " +
                                  std::to_string(t.most) + ")");
    return threads;
}

ThreadStep renderThreadsAfterFrame(std::int64_t frameTicks, std::int64_t intervalTicks) {
    ThreadPacing& t = threadPacing;
    if (!t.following) return {false, false};
    const int current = renderPoolThreads();
    auto mostNow = [] {
        const ThreadPacing& p = threadPacing;
        return p.ceiling > 0 ? std::min(p.most, p.ceiling) : p.most;
    };
    const ThreadStep unchanged{false, current < mostNow()};
    if (t.settle > 0) {
        --t.settle;
        return unchanged;
    }
    // A negative time, as from a clock set back, counts as no work.
    t.ticks += std::max<std::int64_t>(frameTicks, 0);
    if (++t.frames < kThreadLookFrames) return unchanged;
    const std::int64_t average = t.ticks / t.frames;
    t.frames = 0;
    t.ticks = 0;
    // Lifted before the rule is asked, so the look that ends the hold may already grow again.
    if (t.ceiling > 0 && --t.ceilingLooks <= 0) t.ceiling = 0;
    const int wanted = chooseRenderThreads({average, intervalTicks, current, mostNow(), t.before, t.beforeTicks});
    // Going back to the count before the last grow means the grow did not pay: from 2 to 4, then 2
    // wanted again.
    const bool unpaid = t.before > 0 && wanted == t.before;
    const int before = t.before;
    const std::int64_t beforeTicks = t.beforeTicks;
    t.before = 0;  // each grow is judged at the one look after it
    if (wanted == current) return {false, current < mostNow()};
    const int threads = configureRenderPool(wanted);
    // A system that starts fewer threads than asked will not start more at the next look.
    if (threads < wanted) t.most = std::max(threads, 1);
    if (unpaid) {
        // With the ceiling at the current count canGrow turns false, so a slow frame no longer
        // holds back half resolution.
        t.ceiling = threads;
        t.ceilingLooks = kThreadHoldLooks;
    } else if (threads > current) {
        // Only a grow is put to the test; after a shrink, before stays 0.
        t.before = current;
        t.beforeTicks = average;
    }
    t.settle = kThreadSettleFrames;
    const std::string cost = "a frame took " + milliseconds(static_cast<double>(average)) + " of its " +
                             milliseconds(static_cast<double>(intervalTicks)) + " on " + std::to_string(current);
    platform::common::logDecision(
        "render threads: " + std::to_string(threads) + " (" + cost +
        (unpaid ? ", " + milliseconds(static_cast<double>(beforeTicks)) + " on " + std::to_string(before) +
                      ": no processor free for more)"
                : ")"));
    // Compares the count really reached, since the system may have refused the new threads.
    return {threads != current, threads < mostNow()};
}
