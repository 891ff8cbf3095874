// render_pool.cpp — a batch of jobs shared by the pool's threads and the caller.
//
// A batch is published under the lock with a new generation number; threads take job
// indices from an atomic counter. A thread joins a batch only while it has jobs left, and
// the caller returns only when every job is finished and no thread is still inside the
// batch, so the next batch can reuse the counter without a late thread taking from it.
#include "shell/render_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int renderThreadSetting = 0;

namespace {

struct Pool {
    std::mutex lock;
    std::condition_variable wake;  // a new batch, or stop
    std::condition_variable idle;  // the batch is finished and every thread has left it
    std::vector<std::thread> threads;
    bool stopping = false;
    unsigned generation = 0;
    void (*job)(void*, int) = nullptr;
    void* context = nullptr;
    int jobCount = 0;
    int finished = 0;  // jobs done in this batch
    int inside = 0;    // pool threads working on this batch
    std::atomic<int> next{0};

    // Takes jobs until none is left; returns how many this thread did.
    int work(void (*j)(void*, int), void* c, int count) {
        int done = 0;
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            j(c, i);
            ++done;
        }
        return done;
    }

    void threadLoop() {
        unsigned seen = 0;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            wake.wait(held, [&] { return stopping || generation != seen; });
            if (stopping) return;
            seen = generation;
            if (finished >= jobCount) continue;  // woke after the batch was done
            ++inside;
            const auto j = job;
            void* const c = context;
            const int count = jobCount;
            held.unlock();
            const int done = work(j, c, count);
            held.lock();
            finished += done;
            --inside;
            if (finished >= jobCount && inside == 0) idle.notify_all();
        }
    }

    ~Pool() { stop(); }

    void stop() {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
        std::lock_guard<std::mutex> g(lock);
        stopping = false;
    }

    // As many of `extra` threads as the system gives: one it refuses (no address space left
    // for its stack, or too many processes) leaves the pool with fewer, which draws the same
    // bytes, only slower.
    void start(int extra) {
        threads.reserve(static_cast<std::size_t>(extra));
        try {
            for (int i = 0; i < extra; ++i) threads.emplace_back([this] { threadLoop(); });
        } catch (const std::system_error&) {
        }
    }
};

Pool pool;

}  // namespace

int renderPoolThreads() { return static_cast<int>(pool.threads.size()) + 1; }

int configureRenderPool(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::thread::hardware_concurrency());
    threads = std::clamp(threads, 1, kMaxRenderThreads);
    if (threads == renderPoolThreads()) return threads;
    pool.stop();
    pool.start(threads - 1);
    return renderPoolThreads();
}

void stopRenderPool() { pool.stop(); }

void runParallel(int jobCount, void (*job)(void*, int), void* context) {
    if (jobCount <= 0) return;
    if (pool.threads.empty() || jobCount == 1) {
        for (int i = 0; i < jobCount; ++i) job(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> g(pool.lock);
        pool.job = job;
        pool.context = context;
        pool.jobCount = jobCount;
        pool.finished = 0;
        pool.next.store(0, std::memory_order_relaxed);
        ++pool.generation;
    }
    pool.wake.notify_all();
    const int done = pool.work(job, context, jobCount);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.finished += done;
    pool.idle.wait(held, [] { return pool.finished >= pool.jobCount && pool.inside == 0; });
}
