// thread_rule.cpp — the render-thread count a frame's cost calls for (see thread_rule.h).
#include "shell/thread_rule.h"

#include <algorithm>
#include <cmath>

int chooseRenderThreads(const ThreadRuleInput& in) {
    const int most = std::max(in.most, 1);
    const int current = std::clamp(in.current, 1, most);
    if (in.intervalTicks <= 0) return current;  // no rate to keep: nothing to judge by
    if (in.before > 0 && in.before < current &&
        static_cast<double>(in.frameTicks) > kPaidShare * static_cast<double>(in.beforeTicks))
        return in.before;  // the threads added saved (almost) nothing
    const double interval = static_cast<double>(in.intervalTicks);
    // The whole frame's work on one thread, if the threads in force share it perfectly.
    const double work = static_cast<double>(std::max<std::int64_t>(in.frameTicks, 0)) * current;
    // The fewest threads that would bring the frame under `share` of the interval.
    auto threadsFor = [&](double share) {
        const double n = std::ceil(work / (share * interval));
        return static_cast<int>(std::clamp(n, 1.0, static_cast<double>(most)));
    };
    if (static_cast<double>(in.frameTicks) > kGrowShare * interval)
        return std::max(threadsFor(kAimShare), std::min(current + 1, most));
    return std::min(threadsFor(kShrinkShare), current);
}
