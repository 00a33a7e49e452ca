#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>

typedef struct _FcCache FcCache;
typedef struct _FcConfig FcConfig;

// What this program knows of fontconfig's cache files, to never let one hold or end it.
//
// fontconfig maps a cache file it loads, and a cache file cut short in place while mapped (a cleaner, a sync
// tool; fontconfig itself always replaces them by renaming) ends the process at the next touch of the
// memory. So every cache is read into memory here instead: the whole program, Qt's own font database
// included, loads its caches so from the first one (fontconfig reads its choice once, from the
// environment, which this file sets before main runs, and gives back as the session set it once fontconfig
// has read it: see keepReadingCachesIntoMemory). A cache cut short then reads as too short, and fontconfig
// takes it as missing.
//
// fontconfig also opens every cache file named for a folder it loads in each of its cache folders, and
// opening a FIFO waits for a writer for ever: a cache file that is not a regular file is found by its name
// first (the MD5 of the folder's path, as fontconfig names it), never opened, and its folder's cache taken
// as missing.
//
// And fontconfig judges a cache current by its folder's modification time alone, which a file rewritten in
// place (an editor's export, `cat new.ttf > old.ttf`) does not change: a cache written before such a
// rewrite describes the file as it was. unsaidFiles() tells the files a cache no longer speaks for.
//
// Plain file-system calls and fontconfig's: safe from any thread, and in the cache writer's process before
// anything of Qt is set up.
namespace FontCacheFiles {

// The part of a folder's cache file name that names the folder: the 32 hexadecimal digits of the MD5 of
// its path as fontconfig names it (fontconfig's remapped folders and salts aside: none of ours has one).
QByteArray folderKey(const QByteArray& folder);

// The entries of the configuration's cache folders that exist and are not regular files (links followed,
// never opened), by folder key. Empty in the common case, when every cache file is a file. A cache folder
// is listed again only once it changed (the system's may hold tens of thousands of files, which fontconfig
// never removes); a stat of it tells.
using NonRegular = QHash<QByteArray, QByteArray>;
NonRegular nonRegularCaches(FcConfig* config);

// Whether the folder's cache file, in any cache folder, is one of those.
inline bool cacheIsNonRegular(const NonRegular& nonRegular, const QByteArray& folder)
{
    return !nonRegular.isEmpty() && nonRegular.contains(folderKey(folder));
}

// The cache files named for the folder in the configuration's cache folders, whatever they are, as lstat
// tells them (found by name, from the names the listings above saw): what shows a cache written, cut short
// or replaced. Empty before any cache folder was listed.
QByteArray cacheState(FcConfig* config, const QByteArray& folder);

// The regular files of the folder (not of its subfolders; links followed, each as fontconfig names it) that
// its cache file no longer speaks for: those whose bytes may have changed since the cache was written. A
// file changed at or after the cache's modification time (its modification time, or its status-change time,
// each unless it lies in the future: a copy that kept a wrong clock's time, a clock set back, is no change),
// except where only status-change times moved (mode, owner, links) and the files' names, sizes,
// modification times, inodes and first bytes (an sfnt's table directory) are those recorded while that
// cache spoke for them (FontCacheLedger). A cache that speaks for every file is recorded so, once; and so
// are the files' stamps with their status-change times, once their first bytes vouched, which then vouch by
// themselves until a file changes again. Stats only, but for those two moments: then it reads the first
// block of every file of the folder (never mapped), so call it off the main thread.
QList<QByteArray> unsaidFiles(const QByteArray& folder, const QByteArray& cacheFile);

// How many files' first bytes this process read so far for the ledger: what shows that a folder was vouched
// for by its stats alone.
quint64 firstBytesRead();

// The cache fontconfig takes for the folder, loaded without waiting on anything: nothing when the folder's
// cache file is one of those, or its ".uuid" (which fontconfig opens where a cache folder holds no cache of
// it) is not a regular file. `file`, when given, receives the cache file's path. Release with
// FcDirCacheUnload.
FcCache* load(FcConfig* config, const QByteArray& folder, const NonRegular& nonRegular, QByteArray* file = nullptr);

// Once fontconfig has read how to load caches (at the first cache this process loads; loaded here from a
// file of no folder when none was yet), the environment is given back as the session set it: what this
// program sets for itself never reaches a program it starts. Call once fontconfig's current configuration
// is set (FontConfig::publishInterfaceConfiguration), so that nothing makes the one fontconfig would make
// itself on first use. Repeated calls do nothing.
void keepReadingCachesIntoMemory();

// The environment entry the program's cache writer needs: caches read into memory there too.
inline constexpr char kReadCachesIntoMemory[] = "FONTCONFIG_USE_MMAP=0";

} // namespace FontCacheFiles
