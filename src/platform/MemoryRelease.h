#pragma once

// Gives the heap's free pages back to the system. The C library keeps what the program frees resident
// inside its heaps (the main one and one per worker thread) for reuse: after a load of the index or a
// burst of sample rendering, most of the resident heap can be freed memory that only a release returns.
namespace MemoryRelease {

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
