#pragma once

// Gives the heap's free pages back to the system. The C library keeps what the program frees resident
// inside its heaps (the main one and one per worker thread) for reuse: after a load of the index or a
// burst of sample rendering, most of the resident heap can be freed memory that only a release returns.
namespace MemoryRelease {

// Keeps the C library to two heaps shared by every thread. By default each thread that allocates gets a
// heap of its own (up to eight per core), and each keeps what its thread freed: the dozens of threads of
// the index build, the fingerprints and the samples left tens of megabytes resident that way, and two
// heaps cost them no measurable speed. Call once, first thing in main().
void limitHeaps();

// Releases now, on the calling thread; on a large heap this takes a few milliseconds. Safe from any
// thread.
void releaseFreeMemory();

// Releases now on a pool thread, for a caller that has just freed a lot (a load of the index).
void releaseInBackground();

// Releases once nothing asked again for kIdleDelayMs: each call restarts the wait, so a release never
// runs in the middle of work. The release itself runs on a pool thread. Main thread only.
void releaseWhenIdle();

constexpr int kIdleDelayMs = 25000;

} // namespace MemoryRelease
