#include "platform/Trash.h"

#include "platform/FileDescriptor.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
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
#include <memory>

namespace Trash {

namespace {

// Every earlier "<name>-NNNN" of the same name still in the Trash costs one try.
constexpr int kNamesTried = 10000;

// A folder held open: every later step names what lies inside it from this descriptor, so a folder swapped
// for a link after it was checked is never followed.
using Folder = std::unique_ptr<FileDescriptor>;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Why a Trash cannot be used: the system's errno, or, for a folder another user could have put there, a
// text that names it.
struct Refusal {
    int error = 0;
    QString planted;

    QString reason() const { return planted.isEmpty() ? systemErrorText(error) : planted; }
};

QString plantedReason(const struct stat& info, const QString& path)
{
    const QString shown = Paths::displayPath(path);
    if (S_ISLNK(info.st_mode))
        return QCoreApplication::translate("Trash", "« %1 » est un lien symbolique").arg(shown);
    if (!S_ISDIR(info.st_mode))
        return QCoreApplication::translate("Trash", "« %1 » n'est pas un dossier").arg(shown);
    return QCoreApplication::translate("Trash", "« %1 » appartient à un autre utilisateur").arg(shown);
}

Folder openFolder(const QString& path, Refusal& refusal)
{
    auto folder = std::make_unique<FileDescriptor>(::open(native(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder->valid())
        return folder;
    refusal = { errno, {} };
    return nullptr;
}

// The folder `name` of `parent` (shown to the user as `path`), made owner-only when missing. Only a directory
// of the user's own is taken, never through a link: a volume's top folder, and a shared ".Trash", may be
// written by others, who could have put a link or a folder of theirs there to receive the user's files.
Folder ownFolder(const FileDescriptor& parent, const QString& name, const QString& path, Refusal& refusal)
{
    const QByteArray entry = native(name);
    if (::mkdirat(parent.get(), entry.constData(), 0700) != 0 && errno != EEXIST) {
        refusal = { errno, {} };
        return nullptr;
    }
    auto folder = std::make_unique<FileDescriptor>(
        ::openat(parent.get(), entry.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (!folder->valid()) {
        const int error = errno;
        if ((error == ENOTDIR || error == ELOOP)
            && ::fstatat(parent.get(), entry.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
            refusal = { error, plantedReason(info, path) };
        else
            refusal = { error, {} };
        return nullptr;
    }
    if (::fstat(folder->get(), &info) != 0) {
        refusal = { errno, {} };
        return nullptr;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        refusal = { ENOTDIR, plantedReason(info, path) };
        return nullptr;
    }
    return folder;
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

// The volume's top folder for an item off the data folder's volume; empty for the home trash.
QString topdirFor(const QString& item)
{
    const QString topdir = volumeOf(QFileInfo(item).absolutePath());
    return topdir.isEmpty() || topdir == volumeOf(Paths::dataHome()) ? QString() : topdir;
}

// The Trash folder that holds "files" and "info"; its path in `path`, for the user.
Folder openTrash(const QString& topdir, QString& path, Refusal& refusal)
{
    if (topdir.isEmpty()) {
        const QString dataHome = Paths::dataHome();
        errno = 0;
        if (!QDir().mkpath(dataHome)) {
            refusal = { errno ? errno : EACCES, {} };
            return nullptr;
        }
        const Folder home = openFolder(dataHome, refusal);
        path = dataHome + QStringLiteral("/Trash");
        return home ? ownFolder(*home, QStringLiteral("Trash"), path, refusal) : nullptr;
    }
    const Folder top = openFolder(topdir, refusal);
    if (!top)
        return nullptr;
    const QString base = topdir == QStringLiteral("/") ? QString() : topdir;
    const QString uid = QString::number(::getuid());
    // A shared folder anyone could have made is used only as an administrator makes it: sticky, not a link.
    // The user's folder in it is then theirs alone: one another user put there refuses, where a folder that
    // cannot be made leaves the volume's other Trash to try.
    const FileDescriptor shared(::openat(top->get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info { };
    if (shared.valid() && ::fstat(shared.get(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        Refusal inShared;
        path = base + QStringLiteral("/.Trash/") + uid;
        if (Folder folder = ownFolder(shared, uid, path, inShared))
            return folder;
        if (!inShared.planted.isEmpty()) {
            refusal = inShared;
            return nullptr;
        }
    }
    const QString name = QStringLiteral(".Trash-") + uid;
    path = base + QLatin1Char('/') + name;
    return ownFolder(*top, name, path, refusal);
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
// seen free in the user's own folder. 0 or the errno.
int renameNoReplace(int fromFolder, const QByteArray& from, int toFolder, const QByteArray& to)
{
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
}

// The errno of the last try, 0 once the item is in the trash.
int moveInto(const FileDescriptor& parent, const QString& name, const FileDescriptor& files,
    const FileDescriptor& infos, const QByteArray& contents)
{
    const QByteArray source = native(name);
    for (int counter = 0; counter < kNamesTried; ++counter) {
        const QString candidate = counter == 0
            ? name
            : name + QLatin1Char('-') + QStringLiteral("%1").arg(counter, 4, 10, QLatin1Char('0'));
        const QByteArray target = native(candidate);
        struct stat taken { };
        if (::fstatat(files.get(), target.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        if (errno != ENOENT)
            return errno;
        const QByteArray info = native(candidate + QStringLiteral(".trashinfo"));
        FileDescriptor file(
            ::openat(infos.get(), info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!file.valid()) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        int error = writeWhole(file.get(), contents.constData(), size_t(contents.size()));
        if (file.close() != 0 && error == 0)
            error = errno;
        if (error == 0)
            error = renameNoReplace(parent.get(), source, files.get(), target);
        if (error == 0)
            return 0;
        ::unlinkat(infos.get(), info.constData(), 0);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

std::optional<QString> move(const QString& path)
{
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QFileInfo itemInfo(item);
    Refusal refusal;
    const Folder parent = openFolder(itemInfo.absolutePath(), refusal);
    if (!parent)
        return refusal.reason();
    struct stat info { };
    if (::fstatat(parent->get(), native(itemInfo.fileName()).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return systemErrorText(errno);
    const QString topdir = topdirFor(item);
    QString trashPath;
    const Folder trash = openTrash(topdir, trashPath, refusal);
    if (!trash)
        return refusal.reason();
    const Folder files = ownFolder(*trash, QStringLiteral("files"), trashPath + QStringLiteral("/files"), refusal);
    if (!files)
        return refusal.reason();
    const Folder infos = ownFolder(*trash, QStringLiteral("info"), trashPath + QStringLiteral("/info"), refusal);
    if (!infos)
        return refusal.reason();
    if (const int error = moveInto(*parent, itemInfo.fileName(), *files, *infos, record(item, topdir)); error != 0)
        return systemErrorText(error);
    return std::nullopt;
}

} // namespace Trash
