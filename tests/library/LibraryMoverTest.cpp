#include "library/LibraryMover.h"
#include "platform/Paths.h"

#include "FaultyFileOps.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <thread>

using LibraryMover::Locations;
using LibraryMover::MigrationError;
using LibraryMover::Progress;
using Phase = LibraryMover::Progress::Phase;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Independent of the program's own hashing.
QString sha(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString shaOfFile(const QString& path)
{
    return QFileInfo(path).isFile() ? sha(readFile(path)) : QString();
}

QByteArray contentFor(const QString& name, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    const uint seed = qHash(name);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed) % 251);
    return bytes;
}

QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

QString trashFolder()
{
    return Paths::dataHome() + QStringLiteral("/Trash/files");
}

// One world for a migration: the fonts folder, the managed library and the manifest, all in the sandbox.
struct World {
    QString root;
    QString fonts;
    QString library;
    QString manifest;

    explicit World(const QString& base)
        : root(base)
        , fonts(base + QStringLiteral("/fonts"))
        , library(base + QStringLiteral("/Glyphora/Library"))
        , manifest(base + QStringLiteral("/migration-manifest.json"))
    {
        QDir().mkpath(fonts);
        QDir().mkpath(library);
    }
    Locations locations() const { return { fonts, library, manifest }; }
    QString font(const QString& name) const { return fonts + QLatin1Char('/') + name; }
    QString managed(const QString& name) const { return library + QLatin1Char('/') + name; }
    // Writes font files of distinct content; returns name → SHA-256.
    QHash<QString, QString> addFonts(const QStringList& fileNames, qsizetype size = 3000) const
    {
        QHash<QString, QString> hashes;
        for (const QString& name : fileNames) {
            const QByteArray bytes = contentFor(name, size);
            writeFile(font(name), bytes);
            hashes.insert(font(name), sha(bytes));
        }
        return hashes;
    }
};

struct Recorder {
    QList<Progress> reports;
    LibraryMover::ProgressCallback callback()
    {
        return [this](const Progress& progress) { reports.append(progress); };
    }
};

// Answers a fixed free space.
class FixedSpaceOps final : public FileOps {
public:
    explicit FixedSpaceOps(qint64 space)
        : m_space(space)
    {
    }
    qint64 freeSpace(const QString&) override { return m_space; }

private:
    qint64 m_space;
};

// Refuses to move one file away (as a locked file would be).
class LockedFileOps final : public FileOps {
public:
    QString locked;
    Rename renameNoReplace(const QString& from, const QString& to) override
    {
        if (from == locked)
            return { Rename::Kind::failed, QStringLiteral("verrouillé") };
        return FileOps::renameNoReplace(from, to);
    }
};

// Copies with one byte changed, as a failing disk would; optionally as if every folder were its own
// file system.
class CorruptingOps final : public FileOps {
public:
    bool crossDevice = false;
    Rename renameNoReplace(const QString& from, const QString& to) override
    {
        if (crossDevice && QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
            return { Rename::Kind::needsCopy, {} };
        return FileOps::renameNoReplace(from, to);
    }
    Outcome copy(const QString& from, const QString& to) override
    {
        const Outcome copied = FileOps::copy(from, to);
        QFile file(to);
        if (copied && file.open(QIODevice::ReadWrite)) {
            const char first = file.read(1).at(0);
            file.seek(0);
            file.write(QByteArray(1, char(first ^ 0x5a)));
        }
        return copied;
    }
};

MigrationManifest::Entry entry(
    const QString& original, const QString& managed, const QString& hash = QString(64, QLatin1Char('0')))
{
    return { original, managed, hash, 3, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()) };
}

void saveManifest(const World& world, QList<MigrationManifest::Entry> entries,
    std::optional<QString> backupPath = QStringLiteral("/backups/backup-2026-01-02-030405"))
{
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.createdAt = QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3), QTimeZone::utc());
    manifest.backupPath = backupPath;
    manifest.entries = std::move(entries);
    ASSERT_FALSE(manifest.save(world.manifest));
}

} // namespace

TEST(LibraryMover, planTakesTopLevelFontFilesOnly)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("Font.OTF"), QStringLiteral("font.Woff2"), QStringLiteral(".hidden.otf"),
        QStringLiteral("readme.txt"), QStringLiteral("otf") });
    writeFile(world.fonts + QStringLiteral("/sub/inner.otf"), "x");
    QDir().mkpath(world.fonts + QStringLiteral("/Fonts.ttf"));
    writeFile(sandbox.path(QStringLiteral("elsewhere.ttf")), "y");
    QFile::link(sandbox.path(QStringLiteral("elsewhere.ttf")), world.font(QStringLiteral("link.ttf")));

    const LibraryMover::Plan plan = LibraryMover::plan(world.locations());
    QStringList planned = names(plan.files);
    planned.sort();
    EXPECT_EQ(planned, (QStringList { QStringLiteral("Font.OTF"), QStringLiteral("font.Woff2") }));
    EXPECT_EQ(plan.totalSize, 6000);
    EXPECT_GT(plan.freeSpace, 0);

    // Nothing to list: no files, no size, no free space, and the destination is not looked at.
    const LibraryMover::Plan none = LibraryMover::plan({ sandbox.path(QStringLiteral("absent")), world.library, {} });
    EXPECT_EQ(none, LibraryMover::Plan {});
}

TEST(LibraryMover, planSortsNamesLikeTheFileManager)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("Font 10.otf"), QStringLiteral("font 2.otf"), QStringLiteral("Font 1.otf") });
    EXPECT_EQ(names(LibraryMover::plan(world.locations()).files),
        (QStringList { QStringLiteral("Font 1.otf"), QStringLiteral("font 2.otf"), QStringLiteral("Font 10.otf") }));
}

TEST(LibraryMover, migrationNeedsStrictlyLessThanTheFreeSpace)
{
    struct Case {
        bool backup;
        qint64 freeSpace;
        bool goesAhead;
    };
    const Case cases[] = {
        { false, 100, false },
        { false, 101, true },
        { true, 200, false },
        { true, 201, true },
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        const World world(sandbox.path(QStringLiteral("w")));
        world.addFonts({ QStringLiteral("A.otf") }, 100);
        FixedSpaceOps ops(c.freeSpace);
        const LibraryMover::MigrationResult result = LibraryMover::migrate(c.backup, world.locations(), {}, ops);
        SCOPED_TRACE(testing::Message() << "backup " << c.backup << ", free " << c.freeSpace);
        if (c.goesAhead) {
            EXPECT_TRUE(result.ok());
            EXPECT_TRUE(QFile::exists(world.managed(QStringLiteral("A.otf"))));
        } else {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(*result.error,
                MigrationError(MigrationError::Kind::notEnoughSpace, {}, c.backup ? 200 : 100, c.freeSpace));
            EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("A.otf"))));
            EXPECT_FALSE(QFile::exists(world.manifest));
        }
    }
}

TEST(LibraryMover, migrationReportsProgressPerFileAndPhase)
{
    for (const bool backup : { true, false }) {
        Sandbox sandbox;
        const World world(sandbox.path(QStringLiteral("w")));
        world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf") });
        Recorder recorder;
        ASSERT_TRUE(LibraryMover::migrate(backup, world.locations(), recorder.callback()).ok());
        QList<Progress> expected;
        const QStringList files { QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf") };
        for (const Phase phase : { Phase::backup, Phase::moving }) {
            if (phase == Phase::backup && !backup)
                continue;
            for (int i = 0; i < 3; ++i)
                expected.append({ i, 3, files.at(i), phase });
        }
        expected.append({ 3, 3, QString(), Phase::done });
        EXPECT_EQ(recorder.reports, expected) << "backup " << backup;
    }
}

TEST(LibraryMover, migrationRecordsEachFileAndKeepsVerifiedBackupCopies)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.ttf") }, 1536 * 1024);
    writeFile(world.managed(QStringLiteral("A.otf")), "someone else's A");
    // An earlier migration's entry stays first, with the manifest's dates.
    const MigrationManifest::Entry earlier
        = entry(QStringLiteral("/old/Z.otf"), world.managed(QStringLiteral("Z.otf")));
    saveManifest(world, { earlier }, QStringLiteral("/old/backup"));

    const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {});
    ASSERT_TRUE(result.ok()) << result.error->description().toStdString();
    EXPECT_EQ(result.moved, 2);
    const MigrationManifest disk = MigrationManifest::load(world.manifest);
    EXPECT_EQ(disk.createdAt, QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3), QTimeZone::utc()));
    ASSERT_EQ(disk.entries.size(), 3);
    EXPECT_EQ(disk.entries.at(0), earlier);
    EXPECT_EQ(disk.entries.at(1).originalPath, world.font(QStringLiteral("A.otf")));
    EXPECT_EQ(disk.entries.at(1).managedPath, world.managed(QStringLiteral("A (2).otf")));
    EXPECT_EQ(disk.entries.at(1).sha256, hashes.value(world.font(QStringLiteral("A.otf"))));
    EXPECT_EQ(disk.entries.at(1).size, 1536 * 1024);
    EXPECT_EQ(disk.entries.at(2).managedPath, world.managed(QStringLiteral("B.ttf")));
    EXPECT_EQ(shaOfFile(world.managed(QStringLiteral("A (2).otf"))), hashes.value(world.font(QStringLiteral("A.otf"))));
    EXPECT_FALSE(QFile::exists(world.font(QStringLiteral("A.otf"))));

    ASSERT_TRUE(disk.backupPath);
    EXPECT_TRUE(disk.backupPath->startsWith(world.root + QStringLiteral("/Glyphora/backup-")));
    EXPECT_EQ(
        shaOfFile(*disk.backupPath + QStringLiteral("/A.otf")), hashes.value(world.font(QStringLiteral("A.otf"))));
    EXPECT_EQ(
        shaOfFile(*disk.backupPath + QStringLiteral("/B.ttf")), hashes.value(world.font(QStringLiteral("B.ttf"))));

    // A later migration without a backup keeps the backup path, and a new file's name avoids recorded ones.
    world.addFonts({ QStringLiteral("Z.otf") });
    ASSERT_TRUE(LibraryMover::migrate(false, world.locations(), {}).ok());
    const MigrationManifest later = MigrationManifest::load(world.manifest);
    EXPECT_EQ(later.backupPath, disk.backupPath);
    EXPECT_EQ(later.entries.last().managedPath, world.managed(QStringLiteral("Z (2).otf")));
}

TEST(LibraryMover, nothingToMoveWritesNothing)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral(".hidden.otf"), QStringLiteral("notes.txt") });
    FaultyFileOps ops;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {}, ops);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, MigrationError::Kind::nothingToMove);
    EXPECT_EQ(result.error->description(), QStringLiteral("Aucune police à déplacer."));
    // The plan's listing, checks and free space, then nothing.
    for (const QString& line : ops.log) {
        EXPECT_TRUE(line.startsWith(QLatin1String("list ")) || line.startsWith(QLatin1String("lstat "))
            || line.startsWith(QLatin1String("freeSpace ")))
            << line.toStdString();
    }
    EXPECT_FALSE(QFile::exists(world.manifest));
}

TEST(LibraryMover, lockedFileStaysAndOthersMove)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    // An older entry for the same original path still records a file in the library.
    writeFile(world.managed(QStringLiteral("A.otf")), "an earlier A");
    const MigrationManifest::Entry earlier
        = entry(world.font(QStringLiteral("A.otf")), world.managed(QStringLiteral("A.otf")));
    saveManifest(world, { earlier });
    LockedFileOps ops;
    ops.locked = world.font(QStringLiteral("A.otf"));

    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 1);
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("A.otf"))));
    EXPECT_TRUE(QFile::exists(world.managed(QStringLiteral("B.otf"))));
    const MigrationManifest disk = MigrationManifest::load(world.manifest);
    ASSERT_EQ(disk.entries.size(), 2);
    EXPECT_EQ(disk.entries.at(0), earlier);
    EXPECT_EQ(disk.entries.at(1).originalPath, world.font(QStringLiteral("B.otf")));
    EXPECT_EQ(result.manifest.entries, disk.entries);
}

TEST(LibraryMover, backupCopiesAreVerified)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    saveManifest(world, {});
    const QByteArray before = readFile(world.manifest);
    CorruptingOps ops;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {}, ops);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, MigrationError::Kind::backupFailed);
    EXPECT_EQ(result.error->description(),
        QStringLiteral("La sauvegarde a échoué : la copie de A.otf diffère de l'original. Rien n'a été déplacé."));
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("A.otf"))));
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("B.otf"))));
    EXPECT_EQ(readFile(world.manifest), before);
}

TEST(LibraryMover, corruptCopyAcrossFileSystemsLeavesTheSource)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf") });
    CorruptingOps ops;
    ops.crossDevice = true;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 0);
    EXPECT_EQ(shaOfFile(world.font(QStringLiteral("A.otf"))), hashes.value(world.font(QStringLiteral("A.otf"))));
    EXPECT_TRUE(QDir(world.library).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(trashFolder()) && !QDir(trashFolder()).isEmpty());
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
}

TEST(LibraryMover, unreadableManifestIsKeptAside)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf") });
    writeFile(world.manifest, "{\"version\": 1, \"entries\": [ truncated");
    ASSERT_TRUE(LibraryMover::migrate(false, world.locations(), {}).ok());
    const QStringList aside = QDir(world.root).entryList({ QStringLiteral("migration-manifest.json.unreadable-*") });
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(world.root + QLatin1Char('/') + aside.first()), "{\"version\": 1, \"entries\": [ truncated");
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), 1);
}

TEST(LibraryMover, oneMigrationOrRestoreAtATime)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf") });
    std::optional<MigrationError> secondMigration;
    std::optional<MigrationError> secondRestore;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), [&](const Progress&) {
        if (secondMigration)
            return;
        std::thread other([&] {
            secondMigration = LibraryMover::migrate(false, world.locations(), {}).error;
            secondRestore = LibraryMover::restoreAll(world.locations(), {}).error;
        });
        other.join();
    });
    EXPECT_TRUE(result.ok());
    ASSERT_TRUE(secondMigration);
    EXPECT_EQ(secondMigration->kind, MigrationError::Kind::busy);
    ASSERT_TRUE(secondRestore);
    EXPECT_EQ(secondRestore->kind, MigrationError::Kind::busy);
    // Free again afterwards.
    EXPECT_TRUE(LibraryMover::restoreAll(world.locations(), {}).ok());
}

TEST(LibraryMover, restorePutsEveryFileBackAndEmptiesTheManifest)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf") });
    writeFile(world.managed(QStringLiteral("A.otf")), "in the way");
    ASSERT_TRUE(LibraryMover::migrate(true, world.locations(), {}).ok());
    const MigrationManifest migrated = MigrationManifest::load(world.manifest);
    QFile::remove(world.managed(QStringLiteral("A.otf")));
    // The numbered copy was changed since: restored all the same, and named by its managed name.
    writeFile(world.managed(QStringLiteral("A (2).otf")), "changed");

    Recorder recorder;
    FaultyFileOps ops;
    const LibraryMover::RestoreResult result = LibraryMover::restoreAll(world.locations(), recorder.callback(), ops);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.report, (LibraryMover::RestoreReport { 3, 0, 0, { QStringLiteral("A (2).otf") } }));
    EXPECT_EQ(recorder.reports,
        (QList<Progress> { { 0, 3, QStringLiteral("A (2).otf"), Phase::moving },
            { 1, 3, QStringLiteral("B.otf"), Phase::moving }, { 2, 3, QStringLiteral("C.otf"), Phase::moving } }));
    EXPECT_EQ(readFile(world.font(QStringLiteral("A.otf"))), "changed");
    EXPECT_EQ(shaOfFile(world.font(QStringLiteral("B.otf"))), hashes.value(world.font(QStringLiteral("B.otf"))));
    EXPECT_EQ(ops.log.filter(QRegularExpression(QStringLiteral("^write "))).size(), 3);

    const MigrationManifest after = MigrationManifest::load(world.manifest);
    EXPECT_TRUE(after.entries.isEmpty());
    EXPECT_EQ(after.createdAt, migrated.createdAt);
    EXPECT_EQ(after.backupPath, migrated.backupPath);
    EXPECT_TRUE(readFile(world.manifest).contains("\"entries\" : []"));

    // Nothing recorded: nothing reported, nothing written.
    Recorder none;
    const QDateTime written = QFileInfo(world.manifest).lastModified();
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), none.callback()).report, LibraryMover::RestoreReport {});
    EXPECT_TRUE(none.reports.isEmpty());
    EXPECT_EQ(QFileInfo(world.manifest).lastModified(), written);
}

TEST(LibraryMover, restoreCountsWhatItFinds)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    // Interrupted move: the entry was written, the file never left.
    writeFile(world.font(QStringLiteral("Interrupted.otf")), "i");
    // The original path is taken again; the managed file stays in the library.
    writeFile(world.font(QStringLiteral("Taken.otf")), "new");
    writeFile(world.managed(QStringLiteral("Taken.otf")), "old");
    // Neither file is anywhere.
    // Locked in the library for the first restore.
    writeFile(world.managed(QStringLiteral("Locked.otf")), "locked");
    const MigrationManifest::Entry locked
        = entry(world.font(QStringLiteral("Locked.otf")), world.managed(QStringLiteral("Locked.otf")), sha("locked"));
    saveManifest(world,
        { entry(world.font(QStringLiteral("Interrupted.otf")), world.managed(QStringLiteral("Interrupted.otf"))),
            entry(world.font(QStringLiteral("Taken.otf")), world.managed(QStringLiteral("Taken.otf")), sha("old")),
            entry(world.font(QStringLiteral("Gone.otf")), world.managed(QStringLiteral("Gone.otf"))), locked });

    LockedFileOps ops;
    ops.locked = world.managed(QStringLiteral("Locked.otf"));
    EXPECT_EQ(
        LibraryMover::restoreAll(world.locations(), {}, ops).report, (LibraryMover::RestoreReport { 0, 2, 2, {} }));
    EXPECT_EQ(readFile(world.managed(QStringLiteral("Taken.otf"))), "old");
    EXPECT_EQ(readFile(world.font(QStringLiteral("Taken.otf"))), "new");
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { locked });

    // Once the cause is gone, the file comes back and its entry goes.
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), {}).report, (LibraryMover::RestoreReport { 1, 0, 0, {} }));
    EXPECT_EQ(readFile(world.font(QStringLiteral("Locked.otf"))), "locked");
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
}

TEST(LibraryMover, restoreDropsOnlyTheEntriesItHandled)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    // Two moves of files once named A.otf; the first cannot go back yet.
    writeFile(world.managed(QStringLiteral("A.otf")), "first");
    writeFile(world.managed(QStringLiteral("A (2).otf")), "second");
    const MigrationManifest::Entry first
        = entry(world.font(QStringLiteral("A.otf")), world.managed(QStringLiteral("A.otf")), sha("first"));
    saveManifest(world,
        { first,
            entry(world.font(QStringLiteral("A.otf")), world.managed(QStringLiteral("A (2).otf")), sha("second")) });
    LockedFileOps ops;
    ops.locked = world.managed(QStringLiteral("A.otf"));
    EXPECT_EQ(
        LibraryMover::restoreAll(world.locations(), {}, ops).report, (LibraryMover::RestoreReport { 1, 0, 1, {} }));
    EXPECT_EQ(readFile(world.font(QStringLiteral("A.otf"))), "second");
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { first });
}

TEST(LibraryMover, restoreTrustsNoManifestPath)
{
    Sandbox sandbox;
    const World world(sandbox.path(QStringLiteral("w")));
    writeFile(world.managed(QStringLiteral("A.otf")), "a");
    writeFile(world.library + QStringLiteral("/sub/B.otf"), "b");
    writeFile(world.root + QStringLiteral("/outside.otf"), "o");
    const QString good = world.font(QStringLiteral("A.otf"));
    const QString managed = world.managed(QStringLiteral("A.otf"));
    const QList<MigrationManifest::Entry> unsafe {
        entry(good, world.root + QStringLiteral("/outside.otf")),
        entry(good, world.library + QStringLiteral("/sub/B.otf")),
        entry(good, world.library + QStringLiteral("/../outside.otf")),
        entry(good, QStringLiteral("Glyphora/Library/A.otf")),
        entry(QStringLiteral("fonts/A.otf"), managed),
        entry(world.fonts + QStringLiteral("/../A.otf"), managed),
        entry(world.fonts + QStringLiteral("/./A.otf"), managed),
        entry(world.fonts + QStringLiteral("/A\n.otf"), managed),
        entry(world.root + QStringLiteral("/.bashrc"), managed),
        entry(world.root + QStringLiteral("/autostart.desktop"), managed),
        entry(QString(), managed),
    };
    for (const MigrationManifest::Entry& bad : unsafe) {
        SCOPED_TRACE(bad.originalPath.toStdString() + " <- " + bad.managedPath.toStdString());
        saveManifest(world, { bad });
        EXPECT_EQ(
            LibraryMover::restoreAll(world.locations(), {}).report, (LibraryMover::RestoreReport { 0, 0, 1, {} }));
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { bad });
        EXPECT_TRUE(QFile::exists(managed));
        EXPECT_TRUE(QFile::exists(world.root + QStringLiteral("/outside.otf")));
        EXPECT_TRUE(QFile::exists(world.library + QStringLiteral("/sub/B.otf")));
        EXPECT_FALSE(QFile::exists(good));
    }
}

// The fault sweep: every file-system call of a migration (or a restore) fails in turn, and the process
// stops dead after each call in turn. Whatever happened, every original font is still somewhere the user
// or a restore finds it, byte for byte, and a clean restore then brings every one back.
namespace {

struct SweepCase {
    bool crossDevice;
    bool stopDead;
    bool sweepRestore;
};

std::string sweepName(const testing::TestParamInfo<SweepCase>& info)
{
    return std::string(info.param.sweepRestore ? "restore" : "migration")
        + (info.param.crossDevice ? "AcrossFileSystems" : "OnOneFileSystem")
        + (info.param.stopDead ? "StoppingDead" : "Failing");
}

class LibraryMoverFaultSweep : public testing::TestWithParam<SweepCase> { };

const QStringList kSweepFonts { QStringLiteral("Alpha.otf"), QStringLiteral("Beta.ttf"), QStringLiteral("Gamma.woff2"),
    QStringLiteral("Delta.ttc") };

QHash<QString, QString> addSweepFonts(const World& world)
{
    QHash<QString, QString> hashes;
    for (int i = 0; i < kSweepFonts.size(); ++i)
        hashes.insert(world.addFonts({ kSweepFonts.at(i) }, i == 1 ? 1536 * 1024 + 7 : 2000 + i));
    return hashes;
}

QSet<QString> trashedHashes()
{
    QSet<QString> hashes;
    QDirIterator it(trashFolder(), QDir::Files | QDir::Hidden);
    while (it.hasNext())
        hashes.insert(shaOfFile(it.next()));
    return hashes;
}

// Every original is at its path, at the managed path the manifest on disk records for it, or in the Trash.
void expectNothingLost(const World& world, const QHash<QString, QString>& originals)
{
    const MigrationManifest disk = MigrationManifest::load(world.manifest);
    const QSet<QString> trash = trashedHashes();
    for (auto it = originals.begin(); it != originals.end(); ++it) {
        bool found = shaOfFile(it.key()) == it.value() || trash.contains(it.value());
        for (const MigrationManifest::Entry& recorded : disk.entries) {
            if (recorded.originalPath == it.key() && shaOfFile(recorded.managedPath) == it.value())
                found = true;
        }
        EXPECT_TRUE(found) << it.key().toStdString() << " is lost";
    }
}

void expectAllBack(const QHash<QString, QString>& originals)
{
    for (auto it = originals.begin(); it != originals.end(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value()) << it.key().toStdString() << " did not come back";
}

} // namespace

TEST_P(LibraryMoverFaultSweep, noFontIsEverLost)
{
    const SweepCase sweep = GetParam();
    Sandbox sandbox;
    const auto operation = [&sweep](const World& world, FaultyFileOps& ops) {
        if (sweep.sweepRestore)
            LibraryMover::restoreAll(world.locations(), {}, ops);
        else
            LibraryMover::migrate(true, world.locations(), {}, ops);
    };
    const auto prepare = [&](const World& world) {
        QDir(trashFolder()).removeRecursively();
        const QHash<QString, QString> originals = addSweepFonts(world);
        if (sweep.sweepRestore) {
            FaultyFileOps clean;
            clean.crossDevice = sweep.crossDevice;
            EXPECT_TRUE(LibraryMover::migrate(true, world.locations(), {}, clean).ok());
        }
        return originals;
    };

    // A clean run counts the calls to sweep over, and moves everything.
    int callCount = 0;
    {
        const World world(sandbox.path(QStringLiteral("clean")));
        const QHash<QString, QString> originals = prepare(world);
        FaultyFileOps ops;
        ops.crossDevice = sweep.crossDevice;
        operation(world, ops);
        callCount = ops.calls;
        if (sweep.sweepRestore) {
            expectAllBack(originals);
        } else {
            EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), kSweepFonts.size());
            for (const QString& name : kSweepFonts)
                EXPECT_FALSE(QFile::exists(world.font(name)));
            // Across file systems each source went to the Trash after its verified copy took its place.
            EXPECT_EQ(trashedHashes().size(), sweep.crossDevice ? kSweepFonts.size() : 0);
        }
    }
    ASSERT_GT(callCount, 20);

    for (int n = 1; n <= callCount; ++n) {
        SCOPED_TRACE(testing::Message() << (sweep.stopDead ? "stopped after call " : "failed call ") << n);
        const World world(sandbox.path(QStringLiteral("run-%1").arg(n)));
        const QHash<QString, QString> originals = prepare(world);
        FaultyFileOps ops;
        ops.crossDevice = sweep.crossDevice;
        (sweep.stopDead ? ops.stopAfter : ops.failAt) = n;
        try {
            operation(world, ops);
        } catch (const FaultyFileOps::Stopped&) {
        }
        expectNothingLost(world, originals);

        FaultyFileOps clean;
        clean.crossDevice = sweep.crossDevice;
        EXPECT_TRUE(LibraryMover::restoreAll(world.locations(), {}, clean).ok());
        expectAllBack(originals);
        if (HasFailure()) {
            ADD_FAILURE() << "calls: " << ops.log.join(QLatin1Char('\n')).toStdString();
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LibraryMover, LibraryMoverFaultSweep,
    testing::Values(SweepCase { false, false, false }, SweepCase { false, true, false },
        SweepCase { true, false, false }, SweepCase { true, true, false }, SweepCase { false, false, true },
        SweepCase { false, true, true }, SweepCase { true, false, true }, SweepCase { true, true, true }),
    sweepName);
