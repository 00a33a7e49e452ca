#include "library/LibraryMover.h"
#include "platform/Paths.h"
#include "platform/SystemError.h"

#include "Bounded.h"
#include "FaultyFileOps.h"
#include "FileContents.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

using LibraryMover::Locations;
using LibraryMover::MigrationError;
using LibraryMover::NotMoved;
using LibraryMover::Progress;
using Phase = LibraryMover::Progress::Phase;

namespace {

// A fixture that could not be written whole (a full disk) fails here, not later as a font the mover lost.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString() << ": " << file.errorString().toStdString();
    ASSERT_TRUE(file.flush()) << path.toStdString() << ": " << file.errorString().toStdString();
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

QSet<QString> trashedHashes()
{
    QSet<QString> hashes;
    QDirIterator it(trashFolder(), QDir::Files | QDir::Hidden);
    while (it.hasNext())
        hashes.insert(shaOfFile(it.next()));
    return hashes;
}

// One world for a migration: the fonts folder, the managed library and the manifest, all in the sandbox.
struct MoverWorld {
    QString root;
    QString fonts;
    QString library;
    QString manifest;

    explicit MoverWorld(const QString& base)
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

void saveManifest(const MoverWorld& world, QList<MigrationManifest::Entry> entries,
    std::optional<QString> backupPath = QStringLiteral("/backups/backup-2026-01-02-030405"))
{
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.createdAt = QDateTime(QDate(2026, 1, 1), QTime(1, 2, 3), QTimeZone::utc());
    manifest.backupPath = backupPath;
    manifest.entries = std::move(entries);
    ASSERT_FALSE(manifest.save(world.manifest));
}

} // namespace

// fontconfig reads the fonts folder at any depth: so does the plan, except hidden items, links and the
// activation link folder.
TEST(LibraryMover, planTakesFontFilesAtAnyDepth)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("Font.OTF"), QStringLiteral("font.Woff2"), QStringLiteral(".hidden.otf"),
        QStringLiteral("readme.txt"), QStringLiteral("otf"), QStringLiteral("Foundry/Family/Deep.ttf"),
        QStringLiteral("Fonts.ttf/Inner.otf"), QStringLiteral(".cache/Hidden.otf"),
        QStringLiteral("Glyphora/ab/Linked.otf") });
    writeFile(sandbox.path(QStringLiteral("elsewhere.ttf")), "y");
    QFile::link(sandbox.path(QStringLiteral("elsewhere.ttf")), world.font(QStringLiteral("link.ttf")));
    QDir().mkpath(sandbox.path(QStringLiteral("outside")));
    writeFile(sandbox.path(QStringLiteral("outside/Out.otf")), "z");
    QFile::link(sandbox.path(QStringLiteral("outside")), world.font(QStringLiteral("LinkedFolder")));

    const LibraryMover::Plan plan = LibraryMover::plan(world.locations());
    QStringList planned = plan.files;
    planned.sort();
    EXPECT_EQ(planned,
        (QStringList { world.font(QStringLiteral("Font.OTF")), world.font(QStringLiteral("Fonts.ttf/Inner.otf")),
            world.font(QStringLiteral("Foundry/Family/Deep.ttf")), world.font(QStringLiteral("font.Woff2")) }));
    EXPECT_EQ(plan.totalSize, 12000);
    EXPECT_GT(plan.freeSpace, 0);
    // Each file by its path under the fonts folder, which tells apart files of one name.
    QStringList shown;
    for (const QString& file : plan.files)
        shown.append(plan.nameOf(file));
    shown.sort();
    EXPECT_EQ(shown,
        (QStringList { QStringLiteral("Font.OTF"), QStringLiteral("Fonts.ttf/Inner.otf"),
            QStringLiteral("Foundry/Family/Deep.ttf"), QStringLiteral("font.Woff2") }));
    EXPECT_EQ(LibraryMover::pathUnder(world.fonts + QLatin1Char('/'), world.font(QStringLiteral("Sous/A.otf"))),
        QStringLiteral("Sous/A.otf"));
    EXPECT_EQ(LibraryMover::pathUnder(world.fonts, sandbox.path(QStringLiteral("elsewhere.ttf"))),
        sandbox.path(QStringLiteral("elsewhere.ttf")));

    // Nothing to list: no files, no size, no free space, and the destination is not looked at.
    const LibraryMover::Plan none = LibraryMover::plan({ sandbox.path(QStringLiteral("absent")), world.library, {} });
    EXPECT_EQ(none, LibraryMover::Plan {});
}

// Files of sub-folders move into the managed library under its naming rule, and come back where they were,
// their folders made again.
TEST(LibraryMover, subFolderFontsMoveAndComeBackToTheirFolders)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts(
        { QStringLiteral("A.otf"), QStringLiteral("Foundry/Family/A.otf"), QStringLiteral("Foundry/Other/B.ttf") });
    const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 3);
    EXPECT_TRUE(result.notMoved.isEmpty());
    QStringList managed;
    for (const MigrationManifest::Entry& recorded : result.manifest.entries)
        managed.append(QFileInfo(recorded.managedPath).fileName());
    managed.sort();
    EXPECT_EQ(managed, (QStringList { QStringLiteral("A (2).otf"), QStringLiteral("A.otf"), QStringLiteral("B.ttf") }));
    // Both files named A.otf have their own backup copy.
    EXPECT_EQ(QDir(*result.manifest.backupPath).entryList(QDir::Files).size(), 3);

    QDir(world.fonts + QStringLiteral("/Foundry")).removeRecursively();
    const LibraryMover::RestoreResult restored = LibraryMover::restoreAll(world.locations(), {});
    EXPECT_EQ(restored.report.restored, 3);
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value()) << it.key().toStdString();
}

TEST(LibraryMover, planSortsNamesLikeTheFileManager)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    EXPECT_EQ(result.notMoved, (QList<NotMoved> { { QStringLiteral("A.otf"), QStringLiteral("verrouillé") } }));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    saveManifest(world, {});
    const QByteArray before = readFile(world.manifest);
    CorruptingOps ops;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {}, ops);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind, MigrationError::Kind::backupFailed);
    EXPECT_EQ(result.error->description(),
        QStringLiteral("La sauvegarde a échoué : la copie de « A.otf » diffère de l'original. Rien n'a été déplacé."));
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("A.otf"))));
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("B.otf"))));
    EXPECT_EQ(readFile(world.manifest), before);
}

TEST(LibraryMover, corruptCopyAcrossFileSystemsLeavesTheSource)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf") });
    CorruptingOps ops;
    ops.crossDevice = true;
    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 0);
    EXPECT_EQ(result.notMoved,
        (QList<NotMoved> {
            { QStringLiteral("A.otf"), QStringLiteral("la copie de « A.otf » diffère de l'original") } }));
    EXPECT_EQ(shaOfFile(world.font(QStringLiteral("A.otf"))), hashes.value(world.font(QStringLiteral("A.otf"))));
    EXPECT_TRUE(QDir(world.library).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(trashFolder()) && !QDir(trashFolder()).isEmpty());
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
}

TEST(LibraryMover, unreadableManifestIsKeptAside)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    EXPECT_EQ(result.report.restored, 3);
    EXPECT_EQ(result.report.checksumMismatch, QStringList { QStringLiteral("A (2).otf") });
    EXPECT_EQ(result.report.notReturned + result.report.alreadyInPlace + result.report.missing, 0);
    EXPECT_EQ(recorder.reports,
        (QList<Progress> { { 0, 3, QStringLiteral("A (2).otf"), Phase::moving },
            { 1, 3, QStringLiteral("B.otf"), Phase::moving }, { 2, 3, QStringLiteral("C.otf"), Phase::moving } }));
    EXPECT_EQ(readFile(world.font(QStringLiteral("A.otf"))), "changed");
    EXPECT_EQ(shaOfFile(world.font(QStringLiteral("B.otf"))), hashes.value(world.font(QStringLiteral("B.otf"))));
    // One short line per entry, not the whole file each time; the file itself once, when settled.
    EXPECT_EQ(ops.log.filter(QRegularExpression(QStringLiteral("^write "))).size(), 0);
    EXPECT_EQ(ops.log.filter(QRegularExpression(QStringLiteral("^append "))).size(), 3);
    EXPECT_TRUE(LibraryMover::settle(world.locations(), ops));
    EXPECT_EQ(ops.log.filter(QRegularExpression(QStringLiteral("^write "))).size(), 1);
    EXPECT_FALSE(QFile::exists(MigrationManifest::journalPath(world.manifest)));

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
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    // Interrupted move: the entry was written, the file never left.
    writeFile(world.font(QStringLiteral("Interrupted.otf")), "i");
    // Neither file is anywhere.
    // Locked in the library for the first restore.
    writeFile(world.managed(QStringLiteral("Locked.otf")), "locked");
    const MigrationManifest::Entry locked
        = entry(world.font(QStringLiteral("Locked.otf")), world.managed(QStringLiteral("Locked.otf")), sha("locked"));
    saveManifest(world,
        { entry(world.font(QStringLiteral("Interrupted.otf")), world.managed(QStringLiteral("Interrupted.otf")),
              sha("i")),
            entry(world.font(QStringLiteral("Gone.otf")), world.managed(QStringLiteral("Gone.otf"))), locked });

    LockedFileOps ops;
    ops.locked = world.managed(QStringLiteral("Locked.otf"));
    LibraryMover::RestoreReport expected;
    expected.alreadyInPlace = 1;
    expected.missing = 1;
    expected.notReturned = 1;
    expected.firstReason = QStringLiteral("verrouillé");
    const LibraryMover::RestoreResult first = LibraryMover::restoreAll(world.locations(), {}, ops);
    EXPECT_EQ(first.report, expected);
    // What stays in the library stays active; what is gone is not.
    EXPECT_EQ(first.toActivate, QStringList { locked.managedPath });
    EXPECT_EQ(first.toDeactivate,
        (QStringList { world.managed(QStringLiteral("Interrupted.otf")), world.managed(QStringLiteral("Gone.otf")) }));
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { locked });

    // Once the cause is gone, the file comes back and its entry goes.
    LibraryMover::RestoreReport second;
    second.restored = 1;
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), {}).report, second);
    EXPECT_EQ(readFile(world.font(QStringLiteral("Locked.otf"))), "locked");
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
}

// Another file at the original path is never taken for the font: the font stays in the library, recorded
// and active, and the report names the path. Only the same bytes count as already in place, and then the
// library's copy goes to the Trash.
TEST(LibraryMover, restoreKeepsAFontWhoseOriginalPathAnotherFileTook)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("Taken.otf"), QStringLiteral("Same.otf") });
    ASSERT_TRUE(LibraryMover::migrate(false, world.locations(), {}).ok());
    writeFile(world.font(QStringLiteral("Taken.otf")), "another font");
    QFile::copy(world.managed(QStringLiteral("Same.otf")), world.font(QStringLiteral("Same.otf")));

    const LibraryMover::RestoreResult result = LibraryMover::restoreAll(world.locations(), {});
    LibraryMover::RestoreReport expected;
    expected.alreadyInPlace = 1;
    expected.notReturned = 1;
    expected.firstReason
        = QStringLiteral("un autre fichier occupe « ") + world.font(QStringLiteral("Taken.otf")) + QStringLiteral(" »");
    EXPECT_EQ(result.report, expected);
    EXPECT_EQ(
        shaOfFile(world.managed(QStringLiteral("Taken.otf"))), hashes.value(world.font(QStringLiteral("Taken.otf"))));
    EXPECT_EQ(readFile(world.font(QStringLiteral("Taken.otf"))), "another font");
    EXPECT_EQ(result.toActivate, QStringList { world.managed(QStringLiteral("Taken.otf")) });
    EXPECT_EQ(result.toDeactivate, QStringList { world.managed(QStringLiteral("Same.otf")) });
    const MigrationManifest after = MigrationManifest::load(world.manifest);
    ASSERT_EQ(after.entries.size(), 1);
    EXPECT_EQ(after.entries.first().managedPath, world.managed(QStringLiteral("Taken.otf")));
    EXPECT_FALSE(QFile::exists(world.managed(QStringLiteral("Same.otf"))));
    EXPECT_TRUE(trashedHashes().contains(hashes.value(world.font(QStringLiteral("Same.otf")))));
}

// Across file systems, with no usable Trash for the library's copies: the verified copy at the original
// path is the font back in place; the library's copy stays, recorded, until a later restore can send it
// to the Trash. Nothing is deleted, nothing counted missing.
TEST(LibraryMover, restoreWithoutTrashKeepsTheVerifiedCopies)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    FaultyFileOps ops;
    ops.crossDevice = true;
    ASSERT_EQ(LibraryMover::migrate(false, world.locations(), {}, ops).moved, 2);
    QDir(trashFolder()).removeRecursively();

    ops.trashUnavailable = true;
    const LibraryMover::RestoreResult result = LibraryMover::restoreAll(world.locations(), {}, ops);
    EXPECT_EQ(result.report.restored, 2);
    EXPECT_EQ(result.report.missing, 0);
    EXPECT_EQ(result.report.copiesKept, 2);
    EXPECT_EQ(result.report.copiesKeptReason, QStringLiteral("la corbeille est inutilisable : corbeille inutilisable"));
    EXPECT_TRUE(result.toActivate.isEmpty());
    EXPECT_EQ(result.toDeactivate.size(), 2);
    for (auto it = hashes.begin(); it != hashes.end(); ++it) {
        EXPECT_EQ(shaOfFile(it.key()), it.value());
        EXPECT_EQ(shaOfFile(world.managed(QFileInfo(it.key()).fileName())), it.value());
    }
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), 2);

    ops.trashUnavailable = false;
    const LibraryMover::RestoreResult later = LibraryMover::restoreAll(world.locations(), {}, ops);
    EXPECT_EQ(later.report.alreadyInPlace, 2);
    EXPECT_EQ(later.report.copiesKept, 0);
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
    EXPECT_EQ(trashedHashes().size(), 2);
}

// With the managed library on another volume whose Trash takes no new record (no inode left), a restore
// used to try new names for ever for the first library copy. With a Trash folder another user planted on that
// volume (a link to a folder of theirs on another file system, a folder of theirs open to all), it put every
// library copy and its record there. Now each font comes back, its library copy stays where it is, still
// recorded, the report says why, the restore goes on to the next font, and nothing lands in the planted folder.
TEST(LibraryMover, restoreOverAVolumeWithoutAUsableTrashEndsAndKeepsTheCopies_itSpunForEverOrFilledAPlantedTrash)
{
    struct Case {
        const char* name;
        // Makes the volume's Trash unusable; answers the folder that must stay empty (none when empty) and why.
        std::function<std::pair<QString, QString>(
            SmallFileSystem& disk, const QString& trash, const QString& elsewhere)>
            spoil;
    };
    const Case cases[] = {
        { "no inode left for the records",
            [](SmallFileSystem& disk, const QString& trash, const QString&) {
                EXPECT_TRUE(QDir().mkpath(trash + QStringLiteral("/files")));
                EXPECT_TRUE(QDir().mkpath(trash + QStringLiteral("/info")));
                EXPECT_TRUE(disk.takeEveryInode());
                return std::pair { QString(), systemErrorText(ENOSPC) };
            } },
        { "the Trash a link to another user's folder on another file system",
            [](SmallFileSystem&, const QString& trash, const QString& elsewhere) {
                EXPECT_TRUE(QFile::link(elsewhere, trash));
                return std::pair { elsewhere, QStringLiteral("« %1 » est un lien symbolique").arg(trash) };
            } },
        { "the Trash another user's folder, open to all",
            [](SmallFileSystem&, const QString& trash, const QString&) {
                EXPECT_TRUE(QDir().mkpath(trash));
                EXPECT_EQ(::chown(QFile::encodeName(trash).constData(), 65534, 65534), 0);
                EXPECT_EQ(::chmod(QFile::encodeName(trash).constData(), 0777), 0);
                return std::pair { trash, QStringLiteral("« %1 » appartient à un autre utilisateur").arg(trash) };
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        MoverWorld world(sandbox.path(QStringLiteral("w")));
        SmallFileSystem disk(sandbox.path(QStringLiteral("volume")), 1024 * 1024, 64);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        world.library = disk.folder() + QStringLiteral("/Library");
        ASSERT_TRUE(QDir().mkpath(world.library));
        const auto hashes
            = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf") });
        ASSERT_EQ(LibraryMover::migrate(false, world.locations(), {}).moved, 3);
        ASSERT_TRUE(LibraryMover::settle(world.locations()));
        const QString trash = disk.folder() + QStringLiteral("/.Trash-") + QString::number(::getuid());
        const QString elsewhere = sandbox.path(QStringLiteral("ailleurs"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        const auto [planted, why] = c.spoil(disk, trash, elsewhere);

        LibraryMover::RestoreResult result;
        {
            Bounded bounded(std::chrono::seconds(120));
            result = LibraryMover::restoreAll(world.locations(), {});
        }
        LibraryMover::RestoreReport expected;
        expected.restored = 3;
        expected.copiesKept = 3;
        expected.copiesKeptReason = QStringLiteral("la corbeille est inutilisable : ") + why;
        EXPECT_EQ(result.report, expected);
        for (auto it = hashes.begin(); it != hashes.end(); ++it) {
            EXPECT_EQ(shaOfFile(it.key()), it.value());
            EXPECT_EQ(shaOfFile(world.managed(QFileInfo(it.key()).fileName())), it.value());
        }
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), 3);
        if (!planted.isEmpty()) {
            EXPECT_TRUE(QDir(planted).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        }
    }
}

// A take-over across volumes sends each font to the user's Trash once its copy is in the library. With a
// Trash that takes no new record it used to try new names for ever; now every font stays where it was,
// without a copy in the library, and each says why.
TEST(LibraryMover, takeOverWithATrashThatRefusesEndsAndLeavesEveryFont_itSpunForEver)
{
    Sandbox sandbox;
    MoverWorld world(sandbox.path(QStringLiteral("w")));
    SmallFileSystem disk(sandbox.path(QStringLiteral("volume")), 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    world.library = disk.folder() + QStringLiteral("/Library");
    ASSERT_TRUE(QDir().mkpath(world.library));
    const auto hashes = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf") });
    ASSERT_TRUE(QDir().mkpath(Paths::dataHome() + QStringLiteral("/Trash/files")));
    SmallFileSystem records(Paths::dataHome() + QStringLiteral("/Trash/info"), 64 * 1024, 8);
    ASSERT_TRUE(records.takeEveryInode());

    LibraryMover::MigrationResult result;
    {
        Bounded bounded(std::chrono::seconds(120));
        result = LibraryMover::migrate(false, world.locations(), {});
    }
    const QString why = QStringLiteral("la corbeille est inutilisable : ") + systemErrorText(ENOSPC);
    EXPECT_EQ(result.moved, 0);
    EXPECT_EQ(
        result.notMoved, (QList<NotMoved> { { QStringLiteral("A.otf"), why }, { QStringLiteral("B.otf"), why } }));
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value());
    EXPECT_TRUE(QDir(world.library).isEmpty());
}

// A restore whose Trash refused the library's copies (across file systems, or of fonts the user had put
// back) kept them, recorded, beside the fonts back in place. Taking those fonts over again copied each a
// second time as "A (2).otf", and both copies were activated. The copy already recorded is recognised: the
// font goes to the Trash and the copy's entry is this take-over's; while the Trash still refuses, the font
// stays and nothing is copied.
TEST(LibraryMover, aTakeOverRecognisesTheCopiesARefusedTrashKeptInTheLibrary_itCopiedThemAgain)
{
    // Across file systems, after a take-over of long ago; on one, with fonts the user put back, within the
    // second of the first take-over.
    for (const bool across : { true, false }) {
        SCOPED_TRACE(across ? "across file systems" : "fonts put back by the user on one file system");
        Sandbox sandbox;
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
        const QStringList fonts { QStringLiteral("A.otf"), QStringLiteral("B.otf") };
        const auto hashes = world.addFonts(fonts);
        FaultyFileOps ops;
        ops.crossDevice = across;
        ASSERT_EQ(LibraryMover::migrate(false, world.locations(), {}, ops).moved, 2);
        if (!across) {
            for (const QString& name : fonts)
                ASSERT_TRUE(QFile::copy(world.managed(name), world.font(name)));
        }
        ops.trashUnavailable = true;
        ASSERT_EQ(LibraryMover::restoreAll(world.locations(), {}, ops).report.copiesKept, 2);
        QList<MigrationManifest::Entry> kept = MigrationManifest::load(world.manifest).entries;
        ASSERT_EQ(kept.size(), 2);
        if (across) {
            for (MigrationManifest::Entry& recorded : kept)
                recorded.movedAt = recorded.movedAt.addDays(-30);
            saveManifest(world, kept);
        }

        const LibraryMover::MigrationResult refused = LibraryMover::migrate(false, world.locations(), {}, ops);
        EXPECT_EQ(refused.moved, 0);
        EXPECT_EQ(refused.notMoved.size(), 2);
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries, kept);

        ops.trashUnavailable = false;
        QDir(trashFolder()).removeRecursively();
        const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
        EXPECT_EQ(result.moved, 2);
        EXPECT_TRUE(result.notMoved.isEmpty());
        EXPECT_EQ(QDir(world.library).entryList(QDir::Files), fonts);
        EXPECT_EQ(names(result.toActivate()), fonts);
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries, result.manifest.entries);
        ASSERT_EQ(result.manifest.entries.size(), 2);
        if (across) {
            EXPECT_GT(result.manifest.entries.first().movedAt, kept.first().movedAt) << "recorded as this move's";
        }
        for (auto it = hashes.begin(); it != hashes.end(); ++it) {
            EXPECT_FALSE(QFile::exists(it.key()));
            EXPECT_EQ(shaOfFile(world.managed(QFileInfo(it.key()).fileName())), it.value());
            EXPECT_TRUE(trashedHashes().contains(it.value()));
        }
        const LibraryMover::RestoreResult back = LibraryMover::restoreAll(world.locations(), {}, ops);
        EXPECT_EQ(back.report.restored, 2);
        for (auto it = hashes.begin(); it != hashes.end(); ++it)
            EXPECT_EQ(shaOfFile(it.key()), it.value());
    }
}

// "Déplacer 18 fichiers de police ?" moved 20: two fonts had arrived since they were counted. Only the
// files the user agreed to move move; one of them gone since is told, one that arrived waits.
TEST(LibraryMover, aTakeOverMovesOnlyTheFilesItCounted_itMovedFontsThatArrivedSince)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("Sous/C.otf") });
    const QStringList counted = LibraryMover::plan(world.locations()).files;
    ASSERT_EQ(counted.size(), 3);
    world.addFonts({ QStringLiteral("Arrivée.otf") });
    ASSERT_TRUE(QFile::remove(world.font(QStringLiteral("B.otf"))));

    const LibraryMover::MigrationResult result
        = LibraryMover::migrate(false, world.locations(), {}, FileOps::real(), counted);
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(names(result.toActivate()), (QStringList { QStringLiteral("A.otf"), QStringLiteral("C.otf") }));
    EXPECT_EQ(result.notMoved,
        (QList<NotMoved> { { QStringLiteral("B.otf"), QStringLiteral("il a changé depuis l'analyse") } }));
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("Arrivée.otf"))));
    EXPECT_EQ(LibraryMover::plan(world.locations()).files, QStringList { world.font(QStringLiteral("Arrivée.otf")) });
}

// A font the user may not read (mode 000) was planned with the others and said nothing of; a take-over with
// a backup then stopped on it. It stays where it is, named with why before anything moves, with a backup
// as without; the backup copies the others, which move, and is the only one listed.
TEST(LibraryMover, aFontThatCannotBeReadStaysAndIsToldFirstAlsoWithABackup_theBackupStoppedOnIt)
{
    for (const bool backup : { false, true }) {
        SCOPED_TRACE(backup ? "with a backup" : "without a backup");
        Sandbox sandbox;
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
        const QHash<QString, QString> hashes = world.addFonts(
            { QStringLiteral("A.otf"), QStringLiteral("Illisible.ttf"), QStringLiteral("Sous/B.otf") });
        const QString unreadable = world.font(QStringLiteral("Illisible.ttf"));
        ASSERT_TRUE(QFile::setPermissions(unreadable, {}));
        // Root reads a mode 000 file: the file system answers here as it does to any other user.
        FaultyFileOps ops;
        ops.unreadable.insert(unreadable);
        const QList<NotMoved> leftOut { { QStringLiteral("Illisible.ttf"), QStringLiteral("impossible de le lire") } };

        const LibraryMover::Plan plan = LibraryMover::plan(world.locations(), ops);
        EXPECT_EQ(names(plan.files), (QStringList { QStringLiteral("A.otf"), QStringLiteral("B.otf") }));
        EXPECT_EQ(plan.leftOut, leftOut);
        const LibraryMover::MigrationResult result
            = LibraryMover::migrate(backup, world.locations(), {}, ops, plan.files);
        ASSERT_TRUE(result.ok()) << result.error->description().toStdString();
        EXPECT_EQ(result.moved, 2);
        EXPECT_EQ(result.notMoved, leftOut);
        ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_EQ(shaOfFile(unreadable), hashes.value(unreadable));

        const MigrationManifest disk = MigrationManifest::load(world.manifest);
        const QList<LibraryMover::Backup> listed = LibraryMover::backups(disk.backupPath, world.locations());
        ASSERT_EQ(listed.size(), backup ? 1 : 0);
        if (backup) {
            QSet<QString> copies;
            for (const QString& name : QDir(listed.first().path).entryList(QDir::Files))
                copies.insert(shaOfFile(listed.first().path + QLatin1Char('/') + name));
            EXPECT_EQ(copies,
                (QSet<QString> { hashes.value(world.font(QStringLiteral("A.otf"))),
                    hashes.value(world.font(QStringLiteral("Sous/B.otf"))) }));
        }
    }
}

// A font whose name is not UTF-8 (a Latin-1 "Caf\xe9.ttf" from an old archive) was passed by without a word:
// the listing reads such a name with a replacement character, under which no file is there. A font that
// cannot be examined was too. Each stays where it is, byte for byte, and the plan names it with why,
// before anything moves; the take-over moves the others and says it again, each once, also when the
// question had counted a file that can no longer be examined.
TEST(LibraryMover, fontsWhoseNameIsNotUtf8OrThatCannotBeExaminedStayAndAreTold_theyWerePassedBySilently)
{
    // Cannot examine one file, as in a folder that can be listed but not entered.
    class BlindOps final : public FileOps {
    public:
        QString hidden;
        std::optional<Status> lstat(const QString& path) override
        {
            if (path == hidden)
                return std::nullopt;
            return FileOps::lstat(path);
        }
    };
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const QHash<QString, QString> movable
        = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("Sous/B.otf"), QStringLiteral("Sous/Z.otf") });
    const QByteArray fonts = QFile::encodeName(world.fonts);
    const struct {
        QByteArray path;
        QByteArray bytes;
    } odd[] = {
        { fonts + "/Caf\xe9.ttf", contentFor(QStringLiteral("Café"), 2000) },
        { fonts + "/Sous/Vieux \xe9t\xe9.otf", contentFor(QStringLiteral("Vieux"), 2100) },
        // Not a font: nothing to tell.
        { fonts + "/Lisez-moi \xe9.txt", "texte" },
    };
    NativeNamedFiles written;
    for (const auto& [path, bytes] : odd)
        ASSERT_TRUE(written.write(path, bytes)) << path.constData();
    const QChar replaced = QChar::ReplacementCharacter;
    const QString notUtf8 = QStringLiteral("son nom n'est pas écrit en UTF-8");
    const QString unexamined = QStringLiteral("impossible de l'examiner");
    const QList<NotMoved> leftOut { { QStringLiteral("Caf") + replaced + QStringLiteral(".ttf"), notUtf8 },
        { QStringLiteral("Sous/Vieux ") + replaced + QLatin1Char('t') + replaced + QStringLiteral(".otf"), notUtf8 },
        { QStringLiteral("Sous/Z.otf"), unexamined } };

    const QStringList counted = LibraryMover::plan(world.locations()).files;
    EXPECT_EQ(
        names(counted), (QStringList { QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("Z.otf") }));
    BlindOps ops;
    ops.hidden = world.font(QStringLiteral("Sous/Z.otf"));
    const LibraryMover::Plan plan = LibraryMover::plan(world.locations(), ops);
    EXPECT_EQ(names(plan.files), (QStringList { QStringLiteral("A.otf"), QStringLiteral("B.otf") }));
    EXPECT_EQ(plan.leftOut, leftOut);

    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops, counted);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 2);
    EXPECT_EQ(result.notMoved, leftOut);
    EXPECT_EQ(names(result.toActivate()), (QStringList { QStringLiteral("A.otf"), QStringLiteral("B.otf") }));
    for (const auto& [path, bytes] : odd)
        EXPECT_EQ(bytesAtNativeName(path), bytes) << path.constData();
    EXPECT_EQ(
        shaOfFile(world.font(QStringLiteral("Sous/Z.otf"))), movable.value(world.font(QStringLiteral("Sous/Z.otf"))));
    EXPECT_FALSE(QFileInfo::exists(world.font(QStringLiteral("A.otf"))));

    // The way back brings the two that moved, and leaves the others as they are.
    ASSERT_TRUE(LibraryMover::settle(world.locations(), ops));
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), {}, ops).report.restored, 2);
    for (auto it = movable.cbegin(); it != movable.cend(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value()) << it.key().toStdString();
    for (const auto& [path, bytes] : odd)
        EXPECT_EQ(bytesAtNativeName(path), bytes) << path.constData();
}

TEST(LibraryMover, restoreDropsOnlyTheEntriesItHandled)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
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
    const LibraryMover::RestoreReport report = LibraryMover::restoreAll(world.locations(), {}, ops).report;
    EXPECT_EQ(report.restored, 1);
    EXPECT_EQ(report.notReturned, 1);
    EXPECT_EQ(report.firstReason, QStringLiteral("verrouillé"));
    EXPECT_EQ(readFile(world.font(QStringLiteral("A.otf"))), "second");
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { first });
}

// A manifest names where files go back: only inside the fonts folder, at any depth, by a plain path; any
// other entry is reported and kept, and nothing is made or moved for it. The reason is true: an entry
// inside the managed library that the mover never made was once said to be outside it.
TEST(LibraryMover, restoreTrustsOnlyPathsInsideTheFontsFolder)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    writeFile(world.managed(QStringLiteral("A.otf")), "a");
    writeFile(world.library + QStringLiteral("/sub/B.otf"), "b");
    writeFile(world.root + QStringLiteral("/outside.otf"), "o");
    QDir().mkpath(world.root + QStringLiteral("/elsewhere"));
    QFile::link(world.root + QStringLiteral("/elsewhere"), world.font(QStringLiteral("Linked")));
    const QString good = world.font(QStringLiteral("A.otf"));
    const QString managed = world.managed(QStringLiteral("A.otf"));
    const QString evil = world.root + QStringLiteral("/somewhere/else/deep/evil.ttf");
    const QString nul(QChar(u'\0'));
    const QString outsideLibrary = QStringLiteral(" est hors de la bibliothèque gérée");
    const QString notTheMovers = QStringLiteral(" n'est pas un fichier rangé par Glyphora dans la bibliothèque gérée");
    const QString outsideFonts = QStringLiteral(" est hors du dossier des polices");
    const struct {
        MigrationManifest::Entry entry;
        QString reason;
    } unsafe[] = {
        { entry(good, world.root + QStringLiteral("/outside.otf")), outsideLibrary },
        { entry(good, world.library + QStringLiteral("/sub/B.otf")), notTheMovers },
        { entry(good, world.library + QStringLiteral("/./A.otf")), notTheMovers },
        { entry(good, world.library + QStringLiteral("/A") + nul + QStringLiteral(".otf")), notTheMovers },
        { entry(good, world.library + QStringLiteral("/../outside.otf")), outsideLibrary },
        { entry(good, QStringLiteral("Glyphora/Library/A.otf")), outsideLibrary },
        { entry(QStringLiteral("fonts/A.otf"), managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("/../A.otf"), managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("/./A.otf"), managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("/A") + nul + QStringLiteral(".otf"), managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("/Sub") + nul + QStringLiteral("/A.otf"), managed), outsideFonts },
        { entry(world.root + QStringLiteral("/.bashrc"), managed), outsideFonts },
        { entry(world.root + QStringLiteral("/autostart.desktop"), managed), outsideFonts },
        { entry(QString(), managed), outsideFonts },
        { entry(evil, managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("/Linked/deep/evil.ttf"), managed), outsideFonts },
        { entry(world.fonts + QStringLiteral("Sibling/A.otf"), managed), outsideFonts },
    };
    for (const auto& [bad, reason] : unsafe) {
        SCOPED_TRACE(bad.originalPath.toStdString() + " <- " + bad.managedPath.toStdString());
        saveManifest(world, { bad });
        const LibraryMover::RestoreReport report = LibraryMover::restoreAll(world.locations(), {}).report;
        EXPECT_EQ(report.notReturned, 1);
        EXPECT_EQ(report.restored + report.alreadyInPlace + report.missing, 0);
        EXPECT_TRUE(report.firstReason.endsWith(reason)) << report.firstReason.toStdString();
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries, QList<MigrationManifest::Entry> { bad });
        EXPECT_TRUE(QFile::exists(managed));
        EXPECT_TRUE(QFile::exists(world.root + QStringLiteral("/outside.otf")));
        EXPECT_TRUE(QFile::exists(world.library + QStringLiteral("/sub/B.otf")));
        EXPECT_FALSE(QFile::exists(good));
        EXPECT_FALSE(QFileInfo::exists(world.root + QStringLiteral("/somewhere")));
        EXPECT_FALSE(QFileInfo::exists(world.root + QStringLiteral("/elsewhere/deep")));
        EXPECT_FALSE(QFileInfo::exists(world.font(QStringLiteral("Sub"))));
    }
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), {}).report.firstReason,
        QStringLiteral("« ") + world.fonts + QStringLiteral("Sibling/A.otf » est hors du dossier des polices"));

    // Deep inside the fonts folder is trusted, and its folders are made again.
    const QString deep = world.font(QStringLiteral("Foundry/Family/A.otf"));
    saveManifest(world, { entry(deep, managed, sha("a")) });
    EXPECT_EQ(LibraryMover::restoreAll(world.locations(), {}).report.restored, 1);
    EXPECT_EQ(readFile(deep), "a");
}

// Files whose names hold a backslash ("Fonts\Arial.ttf", as some unzip tools leave what an archive made on
// Windows holds), a line break or a tab moved into the library, but "Tout restaurer" kept exactly those
// there and said they were outside the managed library, or outside the fonts folder. They come back as
// every other file does, over one volume or across two.
TEST(LibraryMover, namesWithBackslashesLineBreaksAndTabsComeBack_theyStayedInTheLibraryAsOutsideIt)
{
    Sandbox sandbox;
    const QStringList fonts { QStringLiteral("Fonts\\Arial.ttf"), QStringLiteral("Tab\tName.otf"),
        QStringLiteral("Line\nBreak.ttf"), QStringLiteral("Sub\\Dir/Deep\t.otf"), QStringLiteral("Plain.otf") };
    for (const bool crossDevice : { false, true }) {
        SCOPED_TRACE(crossDevice ? "across volumes" : "on one volume");
        const MoverWorld world(sandbox.path(QLatin1String(crossDevice ? "across" : "one")));
        const QHash<QString, QString> hashes = world.addFonts(fonts);
        FaultyFileOps ops;
        ops.crossDevice = crossDevice;
        const LibraryMover::MigrationResult migrated = LibraryMover::migrate(false, world.locations(), {}, ops);
        ASSERT_TRUE(migrated.ok());
        EXPECT_EQ(migrated.moved, 5);
        EXPECT_EQ(migrated.notMoved, QList<NotMoved> {});
        ASSERT_TRUE(LibraryMover::settle(world.locations(), ops));
        for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
            EXPECT_FALSE(QFileInfo::exists(it.key())) << it.key().toStdString();

        const LibraryMover::RestoreResult restored = LibraryMover::restoreAll(world.locations(), {}, ops);
        ASSERT_TRUE(restored.ok());
        LibraryMover::RestoreReport all;
        all.restored = 5;
        EXPECT_EQ(restored.report, all) << restored.report.firstReason.toStdString();
        EXPECT_EQ(restored.toDeactivate.size(), 5);
        EXPECT_TRUE(restored.toActivate.isEmpty());
        for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
            EXPECT_EQ(shaOfFile(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(
            QDir(world.library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {});
        ASSERT_TRUE(LibraryMover::settle(world.locations(), ops));
        EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
    }
}

// A copy stopped before its temporary took its name leaves that temporary, which the next operation
// removes; one of a name with a line break stayed for ever, its name read one line at a time. A file of
// the user's whose name ends in a line break after such a name is not the mover's, and stays.
TEST(LibraryMover, partFilesOfNamesWithALineBreakGoToo_theyWereLeftForEver)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const QString part = world.managed(QStringLiteral(".Line\nBreak.otf.k3x9.glyphora-part"));
    const QString users = world.managed(QStringLiteral(".A.otf.k3x9.glyphora-part\n"));
    writeFile(part, "part");
    writeFile(users, "the user's");
    EXPECT_TRUE(LibraryMover::restoreAll(world.locations(), {}).ok());
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(readFile(users), "the user's");
}

// Whatever stays in the fonts folder is listed, each file by its path under the fonts folder with its
// reason: a migration that moved nothing, or stopped half way, is not told as a success. Only the count and
// the first reason were kept, which named no file: two files of one name in different folders, or a
// reason without a name ("Permission non accordée"), left the user to guess which file stayed.
TEST(LibraryMover, migrationNamesEachFileThatStayedAndWhy)
{
    // The managed library refuses every file.
    class RefusingOps final : public FileOps {
    public:
        QString library;
        Rename renameNoReplace(const QString& from, const QString& to) override
        {
            if (to.startsWith(library))
                return { Rename::Kind::failed, QStringLiteral("Permission non accordée") };
            return FileOps::renameNoReplace(from, to);
        }
    };
    // On another file system that fills after two files.
    class FillingOps final : public FileOps {
    public:
        int room = 2;
        Rename renameNoReplace(const QString& from, const QString& to) override
        {
            if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
                return { Rename::Kind::needsCopy, {} };
            return FileOps::renameNoReplace(from, to);
        }
        Outcome copy(const QString& from, const QString& to) override
        {
            if (room-- <= 0)
                return Outcome::failure(QStringLiteral("Aucun espace disponible sur le périphérique"));
            return FileOps::copy(from, to);
        }
    };
    const QStringList fonts { QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf"),
        QStringLiteral("D.otf"), QStringLiteral("Sous/D.otf") };
    const auto stayed = [](const QStringList& files, const QString& reason) {
        QList<NotMoved> list;
        for (const QString& file : files)
            list.append({ file, reason });
        return list;
    };
    {
        Sandbox sandbox;
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
        world.addFonts(fonts);
        RefusingOps ops;
        ops.library = world.library;
        const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.moved, 0);
        EXPECT_EQ(result.notMoved, stayed(fonts, QStringLiteral("Permission non accordée")));
        EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
        for (const QString& name : fonts)
            EXPECT_TRUE(QFile::exists(world.font(name)));
    }
    {
        Sandbox sandbox;
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
        world.addFonts(fonts);
        FillingOps ops;
        const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {}, ops);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.moved, 2);
        EXPECT_EQ(result.notMoved, stayed(fonts.mid(2), QStringLiteral("Aucun espace disponible sur le périphérique")));
        EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), 2);
        // What stayed is what the next plan offers to move.
        EXPECT_EQ(LibraryMover::plan(world.locations()).files.size(), 3);
    }
}

namespace {

// The number of the call that moves the n-th file (counted from 1) out of the folder, in a clean run of
// the same operation on a twin world.
int callMoving(int n, const QString& folder, const QStringList& log)
{
    int seen = 0;
    for (int i = 0; i < log.size(); ++i) {
        if (log.at(i).startsWith(QStringLiteral("rename ") + folder + QLatin1Char('/')) && ++seen == n)
            return i + 1;
    }
    return -1;
}

} // namespace

// A move stopped dead part way leaves its journal: the next start activates what it moved in (and only
// that), deactivates what a restore took out, and settles the journal. With no journal nothing is owed:
// a file the user deactivated stays so.
TEST(LibraryMover, interruptedOperationsTellWhatTheirActivationStepOwes)
{
    Sandbox sandbox;
    const QStringList fonts { QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf"),
        QStringLiteral("D.otf"), QStringLiteral("E.otf") };
    // A twin world run cleanly numbers the calls.
    const MoverWorld twin(sandbox.path(QStringLiteral("twin")));
    twin.addFonts(fonts);
    FaultyFileOps migrating;
    ASSERT_TRUE(LibraryMover::migrate(false, twin.locations(), {}, migrating).ok());
    LibraryMover::settle(twin.locations());
    FaultyFileOps restoring;
    LibraryMover::restoreAll(twin.locations(), {}, restoring);

    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    world.addFonts(fonts);
    FaultyFileOps stopped;
    stopped.stopAfter = callMoving(3, twin.fonts, migrating.log);
    ASSERT_GT(*stopped.stopAfter, 0);
    EXPECT_THROW(LibraryMover::migrate(false, world.locations(), {}, stopped), FaultyFileOps::Stopped);
    const LibraryMover::Recovery afterMove = LibraryMover::recover(world.locations());
    EXPECT_TRUE(afterMove.pending);
    EXPECT_EQ(afterMove.toActivate,
        (QStringList { world.managed(QStringLiteral("A.otf")), world.managed(QStringLiteral("B.otf")),
            world.managed(QStringLiteral("C.otf")) }));
    EXPECT_TRUE(afterMove.toDeactivate.isEmpty());
    ASSERT_TRUE(LibraryMover::settle(world.locations()));
    EXPECT_FALSE(QFile::exists(MigrationManifest::journalPath(world.manifest)));
    EXPECT_EQ(MigrationManifest::load(world.manifest).entries.size(), 3);
    const LibraryMover::Recovery settled = LibraryMover::recover(world.locations());
    EXPECT_FALSE(settled.pending);
    EXPECT_TRUE(settled.toActivate.isEmpty());

    // A restore stopped once its first file came back (and was recorded so) owes that file's deactivation.
    FaultyFileOps stopping;
    stopping.stopAfter = callMoving(1, twin.library, restoring.log) + 1;
    EXPECT_THROW(LibraryMover::restoreAll(world.locations(), {}, stopping), FaultyFileOps::Stopped);
    EXPECT_TRUE(QFile::exists(world.font(QStringLiteral("A.otf"))));
    const LibraryMover::Recovery afterRestore = LibraryMover::recover(world.locations());
    EXPECT_TRUE(afterRestore.pending);
    EXPECT_TRUE(afterRestore.toActivate.isEmpty());
    EXPECT_EQ(afterRestore.toDeactivate, QStringList { world.managed(QStringLiteral("A.otf")) });
}

// A restore across file systems killed during a copy left the hidden temporary beside the original path
// for ever. The next operation, and the next start after an operation that stopped, remove the mover's
// own temporaries in the folders the manifest names, and nothing else.
TEST(LibraryMover, partFilesLeftByAStoppedCopyGoAtTheNextStartOrOperation)
{
    Sandbox sandbox;
    const QStringList fonts { QStringLiteral("A.otf"), QStringLiteral("Sub/B.otf"), QStringLiteral("Sub/C.otf") };
    const auto migrated = [&fonts](const MoverWorld& world) {
        world.addFonts(fonts);
        FaultyFileOps across;
        across.crossDevice = true;
        EXPECT_EQ(LibraryMover::migrate(false, world.locations(), {}, across).moved, 3);
        EXPECT_TRUE(LibraryMover::settle(world.locations()));
    };
    // A twin numbers the calls of a restore: it is stopped dead once the copy of its second file is made,
    // the first file back and recorded so in the journal.
    const MoverWorld twin(sandbox.path(QStringLiteral("twin")));
    migrated(twin);
    FaultyFileOps restoring;
    restoring.crossDevice = true;
    LibraryMover::restoreAll(twin.locations(), {}, restoring);
    int stopAfter = 0;
    for (int i = 0, copies = 0; i < restoring.log.size() && stopAfter == 0; ++i) {
        if (restoring.log.at(i).startsWith(QStringLiteral("copy ")) && ++copies == 2)
            stopAfter = i + 1;
    }
    ASSERT_GT(stopAfter, 0);

    struct Case {
        const char* when;
        std::function<void(const MoverWorld&)> next;
    };
    const Case cases[] = {
        { "at start-up",
            [](const MoverWorld& world) { EXPECT_TRUE(LibraryMover::recover(world.locations()).pending); } },
        { "before a restore",
            [](const MoverWorld& world) { EXPECT_TRUE(LibraryMover::restoreAll(world.locations(), {}).ok()); } },
        { "before a migration",
            [](const MoverWorld& world) { EXPECT_TRUE(LibraryMover::migrate(false, world.locations(), {}).ok()); } },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        const MoverWorld world(sandbox.path(QStringLiteral("w%1").arg(++round)));
        migrated(world);
        FaultyFileOps stopped;
        stopped.crossDevice = true;
        stopped.stopAfter = stopAfter;
        EXPECT_THROW(LibraryMover::restoreAll(world.locations(), {}, stopped), FaultyFileOps::Stopped);
        const QString sub = world.fonts + QStringLiteral("/Sub");
        const QStringList parts
            = QDir(sub).entryList({ QStringLiteral(".*.glyphora-part") }, QDir::Files | QDir::Hidden);
        ASSERT_EQ(parts.size(), 1);
        // One left by a migration in the library; and what is not the mover's own, which stays.
        writeFile(world.managed(QStringLiteral(".C.otf.k3x9.glyphora-part")), "part");
        const QStringList others { sub + QStringLiteral("/.B.otf.keep"), sub + QStringLiteral("/.glyphora-part"),
            sub + QStringLiteral("/B.otf.k3x9.glyphora-part"), sub + QStringLiteral("/.B.otf.K3X9.glyphora-part"),
            world.root + QStringLiteral("/elsewhere/.A.otf.k3x9.glyphora-part") };
        for (const QString& other : others)
            writeFile(other, "the user's");
        QDir().mkpath(sub + QStringLiteral("/.D.otf.k3x9.glyphora-part"));

        c.next(world);
        EXPECT_FALSE(QFile::exists(sub + QLatin1Char('/') + parts.first()));
        EXPECT_FALSE(QFile::exists(world.managed(QStringLiteral(".C.otf.k3x9.glyphora-part"))));
        for (const QString& other : others)
            EXPECT_EQ(readFile(other), "the user's") << other.toStdString();
        EXPECT_TRUE(QFileInfo(sub + QStringLiteral("/.D.otf.k3x9.glyphora-part")).isDir());
    }
}

// Every entry is on the disk before its file moves, and what is written for the manifest grows with the
// number of entries, not with its square.
TEST(LibraryMover, eachEntryIsOnDiskBeforeItsFileMovesAndWritesGrowWithTheEntries)
{
    class WatchingOps final : public FileOps {
    public:
        QString fonts;
        QString manifest;
        int moves = 0;
        int unrecorded = 0;
        qint64 written = 0;
        Rename renameNoReplace(const QString& from, const QString& to) override
        {
            if (from.startsWith(fonts)) {
                ++moves;
                const QList<MigrationManifest::Entry> entries = MigrationManifest::load(manifest).entries;
                if (std::none_of(entries.begin(), entries.end(), [&](const MigrationManifest::Entry& recorded) {
                        return recorded.originalPath == from && recorded.managedPath == to;
                    }))
                    ++unrecorded;
            }
            return FileOps::renameNoReplace(from, to);
        }
        Outcome writeAtomically(const QString& path, const QByteArray& bytes) override
        {
            written += bytes.size();
            return FileOps::writeAtomically(path, bytes);
        }
        Outcome append(const QString& path, const QByteArray& bytes, bool flush) override
        {
            written += bytes.size();
            return FileOps::append(path, bytes, flush);
        }
    };
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    QStringList fonts;
    for (int i = 0; i < 200; ++i)
        fonts.append(QStringLiteral("Font %1.otf").arg(i));
    world.addFonts(fonts, 64);
    WatchingOps ops;
    ops.fonts = world.fonts;
    ops.manifest = world.manifest;
    ASSERT_EQ(LibraryMover::migrate(true, world.locations(), {}, ops).moved, 200);
    ASSERT_TRUE(LibraryMover::settle(world.locations(), ops));
    EXPECT_EQ(ops.moves, 200);
    EXPECT_EQ(ops.unrecorded, 0);
    // Writing the whole file before each move would be about 100 times its final size.
    EXPECT_LT(ops.written, 4 * QFileInfo(world.manifest).size());
}

// The journal is appended whole or not at all, and a FIFO in its place is refused at once.
TEST(FileOps, appendIsWholeAndNeverWaitsOnAFifo)
{
    Sandbox sandbox;
    const QString journal = sandbox.path(QStringLiteral("journal"));
    ASSERT_TRUE(FileOps::real().append(journal, "one\n", true));
    ASSERT_TRUE(FileOps::real().append(journal, "two\n", false));
    EXPECT_EQ(readFile(journal), "one\ntwo\n");
    const QString fifo = sandbox.path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(FileOps::real().append(fifo, "x\n", true));
}

// With the data folder on a file system filled to its last page, a take-over used to report its moves as
// done while the manifest became an empty file, and the next start offered no restore. Now the take-over
// stops before any font moves, says what could not be saved and where, and the previous manifest stays byte
// for byte; once there is room again, a restore brings every font back.
TEST(LibraryMover, aFullDiskLeavesThePreviousManifestWholeAndARestoreBringsEveryFontBack)
{
    Sandbox sandbox;
    MoverWorld world(sandbox.path(QStringLiteral("world")));
    SmallFileSystem disk(world.root + QStringLiteral("/data"), 256 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    world.manifest = disk.folder() + QStringLiteral("/migration-manifest.json");
    QHash<QString, QString> originals = world.addFonts({ QStringLiteral("Alpha.otf"), QStringLiteral("Beta.ttf") });
    ASSERT_EQ(LibraryMover::migrate(false, world.locations(), {}).moved, 2);
    ASSERT_TRUE(LibraryMover::settle(world.locations()));
    const QByteArray before = readFile(world.manifest);
    ASSERT_FALSE(before.isEmpty());

    const QHash<QString, QString> later = world.addFonts({ QStringLiteral("Gamma.otf"), QStringLiteral("Delta.ttf") });
    originals.insert(later);
    ASSERT_TRUE(disk.fill());
    const LibraryMover::MigrationResult refused = LibraryMover::migrate(false, world.locations(), {});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, MigrationError::Kind::manifestWriteFailed);
    EXPECT_EQ(refused.error->description(),
        QStringLiteral("Rien n'a été déplacé : le registre des déplacements « %1 » n'a pas pu être enregistré (plus "
                       "de place sur le disque) ; sa version précédente est conservée.")
            .arg(Paths::displayPath(world.manifest)));
    EXPECT_EQ(readFile(world.manifest), before);
    for (auto it = later.begin(); it != later.end(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value());

    disk.freeSpace();
    const LibraryMover::RestoreResult restored = LibraryMover::restoreAll(world.locations(), {});
    EXPECT_EQ(restored.report.restored, 2);
    EXPECT_FALSE(restored.manifestNotSaved);
    ASSERT_TRUE(LibraryMover::settle(world.locations()));
    for (auto it = originals.begin(); it != originals.end(); ++it)
        EXPECT_EQ(shaOfFile(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
}

// A restore on a full disk put the fonts back but could not drop their entries: the next start showed them
// still managed. At start, only an entry whose library copy is gone and whose font is back byte for byte
// leaves the record; with no room to rewrite it, it is reported gone all the same.
TEST(LibraryMover, startUpDropsTheEntriesOfFontsBackInPlaceAfterARestoreTheRecordDidNotTake)
{
    for (const bool room : { true, false }) {
        SCOPED_TRACE(room ? "room to rewrite the record" : "a full disk");
        Sandbox sandbox;
        const MoverWorld world(sandbox.path(QStringLiteral("w")));
        // Back as moved; back but changed since; still in the library; gone from both places.
        writeFile(world.font(QStringLiteral("Back.otf")), "back");
        writeFile(world.font(QStringLiteral("Changed.otf")), "changed");
        writeFile(world.managed(QStringLiteral("Kept.otf")), "kept");
        writeFile(world.font(QStringLiteral("Kept.otf")), "kept");
        const MigrationManifest::Entry back
            = entry(world.font(QStringLiteral("Back.otf")), world.managed(QStringLiteral("Back.otf")), sha("back"));
        const MigrationManifest::Entry changed = entry(
            world.font(QStringLiteral("Changed.otf")), world.managed(QStringLiteral("Changed.otf")), sha("before"));
        const MigrationManifest::Entry kept
            = entry(world.font(QStringLiteral("Kept.otf")), world.managed(QStringLiteral("Kept.otf")), sha("kept"));
        const MigrationManifest::Entry gone
            = entry(world.font(QStringLiteral("Gone.otf")), world.managed(QStringLiteral("Gone.otf")), sha("gone"));
        saveManifest(world, { back, changed, kept, gone });
        const QByteArray before = readFile(world.manifest);

        FaultyFileOps ops;
        if (!room)
            ops.diskFullFrom = 1;
        const LibraryMover::Returned returned = LibraryMover::dropReturned(world.locations(), ops);
        EXPECT_EQ(returned.managedPaths, QStringList { back.managedPath });
        EXPECT_EQ(returned.notSaved.has_value(), !room);
        if (room)
            EXPECT_EQ(MigrationManifest::load(world.manifest).entries,
                (QList<MigrationManifest::Entry> { changed, kept, gone }));
        else
            EXPECT_EQ(readFile(world.manifest), before);
        // Nothing left to drop: the file is not written again.
        if (room) {
            FaultyFileOps again;
            EXPECT_TRUE(LibraryMover::dropReturned(world.locations(), again).managedPaths.isEmpty());
            EXPECT_FALSE(again.log.join(QLatin1Char('\n')).contains(QStringLiteral("write")));
        }
    }
}

// After a second take-over the sheet named only the newest backup: every backup folder kept beside the
// library is found, with the date its name carries, and the recorded one wherever it lies.
TEST(LibraryMover, backupsAreEveryBackupFolderBesideTheLibraryOldestFirst)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const QString beside = world.root + QStringLiteral("/Glyphora/");
    for (const char* name : { "backup-2026-03-04-050607", "backup-2025-12-01-090000", "backup-notadate", "other" }) {
        QDir().mkpath(beside + QLatin1String(name));
        writeFile(LibraryMover::completeMarkOf(beside + QLatin1String(name)), {});
    }
    writeFile(beside + QStringLiteral("backup-2026-01-01-000000"), "a file, not a backup folder");

    const struct {
        const char* name;
        std::optional<QString> recorded;
        QStringList expected;
    } cases[] = {
        { "none recorded", std::nullopt,
            { beside + QStringLiteral("backup-2025-12-01-090000"),
                beside + QStringLiteral("backup-2026-03-04-050607") } },
        { "the newest recorded", beside + QStringLiteral("backup-2026-03-04-050607"),
            { beside + QStringLiteral("backup-2025-12-01-090000"),
                beside + QStringLiteral("backup-2026-03-04-050607") } },
        { "one recorded elsewhere", QStringLiteral("/elsewhere/backup-2026-01-02-030405"),
            { beside + QStringLiteral("backup-2025-12-01-090000"),
                QStringLiteral("/elsewhere/backup-2026-01-02-030405"),
                beside + QStringLiteral("backup-2026-03-04-050607") } },
        { "an undated one recorded", QStringLiteral("/data/backup-1"),
            { beside + QStringLiteral("backup-2025-12-01-090000"), beside + QStringLiteral("backup-2026-03-04-050607"),
                QStringLiteral("/data/backup-1") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LibraryMover::Backup> found = LibraryMover::backups(c.recorded, world.locations());
        QStringList paths;
        for (const LibraryMover::Backup& backup : found)
            paths.append(backup.path);
        EXPECT_EQ(paths, c.expected);
    }
    const QList<LibraryMover::Backup> found = LibraryMover::backups(std::nullopt, world.locations());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().madeAt, QDateTime(QDate(2025, 12, 1), QTime(9, 0)));
}

// A backup that failed left its folder, which the sheet listed as a backup, also after a later take-over
// without one. A folder is listed when it holds the mark of a whole backup; one without the mark, made
// before backups were marked, when it is not younger than the recorded one: the record names a backup only
// once whole, and each whole one in turn, so a younger one is the folder of a backup that failed.
TEST(LibraryMover, aBackupFolderWithoutTheMarkOfAWholeBackupIsListedOnlyUpToTheRecordedOne_failedOnesWereListed)
{
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const QString beside = world.root + QStringLiteral("/Glyphora/");
    const QString first = beside + QStringLiteral("backup-2025-01-01-000000");
    const QString second = beside + QStringLiteral("backup-2025-06-01-000000");
    const QString marked = beside + QStringLiteral("backup-2025-09-01-000000");
    const QString last = beside + QStringLiteral("backup-2025-12-01-000000");
    for (const QString& folder : { first, second, marked, last })
        writeFile(folder + QStringLiteral("/A.otf"), "a copy");
    writeFile(LibraryMover::completeMarkOf(marked), {});

    const struct {
        const char* name;
        std::optional<QString> recorded;
        QStringList expected;
    } cases[] = {
        { "none recorded", std::nullopt, { marked } },
        { "an older one recorded", second, { first, second, marked } },
        { "the newest recorded", last, { first, second, marked, last } },
        { "the marked one recorded", marked, { first, second, marked } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths;
        for (const LibraryMover::Backup& backup : LibraryMover::backups(c.recorded, world.locations()))
            paths.append(backup.path);
        EXPECT_EQ(paths, c.expected);
    }
}

// A take-over with a backup stopped dead (a kill, a power loss) left a folder named as a backup holding part
// of one, which the sheet listed. It is never listed, and the next take-over removes its copies.
TEST(LibraryMover, aBackupStoppedDeadIsNeverListedAndTheNextTakeOverRemovesIt_itWasListedAsABackup)
{
    struct Stopped { };
    class StoppingOps final : public FileOps {
    public:
        int copies = 0;
        Outcome copy(const QString& from, const QString& to) override
        {
            const Outcome copied = FileOps::copy(from, to);
            if (++copies == 2)
                throw Stopped {};
            return copied;
        }
    };
    Sandbox sandbox;
    const MoverWorld world(sandbox.path(QStringLiteral("w")));
    const QHash<QString, QString> hashes
        = world.addFonts({ QStringLiteral("A.otf"), QStringLiteral("B.otf"), QStringLiteral("C.otf") });
    StoppingOps stopping;
    EXPECT_THROW(LibraryMover::migrate(true, world.locations(), {}, stopping), Stopped);
    const auto listed = [&world] {
        return LibraryMover::backups(MigrationManifest::load(world.manifest).backupPath, world.locations());
    };
    EXPECT_TRUE(listed().isEmpty());

    const LibraryMover::MigrationResult result = LibraryMover::migrate(false, world.locations(), {});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.moved, 3);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(QDir(world.root + QStringLiteral("/Glyphora"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Library") });
    for (const MigrationManifest::Entry& moved : result.manifest.entries)
        EXPECT_EQ(shaOfFile(moved.managedPath), hashes.value(moved.originalPath));
}

TEST(FileOps, freeSpaceOfAFolderNotMadeYetIsThatOfItsVolume)
{
    Sandbox sandbox;
    const qint64 here = FileOps::real().freeSpace(sandbox.root());
    const qint64 notYet = FileOps::real().freeSpace(sandbox.path(QStringLiteral("not/made/yet")));
    EXPECT_GT(here, 0);
    EXPECT_NEAR(double(notYet), double(here), 64.0 * 1024 * 1024);
    EXPECT_EQ(FileOps::real().freeSpace(QStringLiteral("relative/nowhere")) > 0, true);
}

// The fault sweep: every file-system call of a migration (or a restore) fails in turn, the process stops
// dead after each call in turn, and the disk fills at each call in turn (every later write refused until
// the space is freed), on one file system or across two, with a usable Trash or without.
// The activation step follows as the library manager takes it after an operation that returned, or as the
// next start takes it after one that stopped dead. Whatever happened: every original font is byte for byte
// at its path, or at the managed path the manifest records, and then active; the report counts what
// happened; a manifest the full disk did not let the operation save reads as it was, with its journal; and
// once the user clears the way (and frees the space), a clean restore brings every one back and leaves
// nothing active.
namespace {

struct SweepCase {
    bool crossDevice;
    bool stopDead;
    bool sweepRestore;
    bool trash;
    bool diskFull = false;
};

std::string sweepName(const testing::TestParamInfo<SweepCase>& info)
{
    return std::string(info.param.sweepRestore ? "restore" : "migration")
        + (info.param.crossDevice ? "AcrossFileSystems" : "OnOneFileSystem") + (info.param.trash ? "" : "WithoutTrash")
        + (info.param.diskFull        ? "FillingTheDisk"
                : info.param.stopDead ? "StoppingDead"
                                      : "Failing");
}

class LibraryMoverFaultSweep : public testing::TestWithParam<SweepCase> { };

const QStringList kSweepFonts { QStringLiteral("Alpha.otf"), QStringLiteral("Beta.ttf"), QStringLiteral("Gamma.woff2"),
    QStringLiteral("Delta.ttc"), QStringLiteral("Sub/Family/Epsilon.otf") };
// Before the restore sweep, the same bytes as Gamma's are back at its path, and another file takes Delta's.
const QString kAlreadyBack = QStringLiteral("Gamma.woff2");
const QString kTaken = QStringLiteral("Delta.ttc");

QHash<QString, QString> addSweepFonts(const MoverWorld& world)
{
    QHash<QString, QString> hashes;
    for (int i = 0; i < kSweepFonts.size(); ++i)
        hashes.insert(world.addFonts({ kSweepFonts.at(i) }, i == 1 ? 1536 * 1024 + 7 : 2000 + i));
    return hashes;
}

// The activation step, as the library manager takes it once an operation returned...
void activateAfter(const LibraryMover::MigrationResult& result, QSet<QString>& active)
{
    if (result.moved > 0) {
        for (const QString& path : result.toActivate())
            active.insert(path);
    }
}

void activateAfter(const LibraryMover::RestoreResult& result, QSet<QString>& active)
{
    for (const QString& path : result.toDeactivate)
        active.remove(path);
    for (const QString& path : result.toActivate)
        active.insert(path);
}

// Every backup listed is whole: it holds the mark, and each copy is one of the fonts as it was. A backup
// that failed leaves nothing beside the library but whole backups; one stopped dead, its hidden folder.
void expectOnlyWholeBackupsListed(const MoverWorld& world, const QHash<QString, QString>& originals, bool stopped)
{
    const QSet<QString> fonts(originals.cbegin(), originals.cend());
    QStringList listed;
    for (const LibraryMover::Backup& backup :
        LibraryMover::backups(MigrationManifest::load(world.manifest).backupPath, world.locations())) {
        listed.append(QFileInfo(backup.path).fileName());
        EXPECT_TRUE(QFileInfo(LibraryMover::completeMarkOf(backup.path)).isFile()) << backup.path.toStdString();
        for (const QString& name : QDir(backup.path).entryList(QDir::Files))
            EXPECT_TRUE(fonts.contains(shaOfFile(backup.path + QLatin1Char('/') + name))) << name.toStdString();
    }
    for (const QString& name : QDir(world.root + QStringLiteral("/Glyphora"))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        EXPECT_TRUE(name == QStringLiteral("Library") || listed.contains(name)
            || (stopped && name.startsWith(QStringLiteral(".backup-"))))
            << name.toStdString();
    }
}

// ... and as the next start takes it when the operation stopped dead.
// Settling through the faulty file system without faults: the same calls, without waiting for the disk.
bool settle(const MoverWorld& world)
{
    FaultyFileOps ops;
    return bool(LibraryMover::settle(world.locations(), ops));
}

void recoverAtStart(const MoverWorld& world, QSet<QString>& active)
{
    FaultyFileOps ops;
    const LibraryMover::Recovery recovery = LibraryMover::recover(world.locations(), ops);
    for (const QString& path : recovery.toDeactivate)
        active.remove(path);
    for (const QString& path : recovery.toActivate)
        active.insert(path);
    if (recovery.pending) {
        EXPECT_TRUE(settle(world));
    }
}

bool isBack(const QString& original, const QHash<QString, QString>& originals)
{
    return shaOfFile(original) == originals.value(original);
}

// Every original is back at its path, or recorded at its managed path, and then active.
void expectNothingLost(const MoverWorld& world, const QHash<QString, QString>& originals, const QSet<QString>& active)
{
    const MigrationManifest disk = MigrationManifest::load(world.manifest);
    QHash<QString, QString> managedHashes;
    for (const MigrationManifest::Entry& recorded : disk.entries)
        managedHashes.insert(recorded.managedPath, shaOfFile(recorded.managedPath));
    for (auto it = originals.begin(); it != originals.end(); ++it) {
        if (isBack(it.key(), originals))
            continue;
        bool listed = false;
        for (const MigrationManifest::Entry& recorded : disk.entries) {
            if (recorded.originalPath == it.key() && managedHashes.value(recorded.managedPath) == it.value()) {
                listed = true;
                EXPECT_TRUE(active.contains(recorded.managedPath)) << it.key().toStdString() << " is not active";
            }
        }
        EXPECT_TRUE(listed) << it.key().toStdString() << " is neither back nor recorded";
    }
}

void expectReportMatches(
    const MoverWorld& world, const QHash<QString, QString>& originals, const LibraryMover::MigrationResult& result)
{
    int away = 0;
    for (auto it = originals.begin(); it != originals.end(); ++it)
        away += isBack(it.key(), originals) ? 0 : 1;
    if (!result.ok()) {
        EXPECT_EQ(away, 0) << "a refused migration moved files";
        EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
        return;
    }
    EXPECT_EQ(result.moved, away);
    // A file the plan could not examine is not planned, and stays untouched.
    EXPECT_LE(result.moved + result.notMoved.size(), kSweepFonts.size());
    EXPECT_GE(result.moved + result.notMoved.size(), kSweepFonts.size() - 2);
    for (const NotMoved& file : result.notMoved) {
        EXPECT_FALSE(file.reason.isEmpty()) << file.file.toStdString();
        EXPECT_TRUE(originals.contains(world.font(file.file))) << file.file.toStdString();
    }
}

void expectReportMatches(
    const MoverWorld& world, const QHash<QString, QString>& originals, const LibraryMover::RestoreResult& result)
{
    const LibraryMover::RestoreReport& report = result.report;
    int cameBack = 0;
    for (auto it = originals.begin(); it != originals.end(); ++it) {
        if (it.key() != world.font(kAlreadyBack) && isBack(it.key(), originals))
            ++cameBack;
    }
    EXPECT_EQ(report.restored, cameBack);
    EXPECT_EQ(report.missing, 0);
    EXPECT_EQ(report.restored + report.alreadyInPlace + report.notReturned, kSweepFonts.size());
    // Entries of files that came back leave the record, unless the disk refused the change, which is said.
    const qsizetype recorded = MigrationManifest::load(world.manifest).entries.size();
    if (result.manifestNotSaved)
        EXPECT_GE(recorded, report.notReturned + report.copiesKept);
    else
        EXPECT_EQ(recorded, report.notReturned + report.copiesKept);
    EXPECT_EQ(report.notReturned > 0, !report.firstReason.isEmpty());
    EXPECT_EQ(report.copiesKept > 0, !report.copiesKeptReason.isEmpty());
}

} // namespace

TEST_P(LibraryMoverFaultSweep, noFontIsEverLostOrLeftInactive)
{
    const SweepCase sweep = GetParam();
    Sandbox sandbox;
    struct Run {
        QHash<QString, QString> originals;
        QSet<QString> active;
    };
    const auto prepare = [&](const MoverWorld& world) {
        QDir(trashFolder()).removeRecursively();
        Run run { addSweepFonts(world), {} };
        if (sweep.sweepRestore) {
            FaultyFileOps clean;
            clean.crossDevice = sweep.crossDevice;
            const LibraryMover::MigrationResult migrated = LibraryMover::migrate(true, world.locations(), {}, clean);
            EXPECT_EQ(migrated.moved, kSweepFonts.size());
            activateAfter(migrated, run.active);
            EXPECT_TRUE(settle(world));
            EXPECT_TRUE(QFile::copy(world.managed(kAlreadyBack), world.font(kAlreadyBack)));
            writeFile(world.font(kTaken), "another file of the user's");
        }
        return run;
    };
    const auto operate = [&](const MoverWorld& world, Run& run, FaultyFileOps& ops) {
        if (sweep.sweepRestore) {
            const LibraryMover::RestoreResult result = LibraryMover::restoreAll(world.locations(), {}, ops);
            activateAfter(result, run.active);
            expectReportMatches(world, run.originals, result);
        } else {
            const LibraryMover::MigrationResult result = LibraryMover::migrate(true, world.locations(), {}, ops);
            activateAfter(result, run.active);
            expectReportMatches(world, run.originals, result);
            expectOnlyWholeBackupsListed(world, run.originals, false);
        }
        if (ops.diskFullFrom) {
            // The disk is still full when the activation step settles: a manifest that could not be written
            // is the previous one, whole, and its journal still holds the changes.
            const FileOps::Outcome settled = LibraryMover::settle(world.locations(), ops);
            const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked(world.manifest);
            EXPECT_FALSE(loaded.unreadable);
            if (!settled) {
                EXPECT_TRUE(settled.error.contains(QStringLiteral("plus de place sur le disque")))
                    << settled.error.toStdString();
                EXPECT_TRUE(loaded.journalApplies);
            }
            ops.diskFullFrom.reset();
        }
        EXPECT_TRUE(settle(world));
    };
    const auto faulty = [&sweep] {
        FaultyFileOps ops;
        ops.crossDevice = sweep.crossDevice;
        ops.trashUnavailable = !sweep.trash;
        return ops;
    };

    // A clean run counts the calls to sweep over.
    int callCount = 0;
    {
        const MoverWorld world(sandbox.path(QStringLiteral("clean")));
        Run run = prepare(world);
        FaultyFileOps ops = faulty();
        operate(world, run, ops);
        callCount = ops.calls;
        expectNothingLost(world, run.originals, run.active);
    }
    ASSERT_GT(callCount, 20);

    for (int n = 1; n <= callCount; ++n) {
        SCOPED_TRACE(testing::Message() << (sweep.stopDead ? "stopped after call " : "failed call ") << n);
        const MoverWorld world(sandbox.path(QStringLiteral("run-%1").arg(n)));
        Run run = prepare(world);
        FaultyFileOps ops = faulty();
        (sweep.diskFull ? ops.diskFullFrom : sweep.stopDead ? ops.stopAfter : ops.failAt) = n;
        try {
            operate(world, run, ops);
        } catch (const FaultyFileOps::Stopped&) {
            recoverAtStart(world, run.active);
            if (!sweep.sweepRestore)
                expectOnlyWholeBackupsListed(world, run.originals, true);
        }
        expectNothingLost(world, run.originals, run.active);

        // The user moves the other file out of the way; a clean restore brings every font back.
        if (sweep.sweepRestore)
            QFile::rename(world.font(kTaken), world.root + QStringLiteral("/moved-away"));
        FaultyFileOps clean;
        clean.crossDevice = sweep.crossDevice;
        const LibraryMover::RestoreResult restored = LibraryMover::restoreAll(world.locations(), {}, clean);
        EXPECT_TRUE(restored.ok());
        activateAfter(restored, run.active);
        EXPECT_TRUE(settle(world));
        for (auto it = run.originals.begin(); it != run.originals.end(); ++it)
            EXPECT_TRUE(isBack(it.key(), run.originals)) << it.key().toStdString() << " did not come back";
        EXPECT_TRUE(MigrationManifest::load(world.manifest).entries.isEmpty());
        EXPECT_TRUE(run.active.isEmpty()) << QStringList(run.active.begin(), run.active.end()).join(' ').toStdString();
        if (HasFailure()) {
            ADD_FAILURE() << "calls: " << ops.log.join(QLatin1Char('\n')).toStdString();
            break;
        }
        // Each run leaves a few megabytes; the sweep's hundreds of runs would otherwise fill a small disk.
        QDir(world.root).removeRecursively();
    }
}

std::vector<SweepCase> allSweepCases()
{
    std::vector<SweepCase> cases;
    for (const bool restore : { false, true })
        for (const bool across : { false, true })
            for (const bool trash : { true, false })
                for (const bool stop : { false, true })
                    cases.push_back({ across, stop, restore, trash });
    for (const bool restore : { false, true })
        for (const bool across : { false, true })
            cases.push_back({ across, false, restore, true, true });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(LibraryMover, LibraryMoverFaultSweep, testing::ValuesIn(allSweepCases()), sweepName);
