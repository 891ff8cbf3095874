// out_of_memory.h — out of memory as a message, never an abort.
//
// Memory runs out in three ways, and the Linux program and the Windows renderer end all
// three alike: one line on standard error — "glimmerset: not enough memory for a
// 16384 × 16384 frame" — and code 1, the code of a run that could not finish; no abort,
// no core file.
//  - The show's own blocks (the frame buffer, particles, pictures) come from the core's
//    allocator, which reports through outOfMemoryReport (shell/errors.h): the programs
//    point it at endOutOfMemory.
//  - Where a frame-sized block from the C++ heap is expected to fail (a mirror's scaling
//    tables), the code catches std::bad_alloc and calls endOutOfMemory.
//  - Any other std::bad_alloc that nothing catches, on any thread, reaches the terminate
//    handler installOutOfMemoryEnd puts in place, which does the same. So does a thread
//    the system would not start (std::thread's std::system_error, its stack finding no
//    address space), with its own line: "glimmerset: cannot start a thread: ...". The
//    render pool makes do with the threads it got (render_pool.h); the show's worker
//    cannot.
//
// The ending is for a process that cannot go on: it flushes nothing and runs no
// destructor (another thread may hold any lock); it only removes the program's
// unfinished files through the cleanup it was given. A program that can go on without
// the block (the Windows saver's covers of other monitors) catches and carries on instead.
#pragma once

namespace platform::common {

// The size of the frame the program draws, named by the message; 0 x 0 names none.
void noteFrameSize(int width, int height);

// The one line (with the noted size, or this one) and code 1. Safe on any thread, and on
// several at once: one line only.
[[noreturn]] void endOutOfMemory();
[[noreturn]] void endOutOfMemory(int width, int height);

// From now on a std::bad_alloc that no code catches, on any thread, ends the program by
// endOutOfMemory, a thread the system would not start by its own line and code 1; any other
// uncaught exception still aborts as before. `cleanup` (may be
// empty) runs first, and must take no lock and allocate nothing.
void installOutOfMemoryEnd(void (*cleanup)());

// The message line itself, without its line end (the tests read it).
const char* outOfMemoryLine(int width, int height, char* buffer, unsigned size);

}  // namespace platform::common
