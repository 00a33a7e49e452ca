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
// environment, which this file sets before main runs). A cache cut short then reads as too short, and
// fontconfig takes it as missing.
//
// fontconfig also opens every cache file named for a folder it loads in each of its cache folders, and
// opening a FIFO waits for a writer for ever: a cache file that is not a regular file is found by its name
// first (the MD5 of the folder's path, as fontconfig names it), never opened, and its folder's cache taken
// as missing.
//
// And fontconfig judges a cache current by its folder's modification time alone, which a file rewritten in
// place (an editor's export, `cat new.ttf > old.ttf`) does not change: a cache written before such a
// rewrite describes the file as it was. filesChangedSince() tells the files that changed after their folder's
// cache was written.
//
// Plain file-system calls and fontconfig's: safe from any thread, and in the cache writer's process before
// anything of Qt is set up.
namespace FontCacheFiles {

// The part of a folder's cache file name that names the folder: the 32 hexadecimal digits of the MD5 of
// its path as fontconfig names it (fontconfig's remapped folders and salts aside: none of ours has one).
QByteArray folderKey(const QByteArray& folder);

// The entries of the configuration's cache folders that exist and are not regular files (links followed,
// never opened), by folder key. Empty in the common case, when every cache file is a file.
using NonRegular = QHash<QByteArray, QByteArray>;
NonRegular nonRegularCaches(FcConfig* config);

// Whether the folder's cache file, in any cache folder, is one of those.
inline bool cacheIsNonRegular(const NonRegular& nonRegular, const QByteArray& folder)
{
    return !nonRegular.isEmpty() && nonRegular.contains(folderKey(folder));
}

// The regular files of the folder (not of its subfolders; links followed, each as fontconfig names it) that
// changed at or after `since`, the modification time of a cache of the folder: their status-change time, or
// their modification time unless that lies in the future (a copy that kept a wrong clock's time is no
// change). Stats, never opens.
QList<QByteArray> filesChangedSince(const QByteArray& folder, const timespec& since);

// The cache fontconfig takes for the folder, loaded without waiting on anything: nothing when the folder's
// cache file is one of those, or its ".uuid" (which fontconfig opens where a cache folder holds no cache of
// it) is not a regular file. `file`, when given, receives the cache file's path. Release with
// FcDirCacheUnload.
FcCache* load(FcConfig* config, const QByteArray& folder, const NonRegular& nonRegular, QByteArray* file = nullptr);

// The modification time of the cache file fontconfig loaded for a folder; a zero time when it cannot be
// read, which any file changed since.
timespec modifiedTime(const QByteArray& cacheFile);

} // namespace FontCacheFiles
