#include "library/LibraryMover.h"

#include "platform/ByteCount.h"
#include "platform/Paths.h"
#include "platform/SafePath.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>

namespace LibraryMover {

namespace {

// Held for the length of a migration or a restore: two at once would race on the manifest.
constexpr int kMaximumCandidates = 100000;

std::mutex& runningMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString parentFolder(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

void report(const ProgressCallback& onProgress, int done, int total, const QString& file, Progress::Phase phase)
{
    if (onProgress)
        onProgress(Progress { done, total, file, phase });
}

MigrationResult failed(MigrationError error)
{
    MigrationResult result;
    result.error = std::move(error);
    return result;
}

// Removes a temporary or copy of the mover's own, unless it is known not to be there.
void discardOwnCopy(const QString& path, FileOps& ops)
{
    const std::optional<FileOps::Status> status = ops.lstat(path);
    if (!status || status->exists())
        ops.removeOwnCopy(path);
}

// True only when the item is known to be there; an item that cannot be examined may be there too.
bool isKnownPresent(const std::optional<FileOps::Status>& status)
{
    return status && status->exists();
}

bool isKnownAbsent(const std::optional<FileOps::Status>& status)
{
    return status && !status->exists();
}

// A hidden name beside the target, never a font name, unique enough that no leftover of an earlier run
// is in the way.
QString temporaryBeside(const QString& target)
{
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return parentFolder(target) + QStringLiteral("/.") + fileName(target) + QLatin1Char('.') + suffix
        + QStringLiteral(".glyphora-part");
}

// Across file systems: a verified copy takes the target's name, and only then does the source leave,
// for the Trash. Whatever fails, the source stays where it is.
bool copyAcross(const QString& from, const QString& to, const std::optional<QString>& expectedHash, FileOps& ops)
{
    if (!expectedHash)
        return false;
    const QString temporary = temporaryBeside(to);
    if (!ops.copy(from, temporary)) {
        discardOwnCopy(temporary, ops);
        return false;
    }
    if (!ops.fsync(temporary) || ops.sha256(temporary) != expectedHash) {
        discardOwnCopy(temporary, ops);
        return false;
    }
    if (ops.renameNoReplace(temporary, to).kind != FileOps::Rename::Kind::done) {
        discardOwnCopy(temporary, ops);
        return false;
    }
    // The copy's name must be on the disk before the source's name goes.
    if (!ops.fsync(parentFolder(to)) || !ops.moveToTrash(from)) {
        // The copy is ours; it goes only while the source is seen still there. Otherwise the verified copy
        // is the file now, and stays recorded.
        const std::optional<FileOps::Status> source = ops.lstat(from);
        if (!source || !source->isRegular())
            return true;
        ops.removeOwnCopy(to);
        return false;
    }
    return true;
}

// One move that never replaces anything and never loses the file; false leaves the file at `from`.
bool moveFile(const QString& from, const QString& to, const std::optional<QString>& expectedHash, FileOps& ops)
{
    const FileOps::Rename rename = ops.renameNoReplace(from, to);
    switch (rename.kind) {
    case FileOps::Rename::Kind::done:
        return true;
    case FileOps::Rename::Kind::needsCopy:
        return copyAcross(from, to, expectedHash, ops);
    case FileOps::Rename::Kind::targetExists:
    case FileOps::Rename::Kind::failed:
        break;
    }
    return false;
}

// Copies every planned file into the backup folder and checks each copy against its source.
std::optional<QString> makeBackup(
    const QStringList& files, const QString& folder, const ProgressCallback& onProgress, FileOps& ops)
{
    if (const FileOps::Outcome made = ops.mkpath(folder); !made)
        return made.error;
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        const QString& file = files.at(i);
        const QString name = fileName(file);
        report(onProgress, i, total, name, Progress::Phase::backup);
        const std::optional<QString> sourceHash = ops.sha256(file);
        if (!sourceHash)
            return QCoreApplication::translate("LibraryMover", "impossible de lire %1").arg(name);
        const QString copy = folder + QLatin1Char('/') + name;
        if (const FileOps::Outcome copied = ops.copy(file, copy); !copied)
            return copied.error;
        if (const FileOps::Outcome flushed = ops.fsync(copy); !flushed)
            return flushed.error;
        if (ops.sha256(copy) != sourceHash)
            return QCoreApplication::translate("LibraryMover", "la copie de %1 diffère de l'original").arg(name);
    }
    if (const FileOps::Outcome flushed = ops.fsync(folder); !flushed)
        return flushed.error;
    return std::nullopt;
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
        [](QChar ch) { return ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control; });
}

} // namespace

QString managedLibraryURL()
{
    const QString folder = Paths::userLibrary() + QStringLiteral("/Glyphora/Library");
    Paths::ensureFolder(folder);
    return folder;
}

const QSet<QString>& fontExtensions()
{
    static const QSet<QString> extensions { QStringLiteral("otf"), QStringLiteral("ttf"), QStringLiteral("ttc"),
        QStringLiteral("otc"), QStringLiteral("dfont"), QStringLiteral("woff"), QStringLiteral("woff2") };
    return extensions;
}

bool hasFontExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    return fontExtensions().contains(fileName.mid(dot + 1).toLower());
}

QString MigrationError::description() const
{
    switch (kind) {
    case Kind::notEnoughSpace:
        return QCoreApplication::translate("LibraryMover", "Espace disque insuffisant : il faut %1, il reste %2.")
            .arg(ByteCount::text(needed), ByteCount::text(available));
    case Kind::backupFailed:
        return QCoreApplication::translate("LibraryMover", "La sauvegarde a échoué : %1. Rien n'a été déplacé.")
            .arg(detail);
    case Kind::nothingToMove:
        return QCoreApplication::translate("LibraryMover", "Aucune police à déplacer.");
    case Kind::manifestWriteFailed:
        return detail;
    case Kind::manifestUnreadable:
        return QCoreApplication::translate("LibraryMover",
            "Le journal des déplacements %1 est illisible et n'a pas pu être mis de côté. Rien n'a été "
            "déplacé.")
            .arg(detail);
    case Kind::busy:
        return QCoreApplication::translate("LibraryMover", "Un déplacement ou une restauration est déjà en cours.");
    }
    return {};
}

Plan plan(const Locations& locations, FileOps& ops)
{
    const QString source = locations.source.value_or(Paths::userFontsFolder());
    const std::optional<QStringList> names = ops.list(source);
    if (!names)
        return {};
    Plan result;
    for (const QString& name : *names) {
        if (name.startsWith(QLatin1Char('.')) || !hasFontExtension(name))
            continue;
        const QString path = source + QLatin1Char('/') + name;
        const std::optional<FileOps::Status> status = ops.lstat(path);
        // A symbolic link is not the font itself: it never moves. Nor does anything that cannot be examined.
        if (!status || !status->isRegular())
            continue;
        result.files.append(path);
        result.totalSize += status->size;
    }
    std::stable_sort(result.files.begin(), result.files.end(),
        [](const QString& a, const QString& b) { return Text::localizedLess(fileName(a), fileName(b)); });
    result.freeSpace = ops.freeSpace(locations.destination.value_or(managedLibraryURL()));
    return result;
}

QString uniqueDestination(const QString& name, const QString& folder, const QSet<QString>& taken, FileOps& ops)
{
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    QString candidate = folder + QLatin1Char('/') + name;
    // A name that cannot be examined counts as taken; the bound only matters when nothing can be examined,
    // and then the move itself refuses a taken name.
    for (int counter = 2;
         counter < kMaximumCandidates && (!isKnownAbsent(ops.lstat(candidate)) || taken.contains(candidate));
         ++counter) {
        candidate = folder + QLatin1Char('/') + base + QStringLiteral(" (") + QString::number(counter)
            + QStringLiteral(").") + suffix;
    }
    return candidate;
}

QString timestamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
}

MigrationResult migrate(bool backup, const Locations& locations, const ProgressCallback& onProgress, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return failed(MigrationError(MigrationError::Kind::busy));

    const QString destination = QDir::cleanPath(locations.destination.value_or(managedLibraryURL()));
    Locations planned = locations;
    planned.destination = destination;
    const Plan thePlan = plan(planned, ops);
    if (thePlan.files.isEmpty())
        return failed(MigrationError(MigrationError::Kind::nothingToMove));
    const qint64 need = backup ? 2 * thePlan.totalSize : thePlan.totalSize;
    if (need >= thePlan.freeSpace)
        return failed(MigrationError(MigrationError::Kind::notEnoughSpace, {}, need, thePlan.freeSpace));

    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(manifestPath);
    if (loaded.unreadable) {
        // It may still be the only record of files moved earlier: kept aside, never written over.
        const QString aside = manifestPath + QStringLiteral(".unreadable-") + timestamp();
        if (ops.renameNoReplace(manifestPath, aside).kind != FileOps::Rename::Kind::done)
            return failed(MigrationError(MigrationError::Kind::manifestUnreadable, manifestPath));
    }
    MigrationManifest manifest = std::move(loaded.manifest);
    // Each entry encoded once; the whole file is still written before every move.
    QList<QByteArray> encodedEntries;
    for (const MigrationManifest::Entry& entry : std::as_const(manifest.entries))
        encodedEntries.append(MigrationManifest::encodedEntry(entry));
    const auto save = [&] { return ops.writeAtomically(manifestPath, manifest.encodedWith(encodedEntries)); };

    const int total = int(thePlan.files.size());
    if (backup) {
        const QString folder
            = QDir::cleanPath(destination + QStringLiteral("/..")) + QStringLiteral("/backup-") + timestamp();
        if (const std::optional<QString> error = makeBackup(thePlan.files, folder, onProgress, ops))
            return failed(MigrationError(MigrationError::Kind::backupFailed, *error));
        manifest.backupPath = folder;
        if (const FileOps::Outcome saved = save(); !saved)
            return failed(MigrationError(MigrationError::Kind::backupFailed, saved.error));
    }

    // A failure here makes every move below fail, each handled as a failed move.
    ops.mkpath(destination);
    QSet<QString> taken;
    for (const MigrationManifest::Entry& entry : std::as_const(manifest.entries))
        taken.insert(entry.managedPath);

    int moved = 0;
    for (int i = 0; i < total; ++i) {
        const QString& file = thePlan.files.at(i);
        report(onProgress, i, total, fileName(file), Progress::Phase::moving);
        const QString target = uniqueDestination(fileName(file), destination, taken, ops);
        const std::optional<QString> hash = ops.sha256(file);
        if (!hash)
            continue;
        // Gone or replaced since the plan: nothing to move. A size that cannot be read is recorded as 0.
        const std::optional<FileOps::Status> status = ops.lstat(file);
        if (status && !status->isRegular())
            continue;
        // Whole seconds, as the file keeps them: the returned manifest is the one on disk.
        QDateTime now = QDateTime::currentDateTimeUtc();
        now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
        manifest.entries.append(MigrationManifest::Entry { file, target, *hash, status ? status->size : 0, now });
        encodedEntries.append(MigrationManifest::encodedEntry(manifest.entries.last()));
        if (const FileOps::Outcome saved = save(); !saved)
            return failed(MigrationError(MigrationError::Kind::manifestWriteFailed, saved.error));
        if (moveFile(file, target, hash, ops)) {
            taken.insert(target);
            ++moved;
        } else {
            // Only the entry just made: an older entry for the same original path still records a file.
            manifest.entries.removeLast();
            encodedEntries.removeLast();
            save();
        }
    }
    report(onProgress, total, total, QString(), Progress::Phase::done);
    return { manifest, moved, std::nullopt };
}

bool isTrustedEntry(const MigrationManifest::Entry& entry, const QString& managedFolder)
{
    const QString& managed = entry.managedPath;
    const QString& original = entry.originalPath;
    if (!QDir::isAbsolutePath(managed) || QDir::cleanPath(managed) != managed
        || !SafePath::isSafeComponent(fileName(managed)) || parentFolder(managed) != QDir::cleanPath(managedFolder))
        return false;
    if (!QDir::isAbsolutePath(original) || QDir::cleanPath(original) != original || hasControlCharacter(original))
        return false;
    return hasFontExtension(fileName(original));
}

RestoreResult restoreAll(const Locations& locations, const ProgressCallback& onProgress, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return { {}, MigrationError { MigrationError::Kind::busy } };

    const QString managedFolder = locations.destination.value_or(managedLibraryURL());
    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    MigrationManifest manifest = MigrationManifest::load(manifestPath);

    RestoreReport result;
    QList<MigrationManifest::Entry> handled;
    const QList<MigrationManifest::Entry> entries = manifest.entries;
    const int total = int(entries.size());
    for (int i = 0; i < total; ++i) {
        const MigrationManifest::Entry& entry = entries.at(i);
        report(onProgress, i, total, fileName(entry.managedPath), Progress::Phase::moving);
        if (!isTrustedEntry(entry, managedFolder)) {
            ++result.missing;
            continue;
        }
        // An entry is dropped only on what was seen: a path that cannot be examined keeps it.
        const std::optional<FileOps::Status> managed = ops.lstat(entry.managedPath);
        if (isKnownAbsent(managed)) {
            const std::optional<FileOps::Status> original = ops.lstat(entry.originalPath);
            if (!original) {
                ++result.missing;
                continue;
            }
            if (original->exists())
                ++result.alreadyInPlace;
            else
                ++result.missing;
            handled.append(entry);
            continue;
        }
        // Something other than a plain file in its place is not what was moved in.
        if (!managed || !managed->isRegular()) {
            ++result.missing;
            continue;
        }
        const std::optional<QString> hash = ops.sha256(entry.managedPath);
        if (hash && *hash != entry.sha256)
            result.checksumMismatch.append(fileName(entry.managedPath));
        ops.mkpath(parentFolder(entry.originalPath));
        const std::optional<FileOps::Status> original = ops.lstat(entry.originalPath);
        if (isKnownPresent(original)) {
            ++result.alreadyInPlace;
            handled.append(entry);
        } else if (original && moveFile(entry.managedPath, entry.originalPath, hash, ops)) {
            ++result.restored;
            handled.append(entry);
        } else {
            ++result.missing;
        }
    }

    QList<QByteArray> encodedEntries;
    for (const MigrationManifest::Entry& entry : std::as_const(manifest.entries))
        encodedEntries.append(MigrationManifest::encodedEntry(entry));
    // Exactly the handled entries go; another entry with the same original path may still record a file.
    for (const MigrationManifest::Entry& entry : std::as_const(handled)) {
        const qsizetype index = manifest.entries.indexOf(entry);
        manifest.entries.removeAt(index);
        encodedEntries.removeAt(index);
        ops.writeAtomically(manifestPath, manifest.encodedWith(encodedEntries));
    }
    return { result, std::nullopt };
}

} // namespace LibraryMover
