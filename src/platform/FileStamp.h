#pragma once

#include <QString>

#include <optional>

struct stat;

// Which version of a file is at a path: its size, modification time and inode. A file rewritten in place
// changes its size or time; one replaced by another (a sync tool renaming its copy over it, which may
// carry the old time and size) changes its inode. An inode of 0 is not known (a record stored before
// inodes were kept): it matches any.
struct FileStamp {
    qint64 size = 0;
    double mtime = 0; // seconds since 1970 UTC
    quint64 inode = 0;

    bool operator==(const FileStamp& other) const = default;
    // The same version, an unknown inode matching any.
    bool matches(const FileStamp& other) const
    {
        return size == other.size && mtime == other.mtime && (inode == 0 || other.inode == 0 || inode == other.inode);
    }

    // The regular file at the path as it is now, links followed; nothing when it is not there or no
    // regular file. The one formula for the times records and markers are compared by.
    static std::optional<FileStamp> of(const QString& path);
    static FileStamp of(const struct stat& status);
};

size_t qHash(const FileStamp& stamp, size_t seed = 0);
