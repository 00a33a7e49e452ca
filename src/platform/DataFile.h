#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The program's own small files in the data and configuration folders ("activation.json", the settings,
// the manifest, ...): read without ever blocking, and kept aside, never overwritten, when they cannot be
// read. Stateless; safe from any thread.
namespace DataFile {

struct Contents {
    enum class Status { missing, read, unreadable };

    Status status = Status::missing;
    QByteArray bytes; // when read
    QString error; // when unreadable: why, in the system's words or ours

    bool isRead() const { return status == Status::read; }
    bool isUnreadable() const { return status == Status::unreadable; }
};

// The whole file when it is a regular file of at most maxBytes. A FIFO, a socket, a device or a folder in
// its place is unreadable at once: it is opened without blocking and never read.
Contents read(const QString& path, qint64 maxBytes);

// Renames path to "<path>.<tag>-<UTC time>" ("activation.json.unreadable-20261214-221530"), with "-2",
// "-3", ... when that name is taken: never over another file. The new path, or nothing when the rename
// failed (path stays as it was).
std::optional<QString> keepAside(const QString& path, const QString& tag);

// A file that was there but could not be read, and where it was kept aside: nothing when the rename failed.
struct KeptAside {
    QString path;
    std::optional<QString> aside;
    bool operator==(const KeptAside& other) const = default;
};
// keepAside(path, "unreadable"), telling what became of the file.
KeptAside keepUnreadableAside(const QString& path);

} // namespace DataFile
