#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// The one way the program writes a file of the user's (its own records, the settings, an exported sheet,
// a downloaded font): the bytes go to a new hidden file beside the target, every write is checked, the
// file is flushed to the disk and closed, and only then does it take the target's name, after which the
// folder's names are flushed too. A reader sees the old file or the whole new one, never a part.
//
// Every step's answer counts: QSaveFile::commit() of Qt 6.4 answers true after its flush failed with
// ENOSPC and renames the empty temporary over the target, so a full disk emptied the file it was to
// replace. Here a failed step before the rename removes the temporary and leaves the previous file (or
// its absence) byte for byte as it was.
//
// A target that is a symbolic link keeps its link: the file it names is written, as QSaveFile does. An
// existing file keeps its permissions; a new one gets those the umask allows. Safe from any thread.
namespace AtomicFile {

struct Failure {
    enum class Step { open, write, sync, close, rename, syncFolder };
    Step step = Step::open;
    int error = 0; // errno

    // The previous file is untouched: true at every step but the last, where the new file already has
    // its name and only the flush of the folder's names failed.
    bool keptPrevious() const { return step != Step::syncFolder; }
    // The file system is full, or the user's quota is.
    bool isNoSpace() const;
    // Why, for the user: "plus de place sur le disque" for a full disk, the system's words otherwise.
    QString reason() const;
    bool operator==(const Failure& other) const = default;
};

// The system calls a write makes, one by one, so that a test can make any of them fail as a disk would.
class Steps {
public:
    virtual ~Steps() = default;
    virtual int open(const QByteArray& path, int flags, mode_t mode);
    virtual ssize_t write(int descriptor, const char* data, size_t size);
    virtual int fsync(int descriptor);
    virtual int close(int descriptor);
    virtual int rename(const QByteArray& from, const QByteArray& to);
    virtual int fsyncFolder(const QByteArray& folder);

    static Steps& real();
};

// Writes the bytes to path as described above; nothing on success.
std::optional<Failure> write(const QString& path, const QByteArray& bytes, Steps& steps = Steps::real());

// The text of a failed write for the user: "<reason>" alone, as a sentence's end.
QString reasonFor(int error);

} // namespace AtomicFile
