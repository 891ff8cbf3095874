// render_pool.cpp — a batch of jobs shared by the pool's threads and the caller.
//
// A batch is published under the lock with a new generation number, cut into one home
// range of job indices per thread; each thread takes the indices of its own range from
// that range's atomic counter, then helps with the others'. A thread joins a batch only
// while it has jobs left, and the caller returns only when every job is finished and no
// thread is still inside the batch, so the next batch can reset the counters without a
// late thread taking from them.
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

    // Each thread's own share of a batch: the jobs of its home range, taken from that
    // range's counter. Padded to a cache line each, so two threads' counters never share one.
    struct alignas(64) Home {
        std::atomic<int> next{0};
        int end = 0;
    };
    Home homes[kMaxRenderThreads];
    int participants = 1;  // threads in this batch, the caller included: one home range each

    // Takes jobs until none is left: first those of its own home range, then whatever the
    // other ranges still have. A thread that draws the same bands and slices frame after
    // frame finds their memory still in its own core's cache; taken from a shared counter,
    // every job would pull its lines across from whichever core had it the frame before.
    // Returns how many this thread did.
    int work(int self, void (*j)(void*, int), void* c) {
        int done = 0;
        for (int r = 0; r < participants; ++r) {
            Home& h = homes[(self + r) % participants];
            for (int i = h.next.fetch_add(1, std::memory_order_relaxed); i < h.end;
                 i = h.next.fetch_add(1, std::memory_order_relaxed)) {
                j(c, i);
                ++done;
            }
        }
        return done;
    }

    // Cuts a batch of `count` jobs into one contiguous home range per thread. Under the lock.
    void cut(int count) {
        participants = std::clamp(static_cast<int>(threads.size()) + 1, 1, kMaxRenderThreads);
        for (int r = 0; r < participants; ++r) {
            homes[r].next.store(static_cast<int>(static_cast<long long>(count) * r / participants),
                                std::memory_order_relaxed);
            homes[r].end = static_cast<int>(static_cast<long long>(count) * (r + 1) / participants);
        }
    }

    void threadLoop(int self) {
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
            held.unlock();
            const int done = work(self, j, c);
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
            for (int i = 0; i < extra; ++i) threads.emplace_back([this, i] { threadLoop(i + 1); });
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
        pool.cut(jobCount);
        ++pool.generation;
    }
    pool.wake.notify_all();
    const int done = pool.work(0, job, context);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.finished += done;
    pool.idle.wait(held, [] { return pool.finished >= pool.jobCount && pool.inside == 0; });
}
