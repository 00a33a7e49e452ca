#pragma once

#include "library/FileOps.h"

#include <QSet>
#include <QStringList>

#include <optional>

// The real file system with faults on demand: the n-th call (counted from 1 over every call) fails
// without doing its work (a failing copy or append leaves half the bytes behind, as a full disk would),
// renames between two folders can be told apart as if they crossed file systems, the Trash can be
// unusable (every call to it fails), and the process can "stop dead" after call n: that call does its
// work, then Stopped is thrown and nothing else runs.
//
// The disk can also fill at call n: from then on every call that needs room (a copy, an append, an atomic
// write, a new folder, the Trash's record) fails as it does on a full disk, leaving what was there as it
// was (the atomic write is the program's own, through AtomicFile, meeting ENOSPC at its first write), until
// the test frees the space (diskFullFrom reset).
//
// Files named in `unreadable` read as a mode 000 file reads for a user who is not root, which a test
// running as root cannot otherwise see: nothing opens them for reading, while listing, examining and
// renaming them work.
class FaultyFileOps final : public FileOps {
public:
    struct Stopped { };

    std::optional<int> failAt;
    std::optional<int> diskFullFrom;
    std::optional<int> stopAfter;
    bool crossDevice = false;
    bool trashUnavailable = false;
    QSet<QString> unreadable;

    int calls = 0;
    QStringList log; // one "name path" line per call

    std::optional<QStringList> list(const QString& folder) override;
    std::optional<Status> lstat(const QString& path) override;
    Outcome mkpath(const QString& path) override;
    Outcome copy(const QString& from, const QString& to) override;
    Outcome fsync(const QString& path) override;
    Outcome syncFileSystem(const QString& path) override;
    Rename renameNoReplace(const QString& from, const QString& to) override;
    Outcome moveToTrash(const QString& path) override;
    Outcome removeOwnCopy(const QString& path) override;
    Outcome removeOwnFolder(const QString& path) override;
    bool isReadable(const QString& path) override;
    Outcome writeAtomically(const QString& path, const QByteArray& bytes) override;
    Outcome append(const QString& path, const QByteArray& bytes, bool flush) override;
    std::optional<QString> sha256(const QString& path) override;
    qint64 freeSpace(const QString& folder) override;

private:
    template <typename Result, typename Fail, typename Work>
    Result call(const char* name, const QString& path, Fail fail, Work work, bool needsRoom = false);
    bool diskIsFull() const { return diskFullFrom && calls >= *diskFullFrom; }
};
