#include "platform/Trash.h"

#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Trash {

namespace {

// Every earlier "<name>-NNNN" of the same name still in the Trash costs one try.
constexpr int kNamesTried = 10000;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct Place {
    QString folder; // the trash folder, holding "files" and "info"
    QString topdir; // the volume's top folder; empty for the home trash
    int error = 0; // why the volume has no trash folder it can use
};

// A folder of the trash, made owner-only when missing. 0 or the errno.
int ownFolder(const QString& path)
{
    if (::mkdir(native(path).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat info { };
    if (::stat(native(path).constData(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The mount point of the folder, or of its nearest existing parent; empty when the mount table cannot say.
QString volumeOf(QString folder)
{
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return {};
        folder = parent;
    }
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.rootPath() : QString();
}

Place placeFor(const QString& item)
{
    const QString topdir = volumeOf(QFileInfo(item).absolutePath());
    if (topdir.isEmpty() || topdir == volumeOf(Paths::dataHome())) {
        const QString dataHome = Paths::dataHome();
        errno = 0;
        if (!QDir().mkpath(dataHome))
            return { {}, {}, errno ? errno : EACCES };
        const QString folder = dataHome + QStringLiteral("/Trash");
        return { folder, {}, ownFolder(folder) };
    }
    const QString uid = QString::number(::getuid());
    const QString shared = topdir + QStringLiteral("/.Trash");
    struct stat info { };
    // A shared folder anyone could have made is used only as an administrator makes it: sticky, not a link.
    if (::lstat(native(shared).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const QString folder = shared + QLatin1Char('/') + uid;
        if (ownFolder(folder) == 0)
            return { folder, topdir, 0 };
    }
    const QString folder = topdir + QStringLiteral("/.Trash-") + uid;
    return { folder, topdir, ownFolder(folder) };
}

QByteArray record(const QString& item, const QString& topdir)
{
    // On a volume's own trash the path is relative to its top, so that the record holds wherever it is
    // mounted. The mount table names the top by its real path, which a path through a link does not start with.
    QString path = item;
    if (!topdir.isEmpty() && topdir != QStringLiteral("/")) {
        const QFileInfo info(item);
        const QString real = QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
        if (real.startsWith(topdir + QLatin1Char('/')))
            path = real.mid(topdir.size() + 1);
    }
    return "[Trash Info]\nPath=" + QUrl::toPercentEncoding(path, "/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + '\n';
}

// Moves without replacing; where the file system lacks RENAME_NOREPLACE, a plain rename onto the name just
// seen free. 0 or the errno.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// The errno of the last try, 0 once the item is in the trash.
int moveInto(const QString& item, const Place& place)
{
    const QString files = place.folder + QStringLiteral("/files/");
    const QString infos = place.folder + QStringLiteral("/info/");
    if (const int error = ownFolder(files); error != 0)
        return error;
    if (const int error = ownFolder(infos); error != 0)
        return error;
    const QString name = QFileInfo(item).fileName();
    const QByteArray source = native(item);
    const QByteArray contents = record(item, place.topdir);
    for (int counter = 0; counter < kNamesTried; ++counter) {
        const QString candidate = counter == 0
            ? name
            : name + QLatin1Char('-') + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
        const QByteArray target = native(files + candidate);
        struct stat taken { };
        if (::lstat(target.constData(), &taken) == 0)
            continue;
        if (errno != ENOENT)
            return errno;
        const QByteArray info = native(infos + candidate + QStringLiteral(".trashinfo"));
        FileDescriptor file(::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.valid()) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        int error = writeWhole(file.get(), contents.constData(), size_t(contents.size()));
        if (file.close() != 0 && error == 0)
            error = errno;
        if (error == 0)
            error = renameNoReplace(source, target);
        if (error == 0)
            return 0;
        ::unlink(info.constData());
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

std::optional<QString> move(const QString& path)
{
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    struct stat info { };
    if (::lstat(native(item).constData(), &info) != 0)
        return systemErrorText(errno);
    const Place place = placeFor(item);
    const int error = place.error != 0 ? place.error : moveInto(item, place);
    if (error != 0)
        return systemErrorText(error);
    return std::nullopt;
}

} // namespace Trash
