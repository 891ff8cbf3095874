// The render-thread rule: grow under a heavy frame, give threads back when it gets light,
// and hold still in between.
#include "shell/thread_rule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t kInterval = 4000;  // 25 frames a second, in pacing ticks of 10 µs

TEST(ThreadRule, ChoosesFromTheFramesCost) {
    struct Case {
        const char* what;
        std::int64_t frameTicks;
        int current, most, expected;
    };
    const Case cases[] = {
        {"a light frame keeps one thread", 340, 1, 15, 1},
        {"three quarters of the interval: two threads bring it under 40 %", 3000, 1, 15, 2},
        {"three times the interval: eight threads", 12000, 1, 15, 8},
        {"never above the most", 12000, 1, 4, 4},
        {"heavy at the most stays there", 3000, 4, 4, 4},
        {"just over half the interval adds threads", 2010, 4, 15, 6},
        {"between a quarter and a half nothing changes", 1500, 2, 15, 2},
        {"exactly a quarter on two: one alone would take half", 1000, 2, 15, 2},
        {"under a fifth on two: one alone would take 35 %, over a quarter", 700, 2, 15, 2},
        {"light on two: one is enough", 400, 2, 15, 1},
        {"light on fifteen: two are enough", 100, 15, 15, 2},
        {"very light on fifteen: one", 50, 15, 15, 1},
        {"a frame under the clock's step drops to one", 0, 6, 15, 1},
        {"a count above the most is brought down to it", 100, 20, 4, 1},
        {"no most still allows one", 5000, 1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseRenderThreads({c.frameTicks, kInterval, c.current, c.most}), c.expected) << c.what;
    // After a grow from one thread, whose frame took 50 ms.
    EXPECT_EQ(chooseRenderThreads({1900, kInterval, 3, 15, 1, 5000}), 3) << "the grow paid: kept";
    EXPECT_EQ(chooseRenderThreads({4000, kInterval, 3, 15, 1, 5000}), 8) << "it paid, not enough: grows on";
    EXPECT_EQ(chooseRenderThreads({4500, kInterval, 3, 15, 1, 5000}), 1) << "it saved a tenth: given back";
    EXPECT_EQ(chooseRenderThreads({9000, 0, 3, 15}), 3) << "no interval: nothing to judge by";
    EXPECT_EQ(chooseRenderThreads({9000, -40, 3, 15}), 3);
}

// A frame that shares imperfectly among its threads (a serial tenth), looked at again
// and again: the count settles, stays put, and follows when the frame gets lighter or
// heavier, with no swing between two neighbours.
TEST(ThreadRule, SettlesWithoutFlapping) {
    struct Step {
        double oneThreadMs;  // the frame's cost on one thread
        int settled;         // the count it settles at
    };
    const Step steps[] = {{60.0, 4}, {15.0, 2}, {60.0, 5}, {3.0, 1}, {200.0, 15}, {4.0, 1}};
    int threads = 1;
    for (const Step& s : steps) {
        auto cost = [&](int n) {
            const double ms = s.oneThreadMs * (0.1 + 0.9 / n);
            return static_cast<std::int64_t>(std::lround(ms * 100.0));
        };
        for (int look = 0; look < 6; ++look) threads = chooseRenderThreads({cost(threads), kInterval, threads, 15});
        EXPECT_EQ(threads, s.settled) << s.oneThreadMs << " ms on one thread";
        for (int look = 0; look < 50; ++look) {
            const int next = chooseRenderThreads({cost(threads), kInterval, threads, 15});
            ASSERT_EQ(next, threads) << s.oneThreadMs << " ms on one thread, look " << look;
        }
        if (threads < 15) {
            EXPECT_LE(cost(threads), kInterval / 2) << "settled frames keep within half the interval";
        }
    }
}

}  // namespace
