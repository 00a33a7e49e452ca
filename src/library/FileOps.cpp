/*
 * Wraps the POSIX calls the library's file work needs, each turning a failing errno into an
 * Outcome carrying the system's error text, or into a Rename kind telling the caller whether to
 * copy instead. The writing operations share one rule: a copy never lands on an existing name, a
 * rename never replaces one, and a failed copy or append undoes what it wrote. Folder syncs and
 * free-space queries complete the set, and real() hands out the one shared instance through which
 * callers reach these operations.
 */
#include "library/FileOps.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/RegularFile.h"
#include "platform/Sha256.h"
#include "platform/SystemError.h"
#include "platform/Trash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>

namespace {

// A copy buffer of 1 MiB, allocated once per copy.
constexpr ssize_t kCopyChunk = 1 << 20;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

FileOps::Outcome failure(int error)
{
    return FileOps::Outcome::failure(systemErrorText(error));
}

// Returns 0 when the source is exhausted, otherwise the errno of the failed read or the error
// writeWhole reports; a read cut by a signal is retried.
int copyBytes(int from, int to)
{
    std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
    for (;;) {
        const ssize_t read = ::read(from, buffer.get(), kCopyChunk);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return errno;
        if (read == 0)
            return 0;
        if (const int error = writeWhole(to, buffer.get(), size_t(read)); error != 0)
            return error;
    }
}

} // namespace

std::optional<QStringList> FileOps::list(const QString& folder)
{
    DIR* directory = ::opendir(native(folder).constData());
    if (!directory)
        return std::nullopt;
    QStringList names;
    // errno is reset before every readdir because readdir returns null both at the end and on an
    // error; a listing cut short gives nothing rather than part of the names.
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(QFile::decodeName(name));
        errno = 0;
    }
    const int error = errno;
    ::closedir(directory);
    if (error != 0)
        return std::nullopt;
    return names;
}

std::optional<FileOps::Status> FileOps::lstat(const QString& path)
{
    struct stat info { };
    if (::lstat(native(path).constData(), &info) != 0) {
        // A missing path, or one running through a non-folder, is an answer, a default Status; any
        // other failure, such as a refused permission, gives nothing.
        if (errno == ENOENT || errno == ENOTDIR)
            return Status {};
        return std::nullopt;
    }
    Status status;
    // Sockets, pipes and devices stay other; the size is that of the entry itself, a link's own
    // for a link.
    status.kind = Status::Kind::other;
    status.size = info.st_size;
    if (S_ISREG(info.st_mode))
        status.kind = Status::Kind::regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = Status::Kind::directory;
    else if (S_ISLNK(info.st_mode))
        status.kind = Status::Kind::symlink;
    return status;
}

FileOps::Outcome FileOps::mkpath(const QString& path)
{
    // Checked again after mkpath, so success means a folder stands there now; a file in its place
    // fails.
    if (QFileInfo(path).isDir() || (QDir().mkpath(path) && QFileInfo(path).isDir()))
        return Outcome::success();
    return Outcome::failure(QCoreApplication::translate("FileOps", "impossible de créer le dossier %1").arg(path));
}

FileOps::Outcome FileOps::copy(const QString& from, const QString& to)
{
    RegularFile opened = RegularFile::open(from, RegularFile::Links::refuse);
    if (!opened.isOpen())
        return Outcome::failure(opened.error());
    struct stat info { };
    FileDescriptor source(opened.release());
    // fstat on the opened descriptor, so the mode and times come from the very file being read.
    if (::fstat(source.get(), &info) != 0)
        return failure(errno);
    // O_EXCL: a copy never lands on an existing item, not even through a symbolic link.
    FileDescriptor target(::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777));
    // mode & 0777 above keeps only permission bits; the process umask still applies to the new
    // file.
    if (!target.valid())
        return failure(errno);
    // Only a read-ahead hint; its result does not matter.
    posix_fadvise(source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    int error = copyBytes(source.get(), target.get());
    if (error == 0) {
        // Access and modification times come from the source; failing to set them does not fail
        // the copy.
        const timespec times[2] = { info.st_atim, info.st_mtim };
        ::futimens(target.get(), times);
        // close is checked because some file systems report write errors only then.
        if (target.close() != 0)
            error = errno;
    }
    if (error != 0) {
        ::unlink(native(to).constData());
        return failure(error);
    }
    return Outcome::success();
}

FileOps::Outcome FileOps::fsync(const QString& path)
{
    // A read-only open also works on a folder, which is how append puts a new file's name on the
    // disk.
    FileDescriptor file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.valid())
        return failure(errno);
    if (::fsync(file.get()) != 0)
        return failure(errno);
    return Outcome::success();
}

FileOps::Outcome FileOps::syncFileSystem(const QString& path)
{
    // O_NONBLOCK keeps a FIFO at the path from blocking the open; syncfs flushes the whole file
    // system holding the path.
    FileDescriptor file(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid())
        return failure(errno);
    if (::syncfs(file.get()) != 0)
        return failure(errno);
    return Outcome::success();
}

FileOps::Rename FileOps::renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    // RENAME_NOREPLACE makes the check for a taken name and the rename one atomic step.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return { Rename::Kind::done, {} };
    int error = errno;
    if (error == EEXIST)
        return { Rename::Kind::targetExists, systemErrorText(error) };
    // The two paths are on different file systems: the caller has to copy.
    if (error == EXDEV)
        return { Rename::Kind::needsCopy, systemErrorText(error) };
    // Only these three mean the flag is unsupported; any other error is final.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return { Rename::Kind::failed, systemErrorText(error) };
    // No RENAME_NOREPLACE on this file system. A folder cannot be linked: a new empty folder claims the
    // name (refused when it is taken), and the rename replaces only that.
    struct stat info { };
    if (::lstat(source.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        if (::mkdir(target.constData(), 0700) != 0) {
            error = errno;
            return { error == EEXIST ? Rename::Kind::targetExists : Rename::Kind::failed, systemErrorText(error) };
        }
        // rename may replace an empty folder, and the placeholder just made is one.
        if (::rename(source.constData(), target.constData()) != 0) {
            error = errno;
            ::rmdir(target.constData());
            return { error == EXDEV ? Rename::Kind::needsCopy : Rename::Kind::failed, systemErrorText(error) };
        }
        return { Rename::Kind::done, {} };
    }
    // A hard link is refused on a taken name as well.
    if (::link(source.constData(), target.constData()) != 0) {
        error = errno;
        if (error == EEXIST)
            return { Rename::Kind::targetExists, systemErrorText(error) };
        // Hard links refused across file systems, by the file system or past its link limit: a
        // copy can still do the move.
        if (error == EXDEV || error == EPERM || error == ENOTSUP || error == EMLINK)
            return { Rename::Kind::needsCopy, systemErrorText(error) };
        return { Rename::Kind::failed, systemErrorText(error) };
    }
    if (::unlink(source.constData()) != 0) {
        error = errno;
        // The file keeps its old name; the new one, a second name of the same data, goes again.
        ::unlink(target.constData());
        return { Rename::Kind::failed, systemErrorText(error) };
    }
    return { Rename::Kind::done, {} };
}

FileOps::Outcome FileOps::moveToTrash(const QString& path)
{
    if (const std::optional<QString> refused = Trash::move(path))
        return Outcome::failure(*refused);
    return Outcome::success();
}

FileOps::Outcome FileOps::removeOwnCopy(const QString& path)
{
    // Removes one name only; a folder fails here, and removeOwnFolder takes empty ones.
    if (::unlink(native(path).constData()) != 0)
        return failure(errno);
    return Outcome::success();
}

FileOps::Outcome FileOps::removeOwnFolder(const QString& path)
{
    // rmdir removes only an empty folder; a folder with entries fails with its error text.
    if (::rmdir(native(path).constData()) != 0)
        return failure(errno);
    return Outcome::success();
}

bool FileOps::isReadable(const QString& path)
{
    // The effective user, as an open would be checked: root reads every file.
    return ::faccessat(AT_FDCWD, native(path).constData(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

FileOps::Outcome FileOps::writeAtomically(const QString& path, const QByteArray& bytes)
{
    if (const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, bytes))
        return Outcome::failure(failure->reason());
    return Outcome::success();
}

FileOps::Outcome FileOps::append(const QString& path, const QByteArray& bytes, bool flush)
{
    const QByteArray name = native(path);
    // O_NONBLOCK: a FIFO in the file's place fails at once instead of waiting for a reader.
    FileDescriptor file(
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666));
    if (!file.valid())
        return failure(errno);
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        return failure(errno);
    // A device or FIFO at the path is refused before any byte is written.
    if (!S_ISREG(info.st_mode))
        return failure(EINVAL);
    int error = writeWhole(file.get(), bytes.constData(), size_t(bytes.size()));
    if (error == 0 && flush && ::fdatasync(file.get()) != 0)
        error = errno;
    if (error != 0) {
        // A line cut short would read as a damaged record: what was there before stays, nothing more.
        if (::ftruncate(file.get(), info.st_size) == 0 && flush)
            ::fdatasync(file.get());
        return failure(error);
    }
    // An error at close counts as a failed write.
    if (file.close() != 0)
        return failure(errno);
    // A file just made must also have its name on the disk.
    if (flush && info.st_size == 0)
        return FileOps::fsync(QFileInfo(path).absolutePath());
    return Outcome::success();
}

std::optional<QString> FileOps::sha256(const QString& path)
{
    return Sha256::ofFile(path);
}

qint64 FileOps::freeSpace(const QString& folder)
{
    // statvfs answers for any folder, also where no mount table can be read (a chroot, a container).
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    struct statvfs info { };
    // A folder not made yet answers for its nearest existing ancestor: for a missing
    // /mnt/disk/new/sub it tries /mnt/disk/new, then /mnt/disk.
    while (::statvfs(native(existing).constData(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return 0;
        const QString parent = QFileInfo(existing).absolutePath();
        // The root itself failed: no answer, reported as 0.
        if (parent == existing)
            return 0;
        existing = parent;
    }
    // f_bavail counts blocks unprivileged users may fill, in units of f_frsize; the product is
    // capped at the largest qint64.
    const unsigned long long available = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    return static_cast<qint64>(std::min<unsigned long long>(available, std::numeric_limits<qint64>::max()));
}

FileOps& FileOps::real()
{
    // A function-local static, made once on first call even when threads call at once.
    static FileOps ops;
    return ops;
}
