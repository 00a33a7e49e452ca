#pragma once

#include <QByteArray>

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
// that is not a regular file is written anew (fontconfig replaces it by renaming), never read.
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

// Runs the writer over the requests and waits for it, at most kWait: true when it ended within its time;
// once the time is out it is killed. Safe from any thread; callers hold FontConfig::mutex() so that no
// configuration of this process is built from half-written caches.
bool write(const std::vector<Request>& requests);

inline constexpr int kWaitSeconds = 20;

} // namespace FontCacheWriter
