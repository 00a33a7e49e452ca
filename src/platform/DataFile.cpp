/*
 * Reads the program's small files through RegularFile as missing, read or unreadable, and renames
 * an unreadable one aside under a timestamped name, never over another file: numbered names are
 * tried in turn through a no-replace rename, with a check-then-rename fallback where the flag is
 * unsupported.
 */
#include "platform/DataFile.h"

#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFile {

namespace {

// A rename that fails instead of replacing an existing name.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag is unsupported; any other error, EEXIST included, stays in
    // errno for keepAside to read.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a check first, which a rival writer could race but nothing of ours does.
    struct stat info { };
    if (::lstat(to.constData(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

Contents read(const QString& path, qint64 maxBytes)
{
    Contents contents;
    RegularFile file = RegularFile::open(path);
    // Not an error: status stays missing and bytes empty.
    if (file.status() == RegularFile::Status::missing)
        return contents;
    QString reason;
    if (std::optional<QByteArray> bytes = file.readAll(maxBytes, &reason)) {
        contents.status = Contents::Status::read;
        contents.bytes = std::move(*bytes);
        return contents;
    }
    contents.status = Contents::Status::unreadable;
    contents.error = reason;
    return contents;
}

std::optional<QString> keepAside(const QString& path, const QString& tag)
{
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        // Names run base, base-2, ... base-100; only EEXIST moves on to the next, and any other
        // error gives up at once.
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (renameWithoutReplacing(from, QFile::encodeName(target)))
            return target;
        if (errno != EEXIST)
            return std::nullopt;
    }
    // All hundred names taken: nothing, and path stays.
    return std::nullopt;
}

KeptAside keepUnreadableAside(const QString& path)
{
    return { path, keepAside(path, QStringLiteral("unreadable")) };
}

} // namespace DataFile
