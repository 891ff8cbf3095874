#include "shell/render_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#endif

namespace {

// Every index of every batch runs exactly once, whatever the thread and job counts, and
// the pool can be remade and stopped between batches.
TEST(RenderPool, RunsEveryJobOnceForAnyThreadCount) {
    for (const int threads : {1, 2, 3, 7}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(configureRenderPool(threads), threads);
        EXPECT_EQ(renderPoolThreads(), threads);
        for (const int jobs : {0, 1, 2, 5, 64, 1000}) {
            std::vector<std::atomic<int>> runs(static_cast<std::size_t>(jobs));
            for (int batch = 0; batch < 20; ++batch) {
                auto job = [&runs](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); };
                parallelFor(jobs, job);
            }
            for (int i = 0; i < jobs; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 20) << "job " << i;
        }
    }
    stopRenderPool();
    EXPECT_EQ(renderPoolThreads(), 1);
    configureRenderPool(1);
}

TEST(RenderPool, JobsRunOnSeveralThreadsAndOneThreadRunsInline) {
    configureRenderPool(3);
    std::set<std::thread::id> seen;
    std::mutex m;
    std::atomic<int> waiting{0};
    // Each job waits (briefly, bounded) until three are running at once: only a pool whose
    // threads really take jobs gets there.
    auto job = [&](int) {
        waiting.fetch_add(1);
        for (int i = 0; i < 2000 && waiting.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard<std::mutex> g(m);
        seen.insert(std::this_thread::get_id());
    };
    parallelFor(3, job);
    EXPECT_EQ(seen.size(), 3u);

    configureRenderPool(1);
    std::vector<int> order;
    auto inline_job = [&order](int i) { order.push_back(i); };
    parallelFor(5, inline_job);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A batch runs on no more threads than it is worth, and the rest of the pool stays asleep:
// not one of its jobs runs on a thread the batch did not take.
TEST(RenderPool, ABatchTakesNoMoreThreadsThanItIsWorth) {
    configureRenderPool(6);
    for (const int most : {1, 2, 4}) {
        SCOPED_TRACE(most);
        std::set<std::thread::id> seen;
        std::mutex m;
        // Jobs long enough that every woken thread would take some.
        auto job = [&](int) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> g(m);
            seen.insert(std::this_thread::get_id());
        };
        parallelFor(24, job, most);
        EXPECT_LE(seen.size(), static_cast<std::size_t>(most));
        EXPECT_TRUE(seen.count(std::this_thread::get_id()) == 1) << "the caller takes its share";
    }
    configureRenderPool(1);
}

TEST(RenderPool, ThreadsForAnAmountOfWork) {
    configureRenderPool(4);
    struct Case {
        long long work, perThread;
        int threads;
    };
    const Case cases[] = {{0, 100, 1},   {1, 100, 1},   {100, 100, 1},           {101, 100, 2},
                          {350, 100, 4}, {5000, 100, 4}, {1LL << 40, 1, 4},      {10, 0, 4}};
    for (const Case& c : cases) EXPECT_EQ(renderThreadsFor(c.work, c.perThread), c.threads) << c.work << "/" << c.perThread;
    renderBatchesTakeEveryThread = true;
    EXPECT_EQ(renderThreadsFor(1, 100), 4);
    renderBatchesTakeEveryThread = false;
    configureRenderPool(1);
    EXPECT_EQ(renderThreadsFor(5000, 100), 1);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under an address-space limit that leaves room for a few thread stacks only, the pool
// is made with the threads the system gives, and still runs every job once.
void poolUnderALimit() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t held = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{held + (40u << 20), held + (40u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    const int threads = configureRenderPool(kMaxRenderThreads);
    std::vector<std::atomic<int>> runs(1000);
    auto job = [&runs](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); };
    parallelFor(1000, job);
    for (const auto& r : runs)
        if (r.load() != 1) std::_Exit(3);
    std::_Exit(threads >= 1 && threads < kMaxRenderThreads && threads == renderPoolThreads() ? 0 : 2);
}

TEST(RenderPool, MakesDoWithTheThreadsTheSystemGives) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(poolUnderALimit(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
