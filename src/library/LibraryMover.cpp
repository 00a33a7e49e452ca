#include "library/LibraryMover.h"

#include "platform/ByteCount.h"
#include "platform/Paths.h"
#include "platform/SafePath.h"
#include "platform/Sha256.h"
#include "platform/Text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LibraryMover {

namespace {

constexpr int kMaximumCandidates = 100000;
// Files whose entries reach the disk in one flushed write before they move.
constexpr int kBatch = 64;

// Held for the length of a migration or a restore: two at once would race on the manifest.
std::mutex& runningMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString nameOfFile(const QString& path)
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

// An item that cannot be examined may be there or not: neither of these.
bool isKnownAbsent(const std::optional<FileOps::Status>& status)
{
    return status && !status->exists();
}

bool isKnownPresent(const std::optional<FileOps::Status>& status)
{
    return status && status->exists();
}

// A hidden name beside the target, never a font name, unique enough that no leftover of an earlier run
// is in the way.
QString temporaryBeside(const QString& target)
{
    const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
    return parentFolder(target) + QStringLiteral("/.") + nameOfFile(target) + QLatin1Char('.') + suffix
        + QStringLiteral(".glyphora-part");
}

// The names temporaryBeside() makes, and nothing else.
bool isOwnPartName(const QString& name)
{
    // Anchored at the very end, and any character in the name: the names it is made from may hold a line
    // break, and a user's name that only ends in one is not ours.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\..+\\.[0-9a-z]{1,13}\\.glyphora-part")),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(name).hasMatch();
}

QString quotedName(const QString& text)
{
    return QCoreApplication::translate("LibraryMover", "« %1 »").arg(text);
}

struct MoveOutcome {
    enum class Kind {
        moved,
        // Across file systems, the verified copy took the target's name but the source could not go to
        // the Trash (or could not be examined after): both are there.
        movedSourceKept,
        targetTaken,
        failed,
    };
    Kind kind = Kind::moved;
    QString error;
};

QString trashError(const QString& error)
{
    return QCoreApplication::translate("LibraryMover", "la corbeille est inutilisable : %1").arg(error);
}

// Across file systems: a verified copy takes the target's name, and only then does the source leave, for
// the Trash. When the source cannot go there, `keepCopy` decides: the copy stays beside the source (a
// restore: the copy at the original path is the font back in place), or the copy goes and the source
// stays where it was (a migration). Whatever fails, no file is lost.
MoveOutcome copyAcross(
    const QString& from, const QString& to, const std::optional<QString>& expectedHash, bool keepCopy, FileOps& ops)
{
    if (!expectedHash)
        return { MoveOutcome::Kind::failed,
            QCoreApplication::translate("LibraryMover", "impossible de lire %1").arg(quotedName(nameOfFile(from))) };
    const QString temporary = temporaryBeside(to);
    if (const FileOps::Outcome copied = ops.copy(from, temporary); !copied) {
        discardOwnCopy(temporary, ops);
        return { MoveOutcome::Kind::failed, copied.error };
    }
    if (const FileOps::Outcome flushed = ops.fsync(temporary); !flushed) {
        discardOwnCopy(temporary, ops);
        return { MoveOutcome::Kind::failed, flushed.error };
    }
    if (ops.sha256(temporary) != expectedHash) {
        discardOwnCopy(temporary, ops);
        return { MoveOutcome::Kind::failed,
            QCoreApplication::translate("LibraryMover", "la copie de %1 diffère de l'original")
                .arg(quotedName(nameOfFile(from))) };
    }
    const FileOps::Rename renamed = ops.renameNoReplace(temporary, to);
    if (renamed.kind != FileOps::Rename::Kind::done) {
        discardOwnCopy(temporary, ops);
        if (renamed.kind == FileOps::Rename::Kind::targetExists)
            return { MoveOutcome::Kind::targetTaken, renamed.error };
        return { MoveOutcome::Kind::failed, renamed.error };
    }
    // The copy's name must be on the disk before the source's name goes.
    QString why;
    if (const FileOps::Outcome flushed = ops.fsync(parentFolder(to)); !flushed)
        why = flushed.error;
    else if (const FileOps::Outcome trashed = ops.moveToTrash(from); !trashed)
        why = trashError(trashed.error);
    else
        return {};
    // The copy goes only while the source is seen still there: once the source is known gone, the verified
    // copy is the file; while nothing is known, both stay.
    const std::optional<FileOps::Status> source = ops.lstat(from);
    if (source && !source->isRegular())
        return {};
    if (keepCopy || !source)
        return { MoveOutcome::Kind::movedSourceKept, why };
    ops.removeOwnCopy(to);
    return { MoveOutcome::Kind::failed, why };
}

// One move that never replaces anything and never loses the file.
MoveOutcome moveFile(
    const QString& from, const QString& to, const std::optional<QString>& expectedHash, bool keepCopy, FileOps& ops)
{
    const FileOps::Rename rename = ops.renameNoReplace(from, to);
    switch (rename.kind) {
    case FileOps::Rename::Kind::done:
        return {};
    case FileOps::Rename::Kind::needsCopy:
        return copyAcross(from, to, expectedHash, keepCopy, ops);
    case FileOps::Rename::Kind::targetExists:
        return { MoveOutcome::Kind::targetTaken, rename.error };
    case FileOps::Rename::Kind::failed:
        break;
    }
    return { MoveOutcome::Kind::failed, rename.error };
}

constexpr QLatin1StringView kBackupPrefix("backup-");
constexpr QLatin1StringView kCompleteMark(".glyphora-backup-complete");

// Removes what a backup that did not complete made: its copies, its mark, then the folder once empty. They
// are the mover's own copies of fonts that are still where they were.
void discardBackup(const QString& folder, const QStringList& copies, FileOps& ops)
{
    for (const QString& copy : copies)
        discardOwnCopy(copy, ops);
    discardOwnCopy(folder + QLatin1Char('/') + kCompleteMark, ops);
    ops.removeOwnFolder(folder);
}

// Copies every planned file and checks each copy against its source. The copies are made under a hidden
// name beside the backup folder, which takes its name only once every copy and the mark that says it is
// whole are on the disk: a folder named as a backup never holds part of one. A failure removes what the
// attempt made.
std::optional<QString> makeBackup(
    const QStringList& files, const QString& folder, const ProgressCallback& onProgress, FileOps& ops)
{
    const QString building = temporaryBeside(folder);
    if (const FileOps::Outcome made = ops.mkpath(building); !made) {
        ops.removeOwnFolder(building);
        return made.error;
    }
    QStringList copies;
    const auto failed = [&](const QString& error) {
        discardBackup(building, copies, ops);
        return error;
    };
    const int total = int(files.size());
    QSet<QString> taken;
    for (int i = 0; i < total; ++i) {
        const QString& file = files.at(i);
        const QString name = nameOfFile(file);
        report(onProgress, i, total, name, Progress::Phase::backup);
        const std::optional<QString> sourceHash = ops.sha256(file);
        if (!sourceHash)
            return failed(QCoreApplication::translate("LibraryMover", "impossible de lire %1").arg(quotedName(name)));
        // Files of sub-folders may share a name: each copy gets its own.
        const QString copy = uniqueDestination(name, building, taken, ops);
        taken.insert(copy);
        copies.append(copy);
        if (const FileOps::Outcome copied = ops.copy(file, copy); !copied)
            return failed(copied.error);
        if (ops.sha256(copy) != sourceHash)
            return failed(QCoreApplication::translate("LibraryMover", "la copie de %1 diffère de l'original")
                              .arg(quotedName(name)));
    }
    if (const FileOps::Outcome marked = ops.writeAtomically(building + QLatin1Char('/') + kCompleteMark, {}); !marked)
        return failed(marked.error);
    // Every copy and its name on the disk before any font moves: one flush, not one per file.
    if (const FileOps::Outcome flushed = ops.syncFileSystem(building); !flushed)
        return failed(flushed.error);
    if (const FileOps::Rename named = ops.renameNoReplace(building, folder); named.kind != FileOps::Rename::Kind::done)
        return failed(named.error);
    if (const FileOps::Outcome flushed = ops.fsync(parentFolder(folder)); !flushed) {
        for (QString& copy : copies)
            copy = folder + QLatin1Char('/') + nameOfFile(copy);
        discardBackup(folder, copies, ops);
        return flushed.error;
    }
    return std::nullopt;
}

// A backup stopped dead (a kill, a power loss) leaves its hidden folder beside the backups, never named as
// one: its copies go, with the folder.
void removeLeftoverBackups(const QString& beside, FileOps& ops)
{
    for (const QString& name : ops.list(beside).value_or(QStringList())) {
        if (!name.startsWith(QStringLiteral(".backup-")) || !isOwnPartName(name))
            continue;
        const QString folder = beside + QLatin1Char('/') + name;
        const std::optional<FileOps::Status> status = ops.lstat(folder);
        if (!status || status->kind != FileOps::Status::Kind::directory)
            continue;
        QStringList copies;
        for (const QString& inside : ops.list(folder).value_or(QStringList())) {
            const QString path = folder + QLatin1Char('/') + inside;
            const std::optional<FileOps::Status> item = ops.lstat(path);
            if (item && item->isRegular())
                copies.append(path);
        }
        discardBackup(folder, copies, ops);
    }
}

// The manifest as the operation changes it, and the way each change reaches the disk: one journal line,
// or, when the journal cannot take it, the whole file.
class ManifestRecord {
public:
    ManifestRecord(FileOps& ops, QString path, const MigrationManifest::Loaded& loaded)
        : m_ops(ops)
        , m_path(std::move(path))
        , m_journal(MigrationManifest::journalPath(m_path))
        , m_manifest(loaded.manifest)
        , m_diskHash(loaded.fileHash)
        , m_segmentOpen(loaded.journalApplies)
        , m_journalThere(loaded.journalPresent)
    {
        for (const MigrationManifest::Entry& entry : std::as_const(m_manifest.entries))
            m_encoded.append(MigrationManifest::encodedEntry(entry));
    }

    MigrationManifest& manifest() { return m_manifest; }

    // The file whole, in its usual format; a journal left behind is stale from now on. The journal goes
    // only once the file reads back as written: until then it may be the only record of the moves.
    FileOps::Outcome writeWhole()
    {
        const QByteArray bytes = m_manifest.encodedWith(m_encoded);
        if (const FileOps::Outcome written = m_ops.writeAtomically(m_path, bytes); !written)
            return FileOps::Outcome::failure(notSaved(written.error));
        const QString hash = Sha256::ofBytes(bytes);
        if (m_ops.sha256(m_path) != hash) {
            // Each later change rewrites the whole file again, checked the same way.
            m_journalBroken = true;
            return FileOps::Outcome::failure(notSaved(
                QCoreApplication::translate("LibraryMover", "le fichier ne se relit pas tel qu'il a été écrit")));
        }
        m_diskHash = hash;
        m_segmentOpen = false;
        m_journalBroken = false;
        m_unsaved.reset();
        if (m_journalThere && m_ops.removeOwnCopy(m_journal))
            m_journalThere = false;
        return FileOps::Outcome::success();
    }

    // With `flush`, the entries are on the disk when this returns true; on failure none is recorded.
    FileOps::Outcome add(const QList<MigrationManifest::Entry>& entries, bool flush)
    {
        QByteArray lines;
        for (const MigrationManifest::Entry& entry : entries) {
            m_manifest.entries.append(entry);
            m_encoded.append(MigrationManifest::encodedEntry(entry));
            lines += MigrationManifest::journalLine(MigrationManifest::JournalChange::add, entry);
        }
        const FileOps::Outcome recorded = commit(lines, flush);
        if (!recorded) {
            m_manifest.entries.resize(m_manifest.entries.size() - entries.size());
            m_encoded.resize(m_encoded.size() - entries.size());
        }
        return recorded;
    }

    // In memory only: the next whole write leaves it out.
    bool forget(const MigrationManifest::Entry& entry)
    {
        const qsizetype index = m_manifest.entries.lastIndexOf(entry);
        if (index < 0)
            return false;
        m_manifest.entries.removeAt(index);
        m_encoded.removeAt(index);
        return true;
    }

    // A failure leaves the entry on the disk, naming a file no longer where it says; every reader checks,
    // and the operation's result says the record was not saved.
    void drop(const MigrationManifest::Entry& entry)
    {
        if (!forget(entry))
            return;
        const FileOps::Outcome recorded
            = commit(MigrationManifest::journalLine(MigrationManifest::JournalChange::drop, entry), false);
        if (!recorded)
            m_unsaved = recorded.error;
    }

    // A change that did not reach the disk, until a whole write brings the file up to date.
    const std::optional<QString>& unsaved() const { return m_unsaved; }

private:
    QString notSaved(const QString& reason) const
    {
        return QCoreApplication::translate("LibraryMover",
            "le registre des déplacements %1 n'a pas pu être enregistré (%2) ; sa version précédente est conservée")
            .arg(quotedName(Paths::displayPath(m_path)), reason);
    }

    FileOps::Outcome commit(const QByteArray& lines, bool flush)
    {
        if (!m_journalBroken) {
            QByteArray bytes;
            if (!m_segmentOpen)
                bytes = MigrationManifest::journalHeader(m_diskHash);
            bytes += lines;
            const FileOps::Outcome appended = m_ops.append(m_journal, bytes, flush);
            m_journalThere = true;
            if (appended) {
                m_segmentOpen = true;
                return appended;
            }
            // A segment whose append failed takes no further line: what follows starts over.
            m_journalBroken = true;
        }
        return writeWhole();
    }

    FileOps& m_ops;
    QString m_path;
    QString m_journal;
    MigrationManifest m_manifest;
    QList<QByteArray> m_encoded;
    QString m_diskHash;
    bool m_segmentOpen;
    bool m_journalThere;
    bool m_journalBroken = false;
    std::optional<QString> m_unsaved;
};

// Reads the manifest for an operation that will write it. An unreadable file (or journal) may still be
// the only record of files moved earlier: it is kept aside, never written over.
std::optional<MigrationManifest::Loaded> loadForWriting(const QString& manifestPath, FileOps& ops)
{
    MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(manifestPath);
    if (!loaded.unreadable)
        return loaded;
    const QString aside = loaded.unreadablePath + QStringLiteral(".unreadable-") + timestamp();
    if (ops.renameNoReplace(loaded.unreadablePath, aside).kind != FileOps::Rename::Kind::done)
        return std::nullopt;
    loaded = MigrationManifest::loadChecked(manifestPath);
    if (loaded.unreadable)
        return std::nullopt;
    return loaded;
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
        return QCoreApplication::translate("LibraryMover", "Rien n'a été déplacé : %1.").arg(detail);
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

namespace {

// Why a font file the listing names cannot be taken over; nothing for one that is gone since.
std::optional<QString> whyLeftOut(const QString& name, const std::optional<FileOps::Status>& status)
{
    if (!status)
        return QCoreApplication::translate("LibraryMover", "impossible de l'examiner");
    // The listing reads a name that is not UTF-8 (a Latin-1 name from an old archive) with replacement
    // characters: no file has the name so read, and the record, UTF-8 text, could not hold the real one.
    if (status->kind == FileOps::Status::Kind::absent && name.contains(QChar::ReplacementCharacter))
        return QCoreApplication::translate("LibraryMover", "son nom n'est pas écrit en UTF-8");
    return std::nullopt;
}

// The plan, of the files of `only` alone when it is given.
Plan planOf(const Locations& locations, FileOps& ops, const QSet<QString>* only)
{
    const QString source = QDir::cleanPath(locations.source.value_or(Paths::userFontsFolder()));
    const std::optional<QStringList> top = ops.list(source);
    if (!top)
        return {};
    // The activation links name files elsewhere; they never move.
    const QString activationLinks = source + QStringLiteral("/Glyphora");
    Plan result;
    QStringList folders { source };
    for (qsizetype next = 0; next < folders.size(); ++next) {
        const QString folder = folders.at(next);
        const std::optional<QStringList> names = next == 0 ? top : ops.list(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            const std::optional<FileOps::Status> status = ops.lstat(path);
            // A symbolic link is not the font itself: it never moves, nor is it followed. Nor does a font
            // that cannot be examined or named, which the user is told of before anything moves.
            if (!status || !status->exists()) {
                const std::optional<QString> why = whyLeftOut(name, status);
                if (why && hasFontExtension(name))
                    result.leftOut.append({ pathUnder(source, path), *why });
                continue;
            }
            if (status->kind == FileOps::Status::Kind::directory) {
                if (path != activationLinks)
                    folders.append(path);
            } else if (status->isRegular() && hasFontExtension(name)) {
                // A file the user may not read (mode 000) could be neither copied for the backup nor hashed
                // for the record: it stays, said before anything moves, instead of stopping the backup.
                if (!ops.isReadable(path)) {
                    result.leftOut.append({ pathUnder(source, path),
                        QCoreApplication::translate("LibraryMover", "impossible de le lire") });
                } else if (!only || only->contains(path)) {
                    result.files.append(path);
                    result.totalSize += status->size;
                }
            }
        }
    }
    std::stable_sort(result.files.begin(), result.files.end(),
        [](const QString& a, const QString& b) { return Text::localizedLess(nameOfFile(a), nameOfFile(b)); });
    std::stable_sort(result.leftOut.begin(), result.leftOut.end(), [](const NotMoved& a, const NotMoved& b) {
        return Text::localizedLess(nameOfFile(a.file), nameOfFile(b.file));
    });
    result.source = source;
    result.freeSpace = ops.freeSpace(locations.destination.value_or(managedLibraryURL()));
    return result;
}

} // namespace

Plan plan(const Locations& locations, FileOps& ops)
{
    return planOf(locations, ops, nullptr);
}

QString pathUnder(const QString& folder, const QString& path)
{
    if (!SafePath::isInside(path, folder))
        return Paths::displayPath(path);
    const QString root = QDir::cleanPath(folder);
    return QDir::cleanPath(path).mid(root.endsWith(QLatin1Char('/')) ? root.size() : root.size() + 1);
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

QStringList MigrationResult::toActivate() const
{
    QStringList paths;
    paths.reserve(manifest.entries.size());
    for (const MigrationManifest::Entry& entry : manifest.entries) {
        if (!sameAsLeftBehind.contains(entry.managedPath))
            paths.append(entry.managedPath);
    }
    return paths;
}

namespace {

// The managed files of the entries whose size and digest are those of a font file the plan left out for its
// name, which is not UTF-8. Such a file is read through the name its folder holds, the bytes no text the
// program keeps could give back; only the folders of those files are listed, and only a file of an
// entry's size is read.
QStringList sameAsUnnamedFonts(const Plan& plan, const QList<MigrationManifest::Entry>& entries)
{
    QSet<QString> folders;
    for (const NotMoved& file : plan.leftOut) {
        const QString folder = parentFolder(plan.source + QLatin1Char('/') + file.file);
        if (nameOfFile(file.file).contains(QChar::ReplacementCharacter)
            && !folder.contains(QChar::ReplacementCharacter))
            folders.insert(folder);
    }
    if (folders.isEmpty())
        return {};
    QHash<qint64, QList<const MigrationManifest::Entry*>> bySize;
    for (const MigrationManifest::Entry& entry : entries)
        bySize[entry.size].append(&entry);
    QStringList twins;
    for (const QString& folder : std::as_const(folders)) {
        DIR* listing = ::opendir(QFile::encodeName(folder).constData());
        if (!listing)
            continue;
        while (const dirent* item = ::readdir(listing)) {
            const QByteArray name(item->d_name);
            if (name.startsWith('.') || QString::fromUtf8(name).toUtf8() == name
                || !hasFontExtension(QFile::decodeName(name)))
                continue;
            const int descriptor
                = ::openat(::dirfd(listing), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0)
                continue;
            struct stat info { };
            if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && bySize.contains(qint64(info.st_size))) {
                const std::optional<QString> digest
                    = Sha256::ofFile(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
                for (const MigrationManifest::Entry* entry : bySize.value(qint64(info.st_size))) {
                    if (digest && entry->sha256 == *digest && !twins.contains(entry->managedPath))
                        twins.append(entry->managedPath);
                }
            }
            ::close(descriptor);
        }
        ::closedir(listing);
    }
    return twins;
}

} // namespace

namespace {

// A copy across file systems that was stopped (a kill, a power loss) before its temporary took the
// target's name leaves that temporary beside the target, where nothing else would ever remove it. The
// temporary is never the only copy of a font (its source stays until the rename), so it goes: only
// regular files named as the mover names its temporaries, in the folders of the entries it trusts.
void removeLeftoverParts(const QList<MigrationManifest::Entry>& entries, const QString& managedFolder,
    const QString& fontsFolder, FileOps& ops)
{
    QStringList folders { QDir::cleanPath(managedFolder) };
    for (const MigrationManifest::Entry& entry : entries) {
        if (trustProblem(entry, managedFolder, fontsFolder, ops))
            continue;
        for (const QString& path : { entry.originalPath, entry.managedPath }) {
            const QString folder = parentFolder(path);
            if (!folders.contains(folder))
                folders.append(folder);
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        const std::optional<QStringList> names = ops.list(folder);
        if (!names)
            continue;
        for (const QString& name : *names) {
            if (!isOwnPartName(name))
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            const std::optional<FileOps::Status> status = ops.lstat(path);
            if (status && status->isRegular())
                ops.removeOwnCopy(path);
        }
    }
}

// The recorded entries of each original path, in the record's order.
QHash<QString, QList<MigrationManifest::Entry>> entriesByOriginal(const QList<MigrationManifest::Entry>& entries)
{
    QHash<QString, QList<MigrationManifest::Entry>> byOriginal;
    for (const MigrationManifest::Entry& entry : entries)
        byOriginal[entry.originalPath].append(entry);
    return byOriginal;
}

// A restore whose Trash refused the library's copy of a file it put back keeps that copy, recorded: the
// latest of the file's entries whose copy still holds its bytes, if any.
std::optional<MigrationManifest::Entry> recordedCopy(const QList<MigrationManifest::Entry>& entries,
    const QString& hash, const QString& managedFolder, const QString& fontsFolder, FileOps& ops)
{
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const MigrationManifest::Entry& entry = entries.at(i);
        if (trustProblem(entry, managedFolder, fontsFolder, ops))
            continue;
        const std::optional<FileOps::Status> managed = ops.lstat(entry.managedPath);
        if (managed && managed->isRegular() && ops.sha256(entry.managedPath) == hash)
            return entry;
    }
    return std::nullopt;
}

} // namespace

MigrationResult migrate(bool backup, const Locations& locations, const ProgressCallback& onProgress, FileOps& ops,
    const std::optional<QStringList>& counted)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return failed(MigrationError(MigrationError::Kind::busy));

    const QString destination = QDir::cleanPath(locations.destination.value_or(managedLibraryURL()));
    const QString fontsFolder = QDir::cleanPath(locations.source.value_or(Paths::userFontsFolder()));
    Locations planned = locations;
    planned.destination = destination;
    // Listed again all the same: only what the folder holds now, as the plan finds it, may move.
    const std::optional<QSet<QString>> agreed
        = counted ? std::optional(QSet<QString>(counted->cbegin(), counted->cend())) : std::nullopt;
    const Plan thePlan = planOf(planned, ops, agreed ? &*agreed : nullptr);
    if (thePlan.files.isEmpty())
        return failed(MigrationError(MigrationError::Kind::nothingToMove));
    const qint64 need = backup ? 2 * thePlan.totalSize : thePlan.totalSize;
    if (need >= thePlan.freeSpace)
        return failed(MigrationError(MigrationError::Kind::notEnoughSpace, {}, need, thePlan.freeSpace));

    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    const std::optional<MigrationManifest::Loaded> loaded = loadForWriting(manifestPath, ops);
    if (!loaded)
        return failed(MigrationError(MigrationError::Kind::manifestUnreadable, manifestPath));
    removeLeftoverParts(loaded->manifest.entries, destination, fontsFolder, ops);
    ManifestRecord record(ops, manifestPath, *loaded);

    const int total = int(thePlan.files.size());
    // Read once: each file of the plan has one entry at most among those this move adds.
    const QHash<QString, QList<MigrationManifest::Entry>> earlier = entriesByOriginal(record.manifest().entries);
    const QString beside = parentFolder(destination);
    removeLeftoverBackups(beside, ops);
    if (backup) {
        const QString folder = beside + QLatin1Char('/') + kBackupPrefix + timestamp();
        if (const std::optional<QString> error = makeBackup(thePlan.files, folder, onProgress, ops))
            return failed(MigrationError(MigrationError::Kind::backupFailed, *error));
        record.manifest().backupPath = folder;
    }
    // Once whole before the moves (the backup folder, a journal of an earlier run folded in); then one
    // journal line per file.
    if (const FileOps::Outcome saved = record.writeWhole(); !saved) {
        return failed(backup ? MigrationError(MigrationError::Kind::backupFailed, saved.error)
                             : MigrationError(MigrationError::Kind::manifestWriteFailed, saved.error));
    }

    // A failure here makes every move below fail, each handled as a failed move.
    ops.mkpath(destination);
    QSet<QString> taken;
    for (const MigrationManifest::Entry& entry : std::as_const(record.manifest().entries))
        taken.insert(entry.managedPath);

    MigrationResult result;
    result.madeBackup = backup;
    // Told before anything moved, and told again: they stay where they are.
    result.notMoved = thePlan.leftOut;
    const auto stayed = [&result, &thePlan](const QString& file, const QString& reason) {
        result.notMoved.append({ thePlan.nameOf(file), reason });
    };
    if (counted) {
        QSet<QString> found(thePlan.files.cbegin(), thePlan.files.cend());
        for (const NotMoved& file : thePlan.leftOut)
            found.insert(fontsFolder + QLatin1Char('/') + file.file);
        for (const QString& file : *counted) {
            if (!found.contains(file))
                stayed(file, QCoreApplication::translate("LibraryMover", "il a changé depuis l'analyse"));
        }
    }
    // Files go in batches: the entries of a batch reach the disk in one flushed write, then its files move.
    // An entry whose file did not move names a managed file that is not there, which every reader checks.
    struct Prepared {
        QString file;
        std::optional<MigrationManifest::Entry> entry; // nothing: the file stays, for `reason`
        QString reason;
        // The file's bytes are already in the library, recorded by an earlier move (recordedCopy): only the
        // file goes, and the entry above takes the place of that move's, unless both read the same.
        bool recognised;
        std::optional<MigrationManifest::Entry> replaced;
    };
    for (int start = 0; start < total; start += kBatch) {
        const int end = std::min(total, start + kBatch);
        QList<Prepared> batch;
        QList<MigrationManifest::Entry> entries;
        for (int i = start; i < end; ++i) {
            const QString& file = thePlan.files.at(i);
            const QString name = nameOfFile(file);
            const std::optional<QString> hash = ops.sha256(file);
            // The result names the file beside its reason.
            if (!hash) {
                batch.append(
                    { file, {}, QCoreApplication::translate("LibraryMover", "impossible de le lire"), false, {} });
                continue;
            }
            // Gone or replaced since the plan: nothing to move. A size that cannot be read is recorded as 0.
            const std::optional<FileOps::Status> status = ops.lstat(file);
            if (status && !status->isRegular()) {
                batch.append({ file, {}, QCoreApplication::translate("LibraryMover", "il a changé depuis l'analyse"),
                    false, {} });
                continue;
            }
            // Whole seconds, as the file keeps them: the returned manifest is the one on disk.
            QDateTime now = QDateTime::currentDateTimeUtc();
            now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
            const qint64 size = status ? status->size : 0;
            if (const std::optional<MigrationManifest::Entry> recorded
                = recordedCopy(earlier.value(file), *hash, destination, fontsFolder, ops)) {
                const MigrationManifest::Entry again { file, recorded->managedPath, *hash, size, now };
                // The journal adds an entry it holds already only once: one recorded within this second
                // stands for this move as it is.
                const bool same = again == *recorded;
                batch.append({ file, again, {}, true, same ? std::nullopt : recorded });
                if (!same)
                    entries.append(again);
                continue;
            }
            const QString target = uniqueDestination(name, destination, taken, ops);
            taken.insert(target);
            batch.append({ file, MigrationManifest::Entry { file, target, *hash, size, now }, {}, false, {} });
            entries.append(*batch.last().entry);
        }
        // The entries are on the disk before their files move; without that, these files and the rest stay.
        if (const FileOps::Outcome recorded = record.add(entries, true); !recorded) {
            for (int i = start; i < total; ++i)
                stayed(thePlan.files.at(i), recorded.error);
            break;
        }
        for (int i = start; i < end; ++i) {
            const Prepared& prepared = batch.at(i - start);
            report(onProgress, i, total, nameOfFile(prepared.file), Progress::Phase::moving);
            if (!prepared.entry) {
                stayed(prepared.file, prepared.reason);
                continue;
            }
            const MigrationManifest::Entry& entry = *prepared.entry;
            if (prepared.recognised) {
                // The library's copy is already the file, verified and on the disk: only the file leaves the
                // fonts folder, for the Trash, as after a copy across file systems.
                if (const FileOps::Outcome trashed = ops.moveToTrash(entry.originalPath); !trashed) {
                    if (prepared.replaced)
                        record.drop(entry);
                    stayed(prepared.file, trashError(trashed.error));
                    continue;
                }
                if (prepared.replaced)
                    record.drop(*prepared.replaced);
                ++result.moved;
                continue;
            }
            const MoveOutcome moved = moveFile(entry.originalPath, entry.managedPath, entry.sha256, false, ops);
            if (moved.kind == MoveOutcome::Kind::failed || moved.kind == MoveOutcome::Kind::targetTaken) {
                // Only this entry: an older entry for the same original path still records a file.
                record.drop(entry);
                stayed(prepared.file, moved.error);
                continue;
            }
            if (moved.kind == MoveOutcome::Kind::movedSourceKept) {
                // The copy stays recorded: a restore finds the same bytes at the original path and sends the
                // copy to the Trash.
                stayed(prepared.file, moved.error);
                continue;
            }
            ++result.moved;
        }
    }
    report(onProgress, total, total, QString(), Progress::Phase::done);
    result.manifest = record.manifest();
    result.manifestNotSaved = record.unsaved();
    result.sameAsLeftBehind = sameAsUnnamedFonts(thePlan, result.manifest.entries);
    return result;
}

std::optional<QString> trustProblem(
    const MigrationManifest::Entry& entry, const QString& managedFolder, const QString& fontsFolder, FileOps& ops)
{
    const QString& managed = entry.managedPath;
    const QString& original = entry.originalPath;
    const QString library = QDir::cleanPath(managedFolder);
    if (!QDir::isAbsolutePath(managed) || !SafePath::isInside(managed, library))
        return QCoreApplication::translate("LibraryMover", "%1 est hors de la bibliothèque gérée")
            .arg(quotedName(Paths::displayPath(managed)));
    // Inside, yet not a file the mover made: it puts each right in the library, by a clean path.
    const qsizetype slash = managed.lastIndexOf(QLatin1Char('/'));
    if (QDir::cleanPath(managed) != managed || managed.left(slash) != library
        || !SafePath::isFileSystemName(managed.mid(slash + 1)))
        return QCoreApplication::translate(
            "LibraryMover", "%1 n'est pas un fichier rangé par Glyphora dans la bibliothèque gérée")
            .arg(quotedName(Paths::displayPath(managed)));
    const QString outside = QCoreApplication::translate("LibraryMover", "%1 est hors du dossier des polices")
                                .arg(quotedName(Paths::displayPath(original)));
    const QString folder = QDir::cleanPath(fontsFolder);
    if (!QDir::isAbsolutePath(original) || QDir::cleanPath(original) != original
        || !hasFontExtension(nameOfFile(original)) || !SafePath::isInside(original, folder))
        return outside;
    const QStringList steps = original.mid(folder.size() + 1).split(QLatin1Char('/'));
    if (!std::all_of(steps.cbegin(), steps.cend(), SafePath::isFileSystemName))
        return outside;
    // A folder on the way that is a symbolic link would lead the file out of the fonts folder.
    QString path = folder;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i) {
        path += QLatin1Char('/') + steps.at(i);
        const std::optional<FileOps::Status> status = ops.lstat(path);
        if (!status || status->kind == FileOps::Status::Kind::symlink)
            return outside;
        if (!status->exists())
            break;
    }
    return std::nullopt;
}

RestoreResult restoreAll(const Locations& locations, const ProgressCallback& onProgress, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return { {}, {}, {}, MigrationError { MigrationError::Kind::busy }, {} };

    const QString managedFolder = locations.destination.value_or(managedLibraryURL());
    const QString fontsFolder = locations.source.value_or(Paths::userFontsFolder());
    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(manifestPath);
    if (loaded.unreadable)
        return { {}, {}, {}, MigrationError { MigrationError::Kind::manifestUnreadable, loaded.unreadablePath }, {} };
    removeLeftoverParts(loaded.manifest.entries, managedFolder, fontsFolder, ops);
    ManifestRecord record(ops, manifestPath, loaded);

    RestoreResult result;
    RestoreReport& counts = result.report;
    const auto kept = [&counts](const QString& reason) {
        if (counts.notReturned == 0)
            counts.firstReason = reason;
        ++counts.notReturned;
    };
    const auto copyKept = [&counts](const QString& reason) {
        if (counts.copiesKept == 0)
            counts.copiesKeptReason = reason;
        ++counts.copiesKept;
    };
    const QList<MigrationManifest::Entry> entries = loaded.manifest.entries;
    const int total = int(entries.size());
    for (int i = 0; i < total; ++i) {
        const MigrationManifest::Entry& entry = entries.at(i);
        report(onProgress, i, total, nameOfFile(entry.managedPath), Progress::Phase::moving);
        if (const std::optional<QString> problem = trustProblem(entry, managedFolder, fontsFolder, ops)) {
            kept(*problem);
            continue;
        }
        const QString cannotExamine = QCoreApplication::translate("LibraryMover", "impossible d'examiner %1");
        // An entry is dropped only on what was seen: a path that cannot be examined keeps it.
        const std::optional<FileOps::Status> managed = ops.lstat(entry.managedPath);
        if (!managed) {
            kept(cannotExamine.arg(quotedName(Paths::displayPath(entry.managedPath))));
            continue;
        }
        const std::optional<FileOps::Status> original = ops.lstat(entry.originalPath);
        if (!original) {
            kept(cannotExamine.arg(quotedName(Paths::displayPath(entry.originalPath))));
            if (managed->isRegular())
                result.toActivate.append(entry.managedPath);
            continue;
        }
        if (!managed->exists()) {
            // Only the file that was moved, byte for byte, counts as already in place.
            if (original->isRegular() && ops.sha256(entry.originalPath) == entry.sha256)
                ++counts.alreadyInPlace;
            else
                ++counts.missing;
            record.drop(entry);
            result.toDeactivate.append(entry.managedPath);
            continue;
        }
        // Something other than a plain file in its place is not what was moved in.
        if (!managed->isRegular()) {
            kept(QCoreApplication::translate("LibraryMover", "%1 n'est pas un fichier ordinaire")
                     .arg(quotedName(Paths::displayPath(entry.managedPath))));
            continue;
        }
        const std::optional<QString> hash = ops.sha256(entry.managedPath);
        if (hash && *hash != entry.sha256)
            counts.checksumMismatch.append(nameOfFile(entry.managedPath));
        const QString occupied = QCoreApplication::translate("LibraryMover", "un autre fichier occupe %1")
                                     .arg(quotedName(Paths::displayPath(entry.originalPath)));
        if (original->exists()) {
            const std::optional<QString> occupant
                = original->isRegular() ? ops.sha256(entry.originalPath) : std::nullopt;
            if (!occupant || occupant != hash.value_or(entry.sha256)) {
                kept(occupied);
                result.toActivate.append(entry.managedPath);
                continue;
            }
            // The same font is back in its place: the library's copy goes to the Trash.
            ++counts.alreadyInPlace;
            result.toDeactivate.append(entry.managedPath);
            if (const FileOps::Outcome trashed = ops.moveToTrash(entry.managedPath); !trashed)
                copyKept(trashError(trashed.error));
            else
                record.drop(entry);
            continue;
        }
        ops.mkpath(parentFolder(entry.originalPath));
        const MoveOutcome moved = moveFile(entry.managedPath, entry.originalPath, hash, true, ops);
        switch (moved.kind) {
        case MoveOutcome::Kind::moved:
            ++counts.restored;
            record.drop(entry);
            result.toDeactivate.append(entry.managedPath);
            break;
        case MoveOutcome::Kind::movedSourceKept:
            ++counts.restored;
            copyKept(moved.error);
            result.toDeactivate.append(entry.managedPath);
            break;
        case MoveOutcome::Kind::targetTaken:
            kept(occupied);
            result.toActivate.append(entry.managedPath);
            break;
        case MoveOutcome::Kind::failed:
            kept(moved.error);
            result.toActivate.append(entry.managedPath);
            break;
        }
    }
    result.manifestNotSaved = record.unsaved();
    return result;
}

Recovery recover(const Locations& locations, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return {};
    const QString managedFolder = locations.destination.value_or(managedLibraryURL());
    const QString fontsFolder = locations.source.value_or(Paths::userFontsFolder());
    const MigrationManifest::Loaded loaded
        = MigrationManifest::loadChecked(locations.manifest.value_or(MigrationManifest::defaultPath()));
    Recovery recovery;
    recovery.pending = loaded.journalPresent && !loaded.unreadable;
    if (recovery.pending)
        removeLeftoverParts(loaded.manifest.entries + loaded.journalDropped, managedFolder, fontsFolder, ops);
    if (!loaded.journalApplies || loaded.unreadable)
        return recovery;
    for (const MigrationManifest::Entry& entry : loaded.journalAdded) {
        if (trustProblem(entry, managedFolder, fontsFolder, ops))
            continue;
        const std::optional<FileOps::Status> managed = ops.lstat(entry.managedPath);
        if (managed && managed->isRegular() && isKnownAbsent(ops.lstat(entry.originalPath)))
            recovery.toActivate.append(entry.managedPath);
    }
    QSet<QString> recorded;
    for (const MigrationManifest::Entry& entry : loaded.manifest.entries)
        recorded.insert(entry.managedPath);
    for (const MigrationManifest::Entry& entry : loaded.journalDropped) {
        if (!recorded.contains(entry.managedPath))
            recovery.toDeactivate.append(entry.managedPath);
    }
    return recovery;
}

Returned dropReturned(const Locations& locations, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return {};
    const QString managedFolder = locations.destination.value_or(managedLibraryURL());
    const QString fontsFolder = locations.source.value_or(Paths::userFontsFolder());
    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(manifestPath);
    if (loaded.unreadable)
        return {};
    ManifestRecord record(ops, manifestPath, loaded);
    Returned returned;
    for (const MigrationManifest::Entry& entry : loaded.manifest.entries) {
        if (trustProblem(entry, managedFolder, fontsFolder, ops))
            continue;
        if (!isKnownAbsent(ops.lstat(entry.managedPath)))
            continue;
        const std::optional<FileOps::Status> original = ops.lstat(entry.originalPath);
        if (!original || !original->isRegular() || ops.sha256(entry.originalPath) != entry.sha256)
            continue;
        if (record.forget(entry))
            returned.managedPaths.append(entry.managedPath);
    }
    if (returned.managedPaths.isEmpty())
        return returned;
    if (const FileOps::Outcome written = record.writeWhole(); !written)
        returned.notSaved = written.error;
    return returned;
}

QList<Backup> backups(const std::optional<QString>& recorded, const Locations& locations, FileOps& ops)
{
    const QString beside = parentFolder(QDir::cleanPath(locations.destination.value_or(managedLibraryURL())));
    QList<Backup> found;
    const auto dated = [](const QString& path) {
        const QString name = nameOfFile(path);
        if (!name.startsWith(kBackupPrefix))
            return QDateTime();
        return QDateTime::fromString(name.mid(kBackupPrefix.size()), QStringLiteral("yyyy-MM-dd-HHmmss"));
    };
    const std::optional<QString> recordedPath = recorded ? std::optional(QDir::cleanPath(*recorded)) : std::nullopt;
    // The record names a backup only once it is whole, and each whole one in turn: a folder without the mark
    // of a whole backup, made before backups were marked, is one at or before the recorded one. One after it
    // is the folder of a backup that failed, which was left as it stopped then.
    const QDateTime lastUnmarked = recordedPath ? dated(*recordedPath) : QDateTime();
    for (const QString& name : ops.list(beside).value_or(QStringList())) {
        const QString path = beside + QLatin1Char('/') + name;
        const std::optional<FileOps::Status> status = ops.lstat(path);
        const QDateTime madeAt = dated(path);
        if (!status || status->kind != FileOps::Status::Kind::directory || !madeAt.isValid())
            continue;
        const std::optional<FileOps::Status> mark = ops.lstat(path + QLatin1Char('/') + kCompleteMark);
        const bool marked = mark && mark->isRegular();
        if (marked || path == recordedPath || (lastUnmarked.isValid() && madeAt <= lastUnmarked))
            found.append({ path, madeAt });
    }
    if (recordedPath) {
        if (std::none_of(found.cbegin(), found.cend(),
                [&recordedPath](const Backup& backup) { return backup.path == *recordedPath; }))
            found.append({ *recordedPath, dated(*recordedPath) });
    }
    std::stable_sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) {
        if (a.madeAt.isValid() != b.madeAt.isValid())
            return a.madeAt.isValid();
        return a.madeAt < b.madeAt;
    });
    return found;
}

QString completeMarkOf(const QString& backupFolder)
{
    return backupFolder + QLatin1Char('/') + kCompleteMark;
}

FileOps::Outcome settle(const Locations& locations, FileOps& ops)
{
    std::unique_lock running(runningMutex(), std::try_to_lock);
    if (!running.owns_lock())
        return FileOps::Outcome::failure(MigrationError(MigrationError::Kind::busy).description());
    const QString manifestPath = locations.manifest.value_or(MigrationManifest::defaultPath());
    const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(manifestPath);
    if (!loaded.journalPresent)
        return FileOps::Outcome::success();
    if (loaded.unreadable)
        return FileOps::Outcome::failure(
            MigrationError(MigrationError::Kind::manifestUnreadable, loaded.unreadablePath).description());
    if (!loaded.journalApplies)
        return ops.removeOwnCopy(MigrationManifest::journalPath(manifestPath));
    ManifestRecord record(ops, manifestPath, loaded);
    // Entries written for files that never left (the operation stopped before their move) track nothing.
    for (const MigrationManifest::Entry& entry : loaded.journalAdded) {
        if (isKnownAbsent(ops.lstat(entry.managedPath)) && isKnownPresent(ops.lstat(entry.originalPath)))
            record.forget(entry);
    }
    return record.writeWhole();
}

} // namespace LibraryMover
