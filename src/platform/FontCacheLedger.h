#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <ctime>
#include <functional>

// What the files of a folder were (names, sizes, modification times, inodes and the first bytes of each, as
// FontCacheFiles digests them) when fontconfig's cache of it last spoke for every one of them, by folder and
// cache file: a change of a file's mode, owner or links (chmod -R, chown -R, a backup restored over the same
// files) moves its status-change time past the cache's and nothing else. Such a folder's files are as the
// cache knew them when their digest is the one recorded for that very cache file, and its cache goes on
// speaking for them instead of being written anew.
//
// A folder found so may have a second line, under a key of its own (FontCacheFiles): the digest of its files'
// stamps with their status-change times, taken when their first bytes were found as recorded, for the same
// cache file. While the stamps stay those, no file changed, and the folder is vouched for without reading
// its files again, in this session and at the next starts. A build that knows nothing of such lines takes
// them as lines of folders it no longer reads, and drops them.
//
// Kept in the program's cache folder ("Glyphora/font-cache-files"), one line a folder; a missing or damaged
// file only costs a cache written anew. Read at the first question; written (save()) by the program only,
// never by the cache writer, which reads it as the program left it. Safe from any thread.
namespace FontCacheLedger {

// The cache file a record stands for: a cache written anew is another one.
struct Cache {
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(const Cache& other) const
    {
        return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec;
    }
};

// Whether the digest of the folder's files is the one recorded while that cache spoke for them. The digest
// is asked for only when something is recorded for that very cache file (it reads the files), and never
// with the ledger held.
bool vouches(const QByteArray& folderKey, const Cache& cache, const std::function<QByteArray()>& digest);

// Whether something is recorded for that very cache file; it is kept at the next save. While the cache
// speaks for every file (none changed since it was written) that record still holds, and need not be taken
// again.
bool holds(const QByteArray& folderKey, const Cache& cache);

// The cache spoke for every file of the folder, with these files: kept for the next save().
void record(const QByteArray& folderKey, const Cache& cache, const QByteArray& digest);

// Writes what changed since the file was read, keeping only the folders recorded or vouched for since the
// last save (those the program still reads). Nothing when nothing changed.
void save();

// Forgets what was read (the tests' sandboxes move the cache folder).
void reset();

} // namespace FontCacheLedger
