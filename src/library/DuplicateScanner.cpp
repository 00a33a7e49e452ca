/*
 * Walks the search folders into one ordered list of font files, then reads every file and hashes
 * the files that share a size in parallel through forEachInOrder, with each result stored in a
 * slot by listing position. The groups are then built on the calling thread in three passes: files
 * sharing a PostScript name, files with equal SHA-256 among those of equal size, and files of one
 * family and style carrying at least two version texts. Each pass goes through its keys in sorted
 * order, so a report does not depend on thread timing. Group and Report add labels, severities and
 * byte shares; shares come from one report-wide pass that counts each removable file once.
 */
#include "library/DuplicateScanner.h"

#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/FontFace.h"
#include "platform/FontNames.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace DuplicateScanner {

namespace {

// A reading text goes out before every hundredth file handed out (index 0, 100, 200 …), counted
// from zero.
constexpr int kReadingStep = 100;
// The hashing text goes out at ordinals 25, 50, 75 …, counted from one, so none at all for fewer
// than 25 candidates.
constexpr int kHashingStep = 25;
// How many leading hex digits of the SHA-256 become an identical group's key.
constexpr int kKeyDigits = 12;

// Runs work(i) for every i below count on the user-initiated pool, the calling thread included. The
// indices are handed out in increasing order under one lock, and handOut(i) runs under that lock just
// before work(i) starts, so what it sends comes in order and never from two threads at once. The
// calling thread works too, so this never waits for a pool that is busy elsewhere (or is its own).
void forEachInOrder(
    qsizetype count, const std::function<void(qsizetype)>& handOut, const std::function<void(qsizetype)>& work)
{
    // Nothing to hand out: no helper starts and handOut is never called.
    if (count <= 0)
        return;
    std::mutex lock;
    qsizetype next = 0;
    // Each worker, the caller's included, takes indices until they run out; the lock covers only
    // the hand-out, so work(i) of different indices overlap.
    const auto worker = [&] {
        for (;;) {
            qsizetype index = 0;
            {
                std::lock_guard guard(lock);
                if (next >= count)
                    return;
                index = next++;
                if (handOut)
                    handOut(index);
            }
            work(index);
        }
    };
    QThreadPool& pool = WorkPools::userInitiated();
    // One helper fewer than the pool's threads, since the caller works too, and never more helpers
    // than indices after the first: 8 threads and 3 indices give 2 helpers plus the caller, 1
    // index gives none. max(1, …) keeps a pool reporting zero threads from giving a negative
    // count.
    const qsizetype helpers = std::min<qsizetype>(std::max(1, pool.maxThreadCount()) - 1, count - 1);
    QList<QFuture<void>> running;
    running.reserve(helpers);
    for (qsizetype i = 0; i < helpers; ++i)
        running.append(QtConcurrent::run(&pool, worker));
    worker();
    // Every helper is awaited before returning, so the lock, the counter and both callbacks, all
    // on this stack, outlive every use.
    for (QFuture<void>& future : running)
        future.waitForFinished();
}

// The device and inode numbers from stat, which name a file or folder whatever path reaches it.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity& other) const = default;
};

size_t qHash(const FileIdentity& identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.device, identity.inode);
}

FileIdentity identityOf(const struct stat& status)
{
    return { quint64(status.st_dev), quint64(status.st_ino) };
}

// One walk over the search folders, remembering every folder and file it has taken.
class ScanListing {
public:
    // Paths in the order the walk met them, at most one per identity, plus dangling links.
    QStringList files;

    // The activation link folder counts as walked already, so it is skipped by whatever path it is reached.
    ScanListing()
    {
        struct stat status { };
        // If the link folder cannot be stat'ed, it is not marked and is walked like any other
        // folder.
        if (::stat(QFile::encodeName(Paths::activationLinkFolder()).constData(), &status) == 0)
            m_folders.insert(identityOf(status));
    }

    void walk(const QString& folder)
    {
        struct stat status { };
        if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        // A folder met again, whether listed twice, reached from another search folder or mounted
        // at two places, is not walked a second time.
        if (m_folders.contains(identityOf(status)))
            return;
        m_folders.insert(identityOf(status));

        for (const QString& name : namesIn(folder)) {
            const QString path = folder + QLatin1Char('/') + name;
            const QByteArray encoded = QFile::encodeName(path);
            struct stat entry { };
            // lstat, so a link to a folder is not a directory here and is never entered; an entry
            // that vanished since the listing is skipped.
            if (::lstat(encoded.constData(), &entry) != 0)
                continue;
            if (S_ISDIR(entry.st_mode)) {
                // Depth first: a subfolder's files come before the names that follow it in its
                // parent.
                walk(path);
                continue;
            }
            if (!LibraryMover::hasFontExtension(name))
                continue;
            // A link to a font stands for its target: the target's identity decides whether it is
            // another path to a file already listed.
            if (S_ISLNK(entry.st_mode)) {
                struct stat target { };
                if (::stat(encoded.constData(), &target) != 0) {
                    // A dangling link: listed under its own path, it then counts as unreadable.
                    files.append(path);
                    continue;
                }
                entry = target;
            }
            // Only regular files, once per identity: the first path in walk order is kept, and
            // later hard links or links to it are dropped.
            if (!S_ISREG(entry.st_mode) || m_files.contains(identityOf(entry)))
                continue;
            m_files.insert(identityOf(entry));
            files.append(path);
        }
    }

private:
    // The visible entries, in plain order of their names, so a listing is the same on every run.
    static QStringList namesIn(const QString& folder)
    {
        QStringList names;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            // Skips every name starting with a dot, "." and ".." included.
            if (entry->d_name[0] != '.')
                names.append(QFile::decodeName(entry->d_name));
        }
        ::closedir(dir);
        // Ordered by QString's own comparison, whatever order readdir returned.
        std::sort(names.begin(), names.end());
        return names;
    }

    QSet<FileIdentity> m_folders;
    QSet<FileIdentity> m_files;
};

// Each path once, the first entry of it kept: a collection repeating a name is no conflict by itself.
QList<FileEntry> dedupe(const QList<FileEntry>& entries)
{
    QList<FileEntry> kept;
    QSet<QString> paths;
    for (const FileEntry& entry : entries) {
        // The first occurrence is kept: a collection file whose two faces carry one name adds its
        // index twice under that name, and only one stays.
        if (!paths.contains(entry.path)) {
            paths.insert(entry.path);
            kept.append(entry);
        }
    }
    return kept;
}

QStringList sortedKeys(const QHash<QString, QList<qsizetype>>& map)
{
    QStringList keys = map.keys();
    // Keys in Text::plainLess order, so the groups of a kind come in the same order on every run,
    // whatever the hash order.
    std::sort(keys.begin(), keys.end(), Text::plainLess);
    return keys;
}

QList<FileEntry> entriesAt(const QList<FileEntry>& entries, const QList<qsizetype>& indices)
{
    QList<FileEntry> result;
    result.reserve(indices.size());
    for (qsizetype index : indices)
        result.append(entries.at(index));
    return result;
}

QStringList sortedPaths(const QList<FileEntry>& entries)
{
    QStringList paths;
    for (const FileEntry& entry : entries)
        paths.append(entry.path);
    // Sorted so two groups over the same files compare equal whatever their entry order; scan uses
    // this to avoid a version-drift group repeating an earlier group.
    std::sort(paths.begin(), paths.end());
    return paths;
}

Group makeGroup(Group::Kind kind, const QString& key, QList<FileEntry> entries)
{
    // A fresh random id on every call.
    return { QUuid::createUuid(), kind, key, std::move(entries) };
}

} // namespace

qint64 Group::reclaimable() const
{
    qint64 total = 0;
    // Starts at 1, the first entry being the one kept: entries of 100, 100 and 80 bytes give 180.
    for (qsizetype i = 1; i < entries.size(); ++i)
        total += entries.at(i).size;
    return total;
}

const QList<Group::Kind>& Group::allKinds()
{
    static const QList<Kind> kinds { Kind::psNameConflict, Kind::identical, Kind::versionDrift };
    return kinds;
}

std::optional<Group::Kind> Group::kindFromRawValue(int rawValue)
{
    // Linear search over the three kinds; a raw value outside them, such as 3, gives nothing.
    for (Kind kind : allKinds()) {
        if (static_cast<int>(kind) == rawValue)
            return kind;
    }
    return std::nullopt;
}

int Group::severity(Kind kind)
{
    switch (kind) {
    case Kind::psNameConflict:
        return 2;
    case Kind::identical:
        return 0;
    case Kind::versionDrift:
        return 1;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

QString Group::label(Kind kind)
{
    switch (kind) {
    case Kind::psNameConflict:
        return QCoreApplication::translate("DuplicateScanner", "Conflits de nom PostScript");
    case Kind::identical:
        return QCoreApplication::translate("DuplicateScanner", "Fichiers identiques");
    case Kind::versionDrift:
        return QCoreApplication::translate("DuplicateScanner", "Versions différentes");
    }
    return {};
}

QString Group::explanation(Kind kind)
{
    switch (kind) {
    case Kind::psNameConflict:
        return QCoreApplication::translate("DuplicateScanner",
            "Deux fichiers différents portent le même nom PostScript. Adobe n'en verra qu'un, et pas forcément le "
            "bon : c'est la cause la plus fréquente des polices qui « disparaissent ».");
    case Kind::identical:
        return QCoreApplication::translate("DuplicateScanner",
            "Fichiers strictement identiques (même empreinte SHA-256). Sans danger, mais ils occupent de la place "
            "pour rien.");
    case Kind::versionDrift:
        return QCoreApplication::translate("DuplicateScanner",
            "Plusieurs versions de la même police coexistent. Gardez la plus récente pour éviter des rendus "
            "différents d'un poste à l'autre.");
    }
    return {};
}

QList<Group> Report::groupsOf(Group::Kind kind) const
{
    QList<Group> result;
    for (const Group& group : groups) {
        if (group.kind == kind)
            result.append(group);
    }
    // Shares are report-wide, so a group whose files were already claimed by an earlier kind sorts
    // low; the stable sort keeps report order among equal shares.
    const QHash<QUuid, qint64> shares = reclaimableByGroup();
    std::stable_sort(result.begin(), result.end(),
        [&shares](const Group& a, const Group& b) { return shares.value(a.id) > shares.value(b.id); });
    return result;
}

QHash<QUuid, qint64> Report::reclaimableByGroup() const
{
    // Identical groups claim first, then conflicts, then version drift, whatever order the groups
    // have in the report.
    static const Group::Kind claimOrder[]
        = { Group::Kind::identical, Group::Kind::psNameConflict, Group::Kind::versionDrift };
    QHash<QUuid, qint64> shares;
    QSet<QString> counted;
    for (Group::Kind kind : claimOrder) {
        for (const Group& group : groups) {
            if (group.kind != kind)
                continue;
            qint64 share = 0;
            // Example: copies A and B of 100 bytes, one face each with one name, form an identical
            // group [A, B] and a conflict group [A, B]; the identical group claims B for 100, the
            // conflict group finds B counted and gets 0, so the total is 100, not 200.
            for (qsizetype i = 1; i < group.entries.size(); ++i) {
                const FileEntry& entry = group.entries.at(i);
                if (!counted.contains(entry.path)) {
                    counted.insert(entry.path);
                    share += entry.size;
                }
            }
            // Every group gets an entry, zero shares included.
            shares.insert(group.id, share);
        }
    }
    return shares;
}

qint64 Report::totalReclaimable() const
{
    qint64 total = 0;
    for (qint64 share : reclaimableByGroup())
        total += share;
    return total;
}

QStringList searchPaths()
{
    // Both of the program's own folders are made on the way, as their first reader does.
    const QString googleFonts = Paths::googleFontsFolder();
    // Made before the existence test below, so once created it passes it.
    Paths::ensureFolder(googleFonts);
    const QStringList candidates { Paths::userFontsFolder(), Paths::legacyUserFontsFolder(), Paths::localFontsFolder(),
        LibraryMover::managedLibraryURL(), googleFonts };
    QStringList existing;
    for (const QString& folder : candidates) {
        // A candidate that does not exist now, or is not a folder, is dropped.
        if (QFileInfo(folder).isDir())
            existing.append(folder);
    }
    return existing;
}

std::optional<FileEntry> read(const QString& path)
{
    const QList<FontDescriptor> faces = FontSystem::descriptorsOfFile(path);
    FileEntry entry;
    for (const FontDescriptor& face : faces) {
        if (!face.postScriptName.isEmpty())
            entry.postScriptNames.append(face.postScriptName);
    }
    // No face, or no face with a PostScript name: scan then lists the path as broken.
    if (entry.postScriptNames.isEmpty())
        return std::nullopt;

    // Safe because a name was found, so faces has at least one element.
    const FontDescriptor& first = faces.first();
    entry.path = path;
    // The size of what the path reads: a link's own size would say nothing about the font behind it.
    struct stat status { };
    // When stat fails the size stays 0, which keeps the file out of the hashing stage.
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        entry.size = qint64(status.st_size);
    entry.family = first.family.value_or(QFileInfo(path).fileName());
    entry.style = first.style.value_or(QString());
    // The version stays unset when the first face's location cannot be opened.
    if (const std::optional<FontFace> face = FontFace::open(first.location))
        entry.version = face->name(FontNames::version);
    return entry;
}

QStringList listFontFiles(const QStringList& folders)
{
    // One listing for all folders, so a file or folder reachable from two search folders counts
    // only under the first.
    ScanListing listing;
    for (const QString& folder : folders)
        listing.walk(folder);
    return listing.files;
}

QList<std::optional<QString>> hashFiles(const QStringList& paths, const std::function<void(int ordinal)>& beforeHash)
{
    // Pre-sized so each worker writes only its own slot, without a lock, and results keep the
    // input order.
    QList<std::optional<QString>> digests(paths.size());
    forEachInOrder(
        paths.size(),
        [&](qsizetype index) {
            if (beforeHash)
                beforeHash(int(index) + 1);
        },
        [&](qsizetype index) { digests[index] = MigrationManifest::hash(paths.at(index)); });
    return digests;
}

Report scan(const ProgressCallback& onProgress)
{
    return scan(searchPaths(), onProgress);
}

Report scan(const QStringList& folders, const ProgressCallback& onProgress)
{
    const auto send = [&onProgress](const QString& text) {
        if (onProgress)
            onProgress(text);
    };
    Report report;

    send(QCoreApplication::translate("DuplicateScanner", "Inventaire des fichiers…"));
    const QStringList files = listFontFiles(folders);
    const QString fileCount = QString::number(files.size());
    // One slot per file, each written by exactly one worker and read only after forEachInOrder has
    // returned.
    std::vector<std::optional<FileEntry>> readings(size_t(files.size()));
    forEachInOrder(
        files.size(),
        [&](qsizetype index) {
            // index counts the files handed out before, so the first text reads "Lecture 0 / N".
            if (index % kReadingStep == 0)
                send(QCoreApplication::translate("DuplicateScanner", "Lecture %1 / %2")
                         .arg(QString::number(index), fileCount));
        },
        [&](qsizetype index) { readings[size_t(index)] = read(files.at(index)); });

    QList<FileEntry> entries;
    // Listing order is kept: broken paths come in listing order, and entry indices below refer to
    // this filtered list.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (readings[size_t(i)])
            entries.append(std::move(*readings[size_t(i)]));
        else
            report.broken.append(files.at(i));
    }
    report.scannedFiles = int(files.size());
    send(QCoreApplication::translate("DuplicateScanner", "Recherche des conflits de nom…"));

    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (const QString& name : entries.at(i).postScriptNames)
            byName[Text::nfc(name)].append(i);
    }
    for (const QString& name : sortedKeys(byName)) {
        QList<FileEntry> named = dedupe(entriesAt(entries, byName.value(name)));
        // At least two distinct paths; one collection file repeating a name is no conflict.
        if (named.size() >= 2)
            report.groups.append(makeGroup(Group::Kind::psNameConflict, name, std::move(named)));
    }
    send(QCoreApplication::translate("DuplicateScanner", "Comparaison des fichiers…"));

    // QMap iterates by ascending size, so candidates come ordered by size, then by listing within
    // a size: sizes 10, 20, 10 give {10: [0, 2], 20: [1]} and candidates [0, 2].
    QMap<qint64, QList<qsizetype>> bySize;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Size 0 means unknown and is never compared.
        if (entries.at(i).size > 0)
            bySize[entries.at(i).size].append(i);
    }
    QList<qsizetype> candidates;
    for (const QList<qsizetype>& sameSize : std::as_const(bySize)) {
        // A size met once cannot have a byte-identical twin, so such a file is never hashed.
        if (sameSize.size() >= 2)
            candidates.append(sameSize);
    }
    QStringList candidatePaths;
    for (qsizetype index : candidates)
        candidatePaths.append(entries.at(index).path);
    const QString hashCount = QString::number(candidates.size());
    const QList<std::optional<QString>> digests = hashFiles(candidatePaths, [&](int ordinal) {
        if (ordinal % kHashingStep == 0)
            send(QCoreApplication::translate("DuplicateScanner", "Empreintes %1 / %2")
                     .arg(QString::number(ordinal), hashCount));
    });
    QHash<QString, QList<qsizetype>> byDigest;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // A file that could not be read for hashing stays out of every identical group.
        if (digests.at(i))
            byDigest[*digests.at(i)].append(candidates.at(i));
    }
    for (const QString& digest : sortedKeys(byDigest)) {
        const QList<qsizetype>& same = byDigest[digest];
        if (same.size() >= 2)
            report.groups.append(makeGroup(Group::Kind::identical, digest.left(kKeyDigits), entriesAt(entries, same)));
    }

    QHash<QString, QList<qsizetype>> byFace;
    for (qsizetype i = 0; i < entries.size(); ++i)
        byFace[Text::nfc(entries.at(i).family + QLatin1Char(' ') + entries.at(i).style)].append(i);
    // The path sets of the groups made so far, sorted so entry order does not matter.
    QSet<QStringList> groupedPaths;
    for (const Group& group : std::as_const(report.groups))
        groupedPaths.insert(sortedPaths(group.entries));
    for (const QString& faceKey : sortedKeys(byFace)) {
        const QList<qsizetype>& face = byFace[faceKey];
        if (face.size() < 2)
            continue;
        QList<FileEntry> versions = entriesAt(entries, face);
        QSet<QString> texts;
        for (const FileEntry& entry : versions) {
            if (entry.version)
                texts.insert(Text::nfc(*entry.version));
        }
        const QStringList paths = sortedPaths(versions);
        // Skipped when the same files already form a group: A at "1.0" and B at "2.0" sharing one
        // PostScript name and one family and style are already a conflict group, so no drift group
        // repeats them.
        if (texts.size() < 2 || groupedPaths.contains(paths))
            continue;
        groupedPaths.insert(paths);
        report.groups.append(makeGroup(Group::Kind::versionDrift, faceKey, std::move(versions)));
    }

    send(QCoreApplication::translate("DuplicateScanner", "Terminé"));
    return report;
}

} // namespace DuplicateScanner
