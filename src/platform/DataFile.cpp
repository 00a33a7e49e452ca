#include "platform/DataFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFile {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A rename that fails instead of replacing an existing name.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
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
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
    const int descriptor = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return contents;
        contents.status = Contents::Status::unreadable;
        contents.error = systemError(errno);
        return contents;
    }
    contents.status = Contents::Status::unreadable;
    struct stat info { };
    if (::fstat(descriptor, &info) != 0) {
        contents.error = systemError(errno);
    } else if (!S_ISREG(info.st_mode)) {
        contents.error = QStringLiteral("not a regular file");
    } else if (info.st_size > maxBytes) {
        contents.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
    } else {
        QByteArray bytes;
        char buffer[65536];
        bool failed = false;
        for (;;) {
            const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                contents.error = systemError(errno);
                failed = true;
                break;
            }
            if (count == 0)
                break;
            bytes.append(buffer, count);
            // A file that grows while it is read is bounded all the same.
            if (bytes.size() > maxBytes) {
                contents.error = QStringLiteral("larger than %1 bytes").arg(maxBytes);
                failed = true;
                break;
            }
        }
        if (!failed) {
            contents.status = Contents::Status::read;
            contents.bytes = bytes;
        }
    }
    ::close(descriptor);
    return contents;
}

std::optional<QString> keepAside(const QString& path, const QString& tag)
{
    const QString base = path + QLatin1Char('.') + tag + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (renameWithoutReplacing(from, QFile::encodeName(target)))
            return target;
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace DataFile
