#pragma once

#include <chrono>
#include <functional>

class QThreadPool;

// The two pools that background work runs on: user-initiated work the user is waiting for, and utility
// work (folder scans, saves, fingerprints) at a lower thread priority. Two more serve one kind of work
// each: the image identification's comparisons and the rendering of samples.
//
// Quitting: main() calls stopForQuit() once its event loop ends, before anything is torn down (and the
// application's own destruction calls it again in case it did not). Long work asks isStopping() between
// its items and ends early; what it leaves unfinished is never used, since nothing resumes on the main
// thread any more. The pools (and Qt's global pool, which parallel maps use) are then joined, and
// fontconfig is closed for the rest of the process (FontConfig::close), so that no background thread
// reaches a configuration the application is about to destroy.
namespace WorkPools {

QThreadPool& userInitiated();
QThreadPool& utility();

// The pool the image identification's comparisons run on by default: every core.
QThreadPool& identification();

// The pool that reads many font files for the first time runs on (a watched folder's files, registered
// at start-up): files that may still be on the disk only, so their readers mostly wait for it. Three
// threads per core keep enough reads in flight: on a virtual disk a first start over 20,000 files
// registered in 3.4 s with one per core, 2.4 s with three.
QThreadPool& fileReads();

// The pool samples render on by default (SampleRenderQueue): low priority, all cores but one.
QThreadPool& samples();

// How long an idle sample thread waits for work before it ends; shorter than the idle wait before the
// heap is released, so that the release finds what the ended threads held freed.
inline constexpr int kSampleThreadExpiryMs = 20000;

// True once the program quits. Readable from any thread.
bool isStopping();

// Marks the stop, waits at most `limit` for the pools to go idle, then closes fontconfig. Answers whether
// every pool went idle in time (a task that does not look at isStopping(), a file hashed to its end, may
// outlast the limit: it never touches fontconfig again). Main thread; repeated calls return at once.
bool stopForQuit(std::chrono::milliseconds limit = std::chrono::milliseconds(1500));

// The end of main() once its event loop has ended: stopForQuit(), then, when a worker outlasted the wait,
// `flush` writes what must not be lost and the process ends at once with `status`, without the static
// destructors, exit handlers and teardown that the worker may still reach (fontconfig's configuration,
// the state's services). Otherwise answers `status` for main() to return, after the usual teardown.
int finishQuit(
    int status, const std::function<void()>& flush, std::chrono::milliseconds limit = std::chrono::milliseconds(1500));

} // namespace WorkPools
