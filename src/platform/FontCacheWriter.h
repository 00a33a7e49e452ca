#pragma once

#include <QByteArray>

#include <chrono>
#include <vector>

// Has fontconfig read folders and write their cache files in a process of its own, which dies alone if a
// font is cut short under it: fontconfig reads a folder's fonts with FreeType, which maps them, and a file
// cut short while mapped kills its reader. The caches it writes are fontconfig's own, the same that its
// cache program would write with the same configuration files, so every program sees the folders as they
// are now; fontconfig's cache program itself would wait two seconds after every change it makes.
//
// The writer is this very program started again (`/proc/self/exe` with the writer's option, the folders on
// its standard input): a fresh process, which holds none of the locks the threads of this one may hold,
// running fontconfig alone and dying with its parent. Every program that can start it contains it, so a
// test program is its own writer as well. Within one folder it never opens what could hold it: a folder
// that holds what is neither a folder nor a regular file is left with its subfolders, and a cache file
// that is not a regular file is written anew (fontconfig replaces it by renaming), never read, and a folder
// reached again through a link to itself or to one of its parents is not walked again.
namespace FontCacheWriter {

enum class Mode : char {
    // The cache written only when fontconfig would not take the one there, or one of the folder's files
    // changed after it was written (FontCacheFiles::filesChangedSince); the same for its subfolders.
    current = 'c',
    // The folder's cache written whatever is there; its subfolders' as for `current`.
    folder = 'f',
    // The folder's cache and all its subfolders' written whatever is there: the folders we changed
    // ourselves, where a second change within one tick of the clock would not show.
    tree = 't',
};

struct Request {
    QByteArray folder; // as fontconfig names it
    Mode mode = Mode::current;
};

enum class Outcome {
    written,
    // It could not start, or ended on an error: whatever it wrote is there.
    failed,
    // Killed at its time limit while it mostly waited: another process holds fontconfig's lock on a cache
    // it writes, or a disk does not answer.
    timedOut,
    // Killed at its time limit after working most of it: it would do the same again.
    exhausted,
    // Ended on a fault (a file cut short while fontconfig had it mapped), quietly: no core, no crash
    // report. Whatever it wrote is there.
    faulted,
    // Killed as the program quits.
    stopped,
};

// Runs the writer over the requests and waits for it, at most `limit`, then kills it; killed at once as the
// program quits (WorkPools::isStopping). Safe from any thread; never call it with FontConfig::mutex() held
// (FontCacheQueue runs it): fontconfig replaces a cache by renaming, so a configuration built meanwhile
// reads whole caches, old or new.
Outcome run(const std::vector<Request>& requests, std::chrono::milliseconds limit);

inline constexpr int kWaitSeconds = 20;

} // namespace FontCacheWriter
