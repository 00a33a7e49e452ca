/*
 * Wraps the real file operations so that each one passes through call(), which counts and logs it
 * and then runs either the real work or a failure lambda. A call fails when its number equals
 * failAt, or when it needs room and the disk counts as full from diskFullFrom on. Once the result
 * exists, reaching stopAfter throws Stopped. The failure lambdas copy what a real failure leaves
 * behind: half the bytes for a copy or an append, and the program's own AtomicFile path for a
 * write on a full disk.
 */
#include "FaultyFileOps.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

FileOps::Outcome injected()
{
    return FileOps::Outcome::failure(QStringLiteral("panne simulée"));
}

FileOps::Outcome denied()
{
    return FileOps::Outcome::failure(systemErrorText(EACCES));
}

FileOps::Outcome noSpace()
{
    // Uses AtomicFile's own text for ENOSPC, so every full-disk failure reads like the real write
    // path.
    return FileOps::Outcome::failure(AtomicFile::reasonFor(ENOSPC));
}

// The real steps of an atomic write on a disk without a free page.
class FullDiskSteps final : public AtomicFile::Steps {
public:
    // Only the write step is replaced, so the other steps of the atomic write run for real until
    // the first write fails.
    ssize_t write(int, const char*, size_t) override
    {
        errno = ENOSPC;
        return -1;
    }
};

} // namespace

template <typename Result, typename Fail, typename Work>
Result FaultyFileOps::call(const char* name, const QString& path, Fail fail, Work work, bool needsRoom)
{
    // Counted before the disk is checked, so diskFullFrom = 3 already makes the third call full.
    ++calls;
    log.append(QLatin1String(name) + QLatin1Char(' ') + path);
    const bool full = needsRoom && diskIsFull();
    // Reads as (failAt == calls) || full: with failAt 5, only the fifth call fails, and the fourth
    // and sixth do their work.
    Result result = failAt == calls || full ? fail() : work();
    // Checked after the work or the failure, so the effects of the stopAfter-th call stay on disk
    // and the caller never gets its result.
    if (stopAfter && calls >= *stopAfter)
        throw Stopped {};
    return result;
}

std::optional<QStringList> FaultyFileOps::list(const QString& folder)
{
    return call<std::optional<QStringList>>(
        "list", folder, [] { return std::nullopt; }, [&] { return FileOps::list(folder); });
}

std::optional<FileOps::Status> FaultyFileOps::lstat(const QString& path)
{
    return call<std::optional<Status>>(
        "lstat", path, [] { return std::nullopt; }, [&] { return FileOps::lstat(path); });
}

FileOps::Outcome FaultyFileOps::mkpath(const QString& path)
{
    return call<Outcome>(
        "mkpath", path, [&] { return diskIsFull() ? noSpace() : injected(); }, [&] { return FileOps::mkpath(path); },
        true);
}

FileOps::Outcome FaultyFileOps::copy(const QString& from, const QString& to)
{
    return call<Outcome>(
        "copy", from,
        [&] {
            // A full disk: the real copy removes the part it wrote.
            if (diskIsFull())
                return noSpace();
            QFile source(from);
            QFile target(to);
            // The half copy is made only when the target is absent, so an existing target is never
            // written; a 1001-byte source leaves 500 bytes.
            if (source.open(QIODevice::ReadOnly) && !target.exists() && target.open(QIODevice::WriteOnly))
                target.write(source.read(source.size() / 2));
            return injected();
        },
        [&] { return unreadable.contains(from) ? denied() : FileOps::copy(from, to); }, true);
}

// Flushing to the disk is counted and can fail, but does not wait for the disk: what it promises is not
// what a sweep of thousands of calls checks.
FileOps::Outcome FaultyFileOps::fsync(const QString& path)
{
    return call<Outcome>("fsync", path, injected,
        [&] { return QFileInfo::exists(path) ? Outcome::success() : Outcome::failure(QStringLiteral("absent")); });
}

FileOps::Outcome FaultyFileOps::syncFileSystem(const QString& path)
{
    return call<Outcome>("syncfs", path, injected,
        [&] { return QFileInfo::exists(path) ? Outcome::success() : Outcome::failure(QStringLiteral("absent")); });
}

FileOps::Rename FaultyFileOps::renameNoReplace(const QString& from, const QString& to)
{
    return call<Rename>(
        "rename", from,
        [] {
            return Rename { Rename::Kind::failed, QStringLiteral("panne simulée") };
        },
        [&] {
            // Only renames between different folders count as crossing file systems; renames
            // inside one folder go through.
            if (crossDevice && QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
                return Rename { Rename::Kind::needsCopy, QStringLiteral("autre système de fichiers") };
            return FileOps::renameNoReplace(from, to);
        });
}

FileOps::Outcome FaultyFileOps::moveToTrash(const QString& path)
{
    return call<Outcome>(
        "trash", path, [&] { return diskIsFull() ? noSpace() : injected(); },
        [&] {
            // Fails whatever the state of the disk, after the counting and logging in call().
            if (trashUnavailable)
                return Outcome::failure(QStringLiteral("corbeille inutilisable"));
            return FileOps::moveToTrash(path);
        },
        true);
}

FileOps::Outcome FaultyFileOps::removeOwnCopy(const QString& path)
{
    return call<Outcome>("remove", path, injected, [&] { return FileOps::removeOwnCopy(path); });
}

FileOps::Outcome FaultyFileOps::removeOwnFolder(const QString& path)
{
    return call<Outcome>("rmdir", path, injected, [&] { return FileOps::removeOwnFolder(path); });
}

bool FaultyFileOps::isReadable(const QString& path)
{
    return call<bool>(
        "readable", path, [] { return false; },
        [&] { return !unreadable.contains(path) && FileOps::isReadable(path); });
}

FileOps::Outcome FaultyFileOps::writeAtomically(const QString& path, const QByteArray& bytes)
{
    return call<Outcome>(
        "write", path,
        [&] {
            if (diskIsFull()) {
                FullDiskSteps steps;
                // Runs the program's own AtomicFile::write against the failing steps, so whatever
                // it leaves after ENOSPC is what the test sees.
                const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, bytes, steps);
                return failure ? Outcome::failure(failure->reason()) : Outcome::success();
            }
            return injected();
        },
        [&] {
            // Atomic like the real one (a new file renamed over the old), without flushing.
            const QString temporary = path + QStringLiteral(".faulty-part");
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
                return injected();
            file.close();
            // std::rename puts the new file in place of any old one in a single step, so a reader
            // sees either the old bytes or the new ones.
            if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
                return injected();
            return Outcome::success();
        },
        true);
}

FileOps::Outcome FaultyFileOps::append(const QString& path, const QByteArray& bytes, bool)
{
    return call<Outcome>(
        "append", path,
        [&] {
            // A full disk: the real append cuts back what it wrote.
            if (diskIsFull())
                return noSpace();
            QFile file(path);
            // Writes the first half of the bytes, for example 5 of 10, before reporting the fault.
            if (file.open(QIODevice::Append))
                file.write(bytes.left(bytes.size() / 2));
            return injected();
        },
        // Like fsync here: all or nothing, without waiting for the disk.
        [&] { return FileOps::append(path, bytes, false); }, true);
}

std::optional<QString> FaultyFileOps::sha256(const QString& path)
{
    return call<std::optional<QString>>(
        "sha256", path, [] { return std::nullopt; },
        [&] { return unreadable.contains(path) ? std::nullopt : FileOps::sha256(path); });
}

qint64 FaultyFileOps::freeSpace(const QString& folder)
{
    return call<qint64>(
        "freeSpace", folder, [] { return qint64(0); }, [&] { return FileOps::freeSpace(folder); });
}
