// render_pool.cpp — a batch of jobs shared by the threads it is worth and the caller.
//
// A batch is published under the lock with a new generation number and cut into one home
// range of job indices per taking part thread; each thread takes the indices of its own
// range from that range's atomic counter, then helps with the others'. Only the threads
// a batch takes are woken, each on a condition of its own: waking and parking a thread
// costs it about as much processor time as a small job, so a thread that is not needed is
// left asleep. A thread joins a batch only while it has jobs left, and the caller returns
// only when every job is finished and no thread is still inside the batch, so the next
// batch can reset the counters without a late thread taking from them.
#include "shell/render_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int renderThreadSetting = 0;
bool renderBatchesTakeEveryThread = false;

namespace {

struct Pool {
    std::mutex lock;
    std::condition_variable idle;  // the batch is finished and every thread has left it
    std::vector<std::thread> threads;
    bool stopping = false;
    unsigned generation = 0;
    void (*job)(void*, int) = nullptr;
    void* context = nullptr;
    int jobCount = 0;
    int finished = 0;  // jobs done in this batch
    int inside = 0;    // pool threads working on this batch

    // Each pool thread's own wake-up: the batch it is asked to join comes under the lock.
    // A condition each, so that a batch wakes exactly the threads it takes, and no thread
    // it leaves out wakes only to find nothing.
    struct alignas(64) Seat {
        std::condition_variable wake;  // asked to join a batch, or stop
        unsigned asked = 0;            // the generation of the batch it was last asked to join
    };
    Seat seats[kMaxRenderThreads];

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

    // Cuts a batch of `count` jobs into one contiguous home range for each of `taking`
    // threads, the caller's first. Under the lock.
    void cut(int count, int taking) {
        participants = taking;
        for (int r = 0; r < participants; ++r) {
            homes[r].next.store(static_cast<int>(static_cast<long long>(count) * r / participants),
                                std::memory_order_relaxed);
            homes[r].end = static_cast<int>(static_cast<long long>(count) * (r + 1) / participants);
        }
    }

    void threadLoop(int self) {
        Seat& seat = seats[self - 1];
        unsigned seen = 0;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            seat.wake.wait(held, [&] { return stopping || seat.asked != seen; });
            if (stopping) return;
            seen = seat.asked;
            // Woken after that batch was done (a later one did not ask for this thread).
            if (seen != generation || finished >= jobCount) continue;
            ++inside;
            const auto j = job;
            void* const c = context;
            held.unlock();
            const int done = work(self, j, c);
            held.lock();
            finished += done;
            --inside;
            if (finished >= jobCount && inside == 0) idle.notify_one();
        }
    }

    ~Pool() { stop(); }

    void stop() {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
        }
        for (std::size_t i = 0; i < threads.size(); ++i) seats[i].wake.notify_one();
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

int renderThreadsFor(long long work, long long workPerThread) {
    if (renderBatchesTakeEveryThread) return renderPoolThreads();
    const long long worth = workPerThread > 0 ? (work + workPerThread - 1) / workPerThread : kMaxRenderThreads;
    return static_cast<int>(std::clamp<long long>(worth, 1, renderPoolThreads()));
}

void runParallel(int jobCount, void (*job)(void*, int), void* context, int threadsAtMost) {
    if (jobCount <= 0) return;
    const int taking = std::min({renderPoolThreads(), jobCount, std::max(threadsAtMost, 1)});
    if (taking <= 1) {
        for (int i = 0; i < jobCount; ++i) job(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> g(pool.lock);
        pool.job = job;
        pool.context = context;
        pool.jobCount = jobCount;
        pool.finished = 0;
        pool.cut(jobCount, taking);
        ++pool.generation;
        for (int t = 1; t < taking; ++t) pool.seats[t - 1].asked = pool.generation;
    }
    // Woken after the lock is let go, so that a woken thread does not at once wait for it.
    for (int t = 1; t < taking; ++t) pool.seats[t - 1].wake.notify_one();
    const int done = pool.work(0, job, context);
    std::unique_lock<std::mutex> held(pool.lock);
    pool.finished += done;
    pool.idle.wait(held, [] { return pool.finished >= pool.jobCount && pool.inside == 0; });
}
