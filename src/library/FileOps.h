#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Every file-system call that moving the user's fonts into the managed library and back makes goes
// through one FileOps, so that a test can make any single call fail, or stop everything after any call,
// and check that no font is lost whatever happens. Failures come back as results, never as exceptions.
//
// What the calls promise, on which the mover's safety rests:
// - nothing here replaces an existing item: copy creates a new file, renameNoReplace refuses a taken name;
// - nothing here unlinks a user's file: a file leaves only by a rename, a link then an unlink of the old
//   name (the data keep the new name), or the Trash; removeOwnCopy is for copies the mover itself made.
// The real calls are safe from any thread.
class FileOps {
public:
    struct Status {
        enum class Kind { absent, regular, directory, symlink, other };
        Kind kind = Kind::absent;
        qint64 size = 0;
        bool exists() const { return kind != Kind::absent; }
        bool isRegular() const { return kind == Kind::regular; }
    };

    // A failure's description, for the user; empty for a success.
    struct Outcome {
        bool ok = true;
        QString error;
        static Outcome success() { return {}; }
        static Outcome failure(const QString& error) { return { false, error }; }
        explicit operator bool() const { return ok; }
    };

    struct Rename {
        // needsCopy: source and target lie on different file systems, or the file system cannot link;
        // the caller copies instead.
        enum class Kind { done, targetExists, needsCopy, failed };
        Kind kind = Kind::done;
        QString error;
    };

    virtual ~FileOps() = default;

    // The names of a folder's direct children ("." and ".." left out, hidden items kept); nothing when
    // the folder cannot be listed.
    virtual std::optional<QStringList> list(const QString& folder);
    // The item itself, a symbolic link not followed; `absent` when nothing has that name, nothing when it
    // cannot be examined (which is not the same: an item may well be there).
    virtual std::optional<Status> lstat(const QString& path);
    // Creates the folder with its missing parents.
    virtual Outcome mkpath(const QString& path);
    // Copies a regular file's bytes, permissions and modification time to a new file at `to`; fails when
    // anything exists there. A failed copy removes what it wrote.
    virtual Outcome copy(const QString& from, const QString& to);
    // Flushes a file, or a folder's list of names, to the disk.
    virtual Outcome fsync(const QString& path);
    // Flushes everything written to the file system that holds the path: one call for many new files.
    virtual Outcome syncFileSystem(const QString& path);
    // renameat2 with RENAME_NOREPLACE; where the file system lacks it, link then unlink of the old name (a
    // folder: a new empty folder takes the name, then the rename replaces it).
    virtual Rename renameNoReplace(const QString& from, const QString& to);
    // The freedesktop Trash, bounded: it answers on a volume whose Trash refuses too (see Trash).
    virtual Outcome moveToTrash(const QString& path);
    // Unlinks a file the mover made: a temporary, its journal, or a copy whose source it has just seen
    // intact.
    virtual Outcome removeOwnCopy(const QString& path);
    // Removes an empty folder the mover made; one that still holds anything stays.
    virtual Outcome removeOwnFolder(const QString& path);
    // This process may open the item for reading, by its permissions: checked without opening it. False
    // when it cannot be examined.
    virtual bool isReadable(const QString& path);
    // Whole and atomic (AtomicFile): the new content and its name are on the disk before the call
    // returns; a failure leaves the previous file as it was.
    virtual Outcome writeAtomically(const QString& path, const QByteArray& bytes);
    // Adds the bytes at the end of the file, creating it when missing (its folder's names then flushed).
    // All or nothing: a write that fails part way is cut back off. With `flush`, the bytes are on the
    // disk before the call returns.
    virtual Outcome append(const QString& path, const QByteArray& bytes, bool flush);
    // The SHA-256 of the content; nothing when the file cannot be read to its end.
    virtual std::optional<QString> sha256(const QString& path);
    // Bytes available to the user on the folder's file system (the nearest existing parent's when the
    // folder is not there yet); 0 when unknown.
    virtual qint64 freeSpace(const QString& folder);

    // The program's own file system.
    static FileOps& real();
};
