#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

// Temporaries taken by a rival writer (or left by a crash) are stepped round, up to this many times.
constexpr int kNameAttempts = 16;

// A hidden name (fontconfig and the file managers skip it) that no other writer picks.
QByteArray temporaryName(const QString& target)
{
    const QFileInfo info(target);
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + suffix
        + QStringLiteral(".tmp"));
}

// The file the bytes go to: a symbolic link's target, even one not there yet, keeps the link in place.
QString finalPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool writeAll(Steps& steps, int descriptor, const QByteArray& bytes, int& error)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = steps.write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing without an error has nowhere to put it.
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

bool Failure::isNoSpace() const
{
    return error == ENOSPC || error == EDQUOT;
}

QString Failure::reason() const
{
    return reasonFor(error);
}

QString reasonFor(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return QCoreApplication::translate("AtomicFile", "plus de place sur le disque");
    return systemErrorText(error);
}

int Steps::open(const QByteArray& path, int flags, mode_t mode)
{
    return ::open(path.constData(), flags, mode);
}

ssize_t Steps::write(int descriptor, const char* data, size_t size)
{
    return ::write(descriptor, data, size);
}

int Steps::fsync(int descriptor)
{
    return ::fsync(descriptor);
}

int Steps::close(int descriptor)
{
    return ::close(descriptor);
}

int Steps::rename(const QByteArray& from, const QByteArray& to)
{
    return ::rename(from.constData(), to.constData());
}

int Steps::fsyncFolder(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return result;
}

Steps& Steps::real()
{
    static Steps steps;
    return steps;
}

std::optional<Failure> write(const QString& path, const QByteArray& bytes, Steps& steps)
{
    const QString target = finalPath(path);
    const QByteArray targetName = QFile::encodeName(target);
    struct stat existing { };
    const bool replacesFile = ::stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < kNameAttempts && descriptor < 0; ++attempt) {
        temporary = temporaryName(target);
        // O_EXCL: never through a link, never over another writer's file. 0666 less the umask, as any new file.
        descriptor = steps.open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return Failure { Failure::Step::open, errno };
    }
    if (descriptor < 0)
        return Failure { Failure::Step::open, EEXIST };

    const auto abandon = [&](Failure::Step step, int error, bool open) {
        if (open)
            steps.close(descriptor);
        ::unlink(temporary.constData());
        return Failure { step, error };
    };
    if (replacesFile)
        ::fchmod(descriptor, existing.st_mode & 07777);
    int error = 0;
    if (!writeAll(steps, descriptor, bytes, error))
        return abandon(Failure::Step::write, error, true);
    // Some file systems (ext4's delayed allocation, NFS) tell a full disk only here or at the close.
    if (steps.fsync(descriptor) != 0)
        return abandon(Failure::Step::sync, errno, true);
    if (steps.close(descriptor) != 0)
        return abandon(Failure::Step::close, errno, false);
    if (steps.rename(temporary, targetName) != 0)
        return abandon(Failure::Step::rename, errno, false);
    if (steps.fsyncFolder(QFile::encodeName(QFileInfo(target).absolutePath())) != 0)
        return Failure { Failure::Step::syncFolder, errno };
    return std::nullopt;
}

} // namespace AtomicFile
