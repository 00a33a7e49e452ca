#pragma once

#include <functional>

// Gives the heap's free pages back to the system. The C library keeps what the program frees resident
// inside its heaps (the main one and one per worker thread) for reuse: after a load of the index or a
// burst of sample rendering, most of the resident heap can be freed memory that only a release returns.
namespace MemoryRelease {

// Caps the number of heaps at kHeapCount. By default the C library gives a thread that finds every heap
// busy a heap of its own, up to eight per core, and memory freed in a heap stays there for that heap's
// next requests: the sample threads, the work pools and Qt's own threads end up with dozens of heaps,
// each holding what its threads last freed (measured on 20,000 families: 28 heaps keeping 120 to 140 MB
// free after a scroll of the grid, four heaps 50 to 60 MB). Fewer heaps keep a little less still, but
// the main thread then shares its heap with more of the workers: with two, its first paint took twice
// the processor time. Call it first thing in main, before any thread starts; the benchmarks that stand
// for the program call it the same way.
void limitHeaps();

constexpr int kHeapCount = 4;

// Adds a step each release runs first: a cache letting go of what it keeps only to be quicker next time
// (open faces), so that the release also gives back its memory. Safe from any thread; the steps run on
// the releasing thread, in the order added, and live as long as the process.
void addReleaseStep(std::function<void()> step);

// Runs the release steps, then releases now, on the calling thread; on a large heap this takes a few milliseconds. Safe
// from any thread.
void releaseFreeMemory();

// Releases now on a pool thread, for a caller that has just freed a lot (a load of the index).
void releaseInBackground();

// Releases once nothing asked again for kIdleDelayMs: each call restarts the wait, so a release never
// runs in the middle of work. The release itself runs on a pool thread. Main thread only.
void releaseWhenIdle();

constexpr int kIdleDelayMs = 25000;

} // namespace MemoryRelease
