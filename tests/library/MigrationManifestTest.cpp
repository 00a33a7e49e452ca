/*
 * Tests how MigrationManifest round-trips through JSON and falls back to a fresh manifest when its
 * file is missing or cannot be decoded. It also covers SHA-256 hashing of whole files and the
 * journal of changes appended after a save. Helpers build one two-entry sample and check the fresh
 * state. Most tests write bytes to the manifest or journal path, then load. loadChecked() also
 * reports whether the file was unreadable and whether a journal was present and applied; load()
 * answers only the manifest.
 */
#include "library/MigrationManifest.h"

#include "library/GlyphoraJson.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace {

// Truncate makes each write replace the earlier bytes; the undecodable-files loop reuses one path,
// and a longer earlier case would otherwise leave its tail. ASSERT_TRUE inside a void helper
// returns only from the helper, not from the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The two entries differ in every field, and the second has size 0 so a zero size must survive the
// round trip. All times have whole seconds, the only date form the loader accepts (fractional
// seconds load fresh below).
MigrationManifest sampleManifest()
{
    MigrationManifest manifest = MigrationManifest::fresh();
    manifest.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    manifest.backupPath = QStringLiteral("/home/ana/Glyphora Backup");
    manifest.entries = {
        { QStringLiteral("/home/ana/.local/share/fonts/A.otf"),
            QStringLiteral("/home/ana/.local/share/Glyphora/Library/A.otf"), QString(64, QLatin1Char('a')), 1234,
            QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), QTimeZone::utc()) },
        { QStringLiteral("/home/ana/.fonts/B.ttf"), QStringLiteral("/home/ana/.local/share/Glyphora/Library/B.ttf"),
            QString(64, QLatin1Char('b')), 0, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 7), QTimeZone::utc()) },
    };
    return manifest;
}

// Fresh means version 1, no backup path, no entries, and a creation time within five seconds of
// the current UTC time, early or late.
void expectFresh(const MigrationManifest& manifest)
{
    EXPECT_EQ(manifest.version, 1);
    EXPECT_FALSE(manifest.backupPath);
    EXPECT_TRUE(manifest.entries.isEmpty());
    EXPECT_LE(std::abs(manifest.createdAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

} // namespace

TEST(MigrationManifest, missingFileLoadsFreshAndWritesNothing)
{
    Sandbox sandbox;
    // A missing file loads as fresh, and loading must not create the file.
    expectFresh(MigrationManifest::load());
    EXPECT_FALSE(QFile::exists(MigrationManifest::defaultPath()));
}

TEST(MigrationManifest, savedManifestLoadsEqual)
{
    Sandbox sandbox;
    const MigrationManifest manifest = sampleManifest();
    // save() answers something that tests false on success, so this stops the test if writing
    // failed.
    ASSERT_FALSE(manifest.save());
    const MigrationManifest back = MigrationManifest::load();
    EXPECT_EQ(back.version, manifest.version);
    EXPECT_EQ(back.createdAt, manifest.createdAt);
    EXPECT_EQ(back.backupPath, manifest.backupPath);
    EXPECT_EQ(back.entries, manifest.entries);

    QFile file(MigrationManifest::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Members in sorted key order, slashes escaped.
    const QList<qsizetype> order { bytes.indexOf("\"backupPath\""), bytes.indexOf("\"createdAt\""),
        bytes.indexOf("\"entries\""), bytes.indexOf("\"version\"") };
    // is_sorted alone would pass if all four were -1; once the first is found (>= 0), ascending
    // order means every later one was found too.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_GE(order.first(), 0);
    // Members inside each entry are sorted as well.
    EXPECT_LT(bytes.indexOf("\"managedPath\""), bytes.indexOf("\"movedAt\""));
    EXPECT_LT(bytes.indexOf("\"sha256\""), bytes.indexOf("\"size\""));
    EXPECT_TRUE(bytes.contains("\\/home\\/ana"));
}

TEST(MigrationManifest, manifestWithoutBackupWritesNoBackupMember)
{
    Sandbox sandbox;
    MigrationManifest manifest = sampleManifest();
    // With no backup path the member is left out entirely, not written as null.
    manifest.backupPath.reset();
    ASSERT_FALSE(manifest.save());
    QFile file(MigrationManifest::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("backupPath"));
    EXPECT_FALSE(MigrationManifest::load().backupPath);
}

TEST(MigrationManifest, undecodableFilesLoadFresh)
{
    Sandbox sandbox;
    const QByteArray entry
        = R"({"originalPath":"/a","managedPath":"/b","sha256":"00","size":3,"movedAt":"2026-01-02T03:04:05Z"})";
    // Each of these must load as fresh. The cases are empty bytes, a cut-off object, a missing
    // version, a date without a time, fractional seconds, entries as an object, an entry whose
    // size member the replace call strips, and a top-level array.
    const QByteArray cases[] = {
        "",
        "{\"version\":1,\"createdAt\":\"2026-01-02T03:04:05Z\",\"entries\":[", // truncated
        "{\"createdAt\":\"2026-01-02T03:04:05Z\",\"entries\":[]}", // no version
        "{\"version\":1,\"createdAt\":\"2026-01-02\",\"entries\":[]}", // bad date
        "{\"version\":1,\"createdAt\":\"2026-01-02T03:04:05.5Z\",\"entries\":[]}", // fractional date
        "{\"version\":1,\"createdAt\":\"2026-01-02T03:04:05Z\",\"entries\":{}}", // entries not a list
        "{\"version\":1,\"createdAt\":\"2026-01-02T03:04:05Z\",\"entries\":["
            + QByteArray(entry).replace(",\"size\":3", "") + "]}",
        "[1, 2]",
    };
    for (const QByteArray& bytes : cases) {
        writeBytes(MigrationManifest::defaultPath(), bytes);
        expectFresh(MigrationManifest::load());
    }
    // Unknown members and a null backup path are fine.
    writeBytes(MigrationManifest::defaultPath(),
        "{\"version\":1,\"extra\":[1],\"backupPath\":null,\"createdAt\":\"2026-01-02T03:04:05Z\",\"entries\":[" + entry
            + "]}");
    const MigrationManifest loaded = MigrationManifest::load();
    EXPECT_FALSE(loaded.backupPath);
    ASSERT_EQ(loaded.entries.size(), 1);
    // The entry's size of 3 came through, so the surrounding oddities did not disturb decoding.
    EXPECT_EQ(loaded.entries.first().size, 3);
}

TEST(MigrationManifest, entriesDifferingOnlyInMoveDateAreDifferent)
{
    const MigrationManifest::Entry a = sampleManifest().entries.first();
    MigrationManifest::Entry b = a;
    // One millisecond apart is enough: movedAt takes part in Entry equality.
    b.movedAt = a.movedAt.addMSecs(1);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, MigrationManifest::Entry(a));
}

TEST(MigrationManifest, hashStreamsWholeFiles)
{
    Sandbox sandbox;
    const QString empty = sandbox.path(QStringLiteral("empty.bin"));
    writeBytes(empty, {});
    EXPECT_EQ(MigrationManifest::hash(empty),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));

    // 3 * 1024 * 1024 + 17 = 3145745 bytes, ending 17 bytes past a whole MiB. A hash that stopped
    // at a block boundary would therefore differ from the one-shot digest. Byte i is i * 31 % 251;
    // for example, i = 9 gives 279 % 251 = 28.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 % 251);
    const QString bigPath = sandbox.path(QStringLiteral("big.bin"));
    writeBytes(bigPath, big);
    EXPECT_EQ(MigrationManifest::hash(bigPath),
        QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex()));

    // A missing file answers an empty result rather than any digest.
    EXPECT_FALSE(MigrationManifest::hash(sandbox.path(QStringLiteral("missing.bin"))));
}

TEST(MigrationManifest, hashAnswersNothingOnReadError)
{
    Sandbox sandbox;
    // A folder opens for reading, and its first read fails.
    const QString folder = sandbox.path(QStringLiteral("folder.otf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(MigrationManifest::hash(folder));
}

TEST(MigrationManifest, loadCheckedTellsAnUnreadableFileFromAMissingOne)
{
    Sandbox sandbox;
    // A missing file is not unreadable.
    EXPECT_FALSE(MigrationManifest::loadChecked().unreadable);
    writeBytes(MigrationManifest::defaultPath(), "{\"version\":1");
    // Truncated JSON is reported as unreadable, yet the manifest answered is still fresh.
    const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked();
    EXPECT_TRUE(loaded.unreadable);
    expectFresh(loaded.manifest);
}

TEST(MigrationManifest, encodedIsWhatTheJsonWriterMakes)
{
    MigrationManifest manifest = sampleManifest();
    // Non-ASCII letters, a quote, a backslash and a tab make the manifest's own encoding match the
    // shared JSON writer on every escape.
    manifest.entries.first().originalPath = QStringLiteral("/home/ana/fonts/\u00c9t\u00e9 \"quoted\"\\slash\t.otf");
    EXPECT_EQ(manifest.encoded(), GlyphoraJson::encode(manifest.toJson()));
    manifest.backupPath.reset();
    manifest.entries.clear();
    EXPECT_EQ(manifest.encoded(), GlyphoraJson::encode(manifest.toJson()));
}

// The journal's lines apply to the file they continue, and only to it: a journal left after the file was
// written again is stale, a line cut short is not read, and the last segment that continues the file is
// the one that counts. Reading writes nothing.
TEST(MigrationManifest, journalAppliesOnlyToTheFileItContinues)
{
    Sandbox sandbox;
    const MigrationManifest manifest = sampleManifest();
    ASSERT_FALSE(manifest.save());
    QFile file(MigrationManifest::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The digest of the saved bytes is what a journal header must name for its lines to apply.
    const QString hash
        = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    file.close();
    MigrationManifest::Entry added = manifest.entries.first();
    added.originalPath = QStringLiteral("/home/ana/.local/share/fonts/Sub/C.otf");
    added.managedPath = QStringLiteral("/home/ana/.local/share/Glyphora/Library/C.otf");
    const MigrationManifest::Entry& dropped = manifest.entries.at(1);
    using Change = MigrationManifest::JournalChange;
    const QByteArray current = MigrationManifest::journalHeader(hash)
        + MigrationManifest::journalLine(Change::add, added) + MigrationManifest::journalLine(Change::drop, dropped);
    // A header naming 64 zeros matches no saved file, so its lines are stale.
    const QByteArray stale = MigrationManifest::journalHeader(QString(64, QLatin1Char('0')))
        + MigrationManifest::journalLine(Change::add, manifest.entries.at(1));
    const QString journal = MigrationManifest::journalPath(MigrationManifest::defaultPath());

    struct Case {
        const char* what;
        QByteArray bytes;
        QList<MigrationManifest::Entry> entries;
        bool applies;
    };
    // After the current journal: the first entry stays, the added one is appended, and the second
    // is dropped.
    const QList<MigrationManifest::Entry> changed { manifest.entries.first(), added };
    // Stale or cut-short segments are skipped, and the last segment whose header matches decides
    // the result. Even where nothing applies, journalPresent stays true because a journal file
    // exists.
    const Case cases[] = {
        { "current", current, changed, true },
        { "stale", stale, manifest.entries, false },
        { "stale, then current", stale + current, changed, true },
        { "current, then a line cut short", current + QByteArray("{\"add\":{\"managedPath\":\"/x"), changed, true },
        { "a line cut short, then current", QByteArray("{\"drop\":{\"man") + current, changed, true },
        { "current twice: the last counts", current + current, changed, true },
        { "not JSON", QByteArray("garbage\n"), manifest.entries, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(journal, c.bytes);
        // The modification time taken before loading must still hold after it; loadChecked()
        // writes nothing, even when the journal applies.
        const QDateTime before = QFileInfo(MigrationManifest::defaultPath()).lastModified();
        const MigrationManifest::Loaded loaded = MigrationManifest::loadChecked();
        EXPECT_FALSE(loaded.unreadable);
        EXPECT_TRUE(loaded.journalPresent);
        EXPECT_EQ(loaded.journalApplies, c.applies);
        EXPECT_EQ(loaded.manifest.entries, c.entries);
        EXPECT_EQ(loaded.manifest.createdAt, manifest.createdAt);
        // The added and dropped lists are checked only when the journal applies.
        if (c.applies) {
            EXPECT_EQ(loaded.journalAdded, QList<MigrationManifest::Entry> { added });
            EXPECT_EQ(loaded.journalDropped, QList<MigrationManifest::Entry> { dropped });
        }
        EXPECT_EQ(QFileInfo(MigrationManifest::defaultPath()).lastModified(), before);
    }
}
