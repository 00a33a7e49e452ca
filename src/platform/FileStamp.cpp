/*
 * Builds stamps from stat, which follows links; the path form refuses a missing or non-regular
 * file, and mtime joins whole seconds and nanoseconds, so 5 s and 500000000 ns give 5.5.
 */
#include "platform/FileStamp.h"

#include <QFile>
#include <QHashFunctions>

#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat status { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return of(status);
}

FileStamp FileStamp::of(const struct stat& status)
{
    return { qint64(status.st_size), double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9,
        quint64(status.st_ino) };
}

size_t qHash(const FileStamp& stamp, size_t seed)
{
    return qHashMulti(seed, stamp.size, stamp.mtime, stamp.inode);
}
