// render_pool.h — the threads that share the drawing of a frame.
//
// The frame is cut into horizontal bands and each band is one job; the show's worker
// hands a batch of jobs to the pool, takes jobs itself like every pool thread, and goes on
// when all of them are done. Jobs are pure drawing on memory the batch owns: they never
// wait, never call the platform and always finish within the frame, so a batch cannot hold
// up a close (the show's worker reaches its next wait point right after the frame).
//
// The pool is made at the start of a run (configureRenderPool), and made again between
// frames when a live run's count changes (shell/thread_pacing.h), with one thread fewer
// than the threads it is asked for: the caller is the last one. Each thread takes its own
// share of every batch first, so it keeps the same bands and slices frame after frame.
// A batch takes only the threads its work is worth (renderThreadsFor): the others are
// not woken for it. Its threads sleep on a condition each between batches, never spin,
// and are stopped cooperatively: asked to stop, woken, joined.
// A pool of one thread has no threads at all and runs every batch inline, in job order:
// the single-threaded path is the same code with one band.
//
// runParallel may be called from one thread at a time, and not from inside a job.
#pragma once


// Render threads a run draws with: 0 the run's default (one per processor core, or in a
// live run as many as its frames need), 1 the plain single-threaded path, N that many
// (capped at kMaxRenderThreads). Set from the command line.
extern int renderThreadSetting;
constexpr int kMaxRenderThreads = 64;

// Makes the pool for `threads` threads in all (0: one per core); keeps it when it already
// has that many. Returns the number of threads in all: fewer when the system would not
// start them all.
int configureRenderPool(int threads);
int renderPoolThreads();  // threads in all, the caller included (1 without a pool)
void stopRenderPool();    // stops and joins the pool's threads; the next batch runs inline

// The threads, the caller included, that `work` units are worth at `workPerThread` units
// each (rounded up), from 1 to the pool's. Waking a thread for a batch and parking it
// again costs it some 15 to 20 microseconds of processor time here, so a thread is worth
// waking only for several times that much work.
// Set, every batch is worth all the pool's threads, whatever its work: the threaded tests
// set it so that small pictures still share out every pass.
int renderThreadsFor(long long work, long long workPerThread);
extern bool renderBatchesTakeEveryThread;

// Runs job(context, 0 .. jobCount − 1) on the calling thread and at most threadsAtMost − 1
// of the pool's; returns when every job has finished.
void runParallel(int jobCount, void (*job)(void* context, int index), void* context,
                 int threadsAtMost = kMaxRenderThreads);

template <class Body>  // body(int index), called from several threads at once
void parallelFor(int jobCount, Body& body, int threadsAtMost = kMaxRenderThreads) {
    runParallel(jobCount, [](void* c, int i) { (*static_cast<Body*>(c))(i); }, &body, threadsAtMost);
}
