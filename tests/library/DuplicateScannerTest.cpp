/*
 * Tests the duplicate finder at two levels. First the report arithmetic, on groups built in
 * memory: per-group reclaimable bytes, how groups of one kind are ordered, shared totals, and the
 * kind helpers. Then real scans over fixture fonts copied into the program's font folders inside a
 * sandbox. The DuplicateScan fixture maps short names such as "user/Plain.ttf" to real paths and
 * back, so each case can be written and checked as a short listing. Each scan case calls clear()
 * first, then its setUp, then DuplicateScanner::scan, and compares the described groups, the
 * broken files and the scanned count.
 */
#include "library/DuplicateScanner.h"
#include "library/LibraryMover.h"
#include "platform/Paths.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <functional>

using DuplicateScanner::FileEntry;
using DuplicateScanner::Group;
using DuplicateScanner::Report;
using GroupKind = DuplicateScanner::Group::Kind;

namespace {

// Every entry made here carries the same PostScript name, family and style, so only path and size
// vary between test entries; the last field is left empty.
FileEntry entryOfSize(const QString& path, qint64 size)
{
    return { path, size, { QStringLiteral("Face-Regular") }, QStringLiteral("Face"), QStringLiteral("Regular"), {} };
}

// Gives each entry a distinct path, "/f/<key>-<index>.otf", so entries in one group never share a
// path; a fresh UUID makes every built group distinct.
Group groupOf(GroupKind kind, const QString& key, const QList<qint64>& sizes)
{
    Group group { QUuid::createUuid(), kind, key, {} };
    for (qsizetype i = 0; i < sizes.size(); ++i)
        group.entries.append(entryOfSize(QStringLiteral("/f/%1-%2.otf").arg(key).arg(i), sizes.at(i)));
    return group;
}

// Flattens groups to their keys so an ordering can be compared as one string list.
QStringList keys(const QList<Group>& groups)
{
    QStringList result;
    for (const Group& group : groups)
        result.append(group.key);
    return result;
}

// The expected values are the sum of all sizes minus the first entry's size: {1,2,3} gives 2+3=5,
// {300,100} gives 100, and a single or empty group gives 0.
TEST(DuplicateReport, reclaimableLeavesOutTheFirstEntryOnly)
{
    struct Case {
        QList<qint64> sizes;
        qint64 reclaimable;
    };
    // The {200,0,0} case shows zero-byte copies add nothing even when the kept entry is large.
    const Case cases[] = {
        { { 100, 300 }, 300 },
        { { 300, 100 }, 100 },
        { { 500 }, 0 },
        { {}, 0 },
        { { 200, 0, 0 }, 0 },
        { { 1, 2, 3 }, 5 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(groupOf(GroupKind::identical, QStringLiteral("k"), c.sizes).reclaimable(), c.reclaimable);
}

TEST(DuplicateReport, groupsOfAKindComeMostReclaimableFirstAndKeepTheirOrderWhenEqual)
{
    // Reclaimable values are big=900, A=500, B=500, so "big" leads, and A stays ahead of B because
    // it comes first in report.groups. The 10000 conflict group must not leak into the identical
    // list.
    Report report;
    report.groups = { groupOf(GroupKind::identical, QStringLiteral("A"), { 1, 500 }),
        groupOf(GroupKind::psNameConflict, QStringLiteral("conflict"), { 1, 10000 }),
        groupOf(GroupKind::identical, QStringLiteral("big"), { 1, 900 }),
        groupOf(GroupKind::identical, QStringLiteral("B"), { 1, 500 }) };
    EXPECT_EQ(keys(report.groupsOf(GroupKind::identical)), QStringList({ "big", "A", "B" }));
    EXPECT_EQ(keys(report.groupsOf(GroupKind::psNameConflict)), QStringList({ "conflict" }));
    // A kind with no groups yields an empty list rather than failing.
    EXPECT_TRUE(report.groupsOf(GroupKind::versionDrift).isEmpty());
}

TEST(DuplicateReport, totalReclaimableAddsEveryGroupOfEveryKind)
{
    // An empty report totals zero.
    EXPECT_EQ(Report {}.totalReclaimable(), 0);
    Report report;
    report.groups = { groupOf(GroupKind::identical, QStringLiteral("a"), { 1000, 1000 }),
        groupOf(GroupKind::psNameConflict, QStringLiteral("b"), { 1000, 400 }) };
    // 1000 from the identical group plus 400 from the conflict group gives 1400, which shows kinds
    // are not deduplicated against each other when their files differ.
    EXPECT_EQ(report.totalReclaimable(), 1400);
}

TEST(DuplicateReport, aFileInSeveralGroupsCountsOnceInTheSharesAndTheTotal_mendedDoubleCount)
{
    // Three files: a is kept everywhere; b and c could go. Shares are given identical groups first.
    const FileEntry a = entryOfSize(QStringLiteral("/f/a.otf"), 1000);
    // Sizes are picked so every sum is unambiguous: 200+30=230 and 200+1000=1200 can only come
    // from one set of files.
    const FileEntry b = entryOfSize(QStringLiteral("/f/b.otf"), 200);
    const FileEntry c = entryOfSize(QStringLiteral("/f/c.otf"), 30);
    const auto group = [](GroupKind kind, const QString& key, const QList<FileEntry>& entries) {
        return Group { QUuid::createUuid(), kind, key, entries };
    };
    struct Case {
        const char* name;
        QList<Group> groups;
        QList<qint64> shares; // in report order
        qint64 total;
    };
    // Traces follow. In case 1 the identical group claims b (200) first, leaving the conflict 0.
    // In case 3 the identical group {b,c} keeps b and claims c (30), then the conflict keeps a and
    // claims only b (200). In case 4 there is no identical group: the conflict claims b, and the
    // drift group claims only c. In case 5 a is kept in P but goes in Q, so Q claims a's 1000.
    const Case cases[] = {
        { "two copies: a conflict and an identical group",
            { group(GroupKind::psNameConflict, QStringLiteral("P"), { a, b }),
                group(GroupKind::identical, QStringLiteral("h"), { a, b }) },
            { 0, 200 }, 200 },
        { "a four-face collection twice",
            { group(GroupKind::psNameConflict, QStringLiteral("P1"), { a, b }),
                group(GroupKind::psNameConflict, QStringLiteral("P2"), { a, b }),
                group(GroupKind::psNameConflict, QStringLiteral("P3"), { a, b }),
                group(GroupKind::psNameConflict, QStringLiteral("P4"), { a, b }),
                group(GroupKind::identical, QStringLiteral("h"), { a, b }) },
            { 0, 0, 0, 0, 200 }, 200 },
        { "a conflict of three, two of them identical",
            { group(GroupKind::psNameConflict, QStringLiteral("P"), { a, b, c }),
                group(GroupKind::identical, QStringLiteral("h"), { b, c }) },
            { 200, 30 }, 230 },
        { "version drift over files already in a conflict",
            { group(GroupKind::psNameConflict, QStringLiteral("P"), { a, b }),
                group(GroupKind::versionDrift, QStringLiteral("F R"), { a, b, c }) },
            { 200, 30 }, 230 },
        { "a file kept in one group and going in another",
            { group(GroupKind::psNameConflict, QStringLiteral("P"), { a, b }),
                group(GroupKind::psNameConflict, QStringLiteral("Q"), { c, a }) },
            { 200, 1000 }, 1200 },
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Report report;
        report.groups = testCase.groups;
        // Shares come keyed by group id, so they are reordered here to follow report.groups for
        // comparison.
        const QHash<QUuid, qint64> shares = report.reclaimableByGroup();
        QList<qint64> inOrder;
        for (const Group& g : report.groups)
            inOrder.append(shares.value(g.id));
        EXPECT_EQ(inOrder, testCase.shares);
        EXPECT_EQ(report.totalReclaimable(), testCase.total);
    }
}

TEST(DuplicateReport, kindsHaveRawValuesZeroToTwoAndSeveritiesConflictVersionIdentical)
{
    EXPECT_EQ(Group::allKinds(),
        QList<GroupKind>({ GroupKind::psNameConflict, GroupKind::identical, GroupKind::versionDrift }));
    // Every kind must survive a round trip through its raw value.
    for (GroupKind kind : Group::allKinds())
        EXPECT_EQ(Group::kindFromRawValue(Group::rawValue(kind)), kind);
    // Raw values just outside the range, 3 and -1, must give no kind.
    EXPECT_EQ(Group::kindFromRawValue(3), std::nullopt);
    EXPECT_EQ(Group::kindFromRawValue(-1), std::nullopt);
    EXPECT_GT(Group::severity(GroupKind::psNameConflict), Group::severity(GroupKind::versionDrift));
    EXPECT_GT(Group::severity(GroupKind::versionDrift), Group::severity(GroupKind::identical));
    // The label is checked as the exact user-facing text.
    EXPECT_EQ(Group::label(GroupKind::versionDrift), QStringLiteral("Versions différentes"));
}

// ---- The scan over real files ----

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened gives an empty byte array, so its digest is that of no bytes
    // rather than an error.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString shortDigest(const QString& fixturePath)
{
    // The expected identical-group key is the first 12 hex characters of the file's SHA-256, so
    // the scanner's key format must match this exactly.
    return QString::fromLatin1(QCryptographicHash::hash(readAll(fixturePath), QCryptographicHash::Sha256).toHex())
        .left(12);
}

QString fixture(const QString& name)
{
    // Some fixtures live under "fonts-extra"; a name missing from the main fixtures folder is
    // looked up there instead.
    const QString plain = Sandbox::fixture(name);
    return QFileInfo::exists(plain) ? plain : Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/") + name;
}

class DuplicateScan : public ::testing::Test {
public:
    // The search folders under short names, so the expectations read as a listing.
    QList<std::pair<QString, QString>> places() const
    {
        // "outside" is a sandbox folder that is not among folders(), so files there are only
        // reached through links.
        return { { QStringLiteral("user"), Paths::userFontsFolder() },
            { QStringLiteral("legacy"), Paths::legacyUserFontsFolder() },
            { QStringLiteral("library"), LibraryMover::managedLibraryURL() },
            { QStringLiteral("google"), Paths::googleFontsFolder() },
            { QStringLiteral("outside"), sandbox.path(QStringLiteral("outside")) } };
    }

    QStringList folders() const
    {
        // These are the folders passed to every scan in this fixture; the order matters, since
        // entry order within groups follows it in the expectations.
        return { Paths::userFontsFolder(), Paths::legacyUserFontsFolder(), LibraryMover::managedLibraryURL(),
            Paths::googleFontsFolder() };
    }

    // "user/Plain.ttf" -> the path in the user's fonts folder.
    QString at(const QString& shortPath) const
    {
        // Only the part before the first slash picks the place, and the rest, slash included, is
        // appended to that folder.
        const qsizetype slash = shortPath.indexOf(QLatin1Char('/'));
        for (const auto& [name, folder] : places()) {
            if (shortPath.left(slash) == name)
                return folder + shortPath.mid(slash);
        }
        // A path whose prefix names no place is returned unchanged.
        return shortPath;
    }

    QString shortened(const QString& path) const
    {
        for (const auto& [name, folder] : places()) {
            // The trailing slash keeps a folder from matching a sibling whose name merely starts
            // with it.
            if (path.startsWith(folder + QLatin1Char('/')))
                return name + path.mid(folder.size());
        }
        return path;
    }

    void put(const QString& fixtureName, const QString& shortPath) const
    {
        const QString target = at(shortPath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing target, which is one reason every case clears
        // the places before its setUp.
        ASSERT_TRUE(QFile::copy(fixture(fixtureName), target)) << target.toStdString();
    }

    void write(const QString& shortPath, const QByteArray& bytes) const
    {
        const QString target = at(shortPath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes are written raw, which makes a file with a font extension that is not a font.
        file.write(bytes);
    }

    void symlink(const QString& targetShortPath, const QString& linkShortPath) const
    {
        const QString link = at(linkShortPath);
        QDir().mkpath(QFileInfo(link).absolutePath());
        // The link points at the real target path, so the link and the file it points to both
        // appear under the search folders.
        ASSERT_TRUE(QFile::link(at(targetShortPath), link));
    }

    void hardLink(const QString& targetShortPath, const QString& linkShortPath) const
    {
        const QString link = at(linkShortPath);
        QDir().mkpath(QFileInfo(link).absolutePath());
        // POSIX link() returns 0 on success; the names are encoded to the local 8-bit form it
        // expects.
        ASSERT_EQ(::link(QFile::encodeName(at(targetShortPath)).constData(), QFile::encodeName(link).constData()), 0);
    }

    // Every place emptied; a place that is a link goes, never what it leads to.
    void clear() const
    {
        for (const auto& [name, folder] : places()) {
            // Removing recursively through a linked place would empty the folder it points to,
            // such as another place set up by an earlier case.
            if (QFileInfo(folder).isSymLink())
                QFile::remove(folder);
            else
                QDir(folder).removeRecursively();
        }
    }

    // One line per group: kind, key, the files in entry order.
    QStringList described(const Report& report) const
    {
        // Indexed by rawValue, so the names rely on raw values 0, 1 and 2 meaning conflict,
        // identical and drift, as checked in the kinds test.
        static const char* kKindNames[] = { "conflict", "identical", "drift" };
        QStringList lines;
        for (const Group& group : report.groups) {
            QStringList files;
            for (const FileEntry& entry : group.entries)
                files.append(shortened(entry.path));
            // For example, "identical <digest>: user/Plain.ttf, library/Plain.ttf".
            lines.append(QStringLiteral("%1 %2: %3")
                             .arg(QLatin1String(kKindNames[Group::rawValue(group.kind)]), group.key,
                                 files.join(QStringLiteral(", "))));
        }
        return lines;
    }

    QStringList shortenedAll(const QStringList& paths) const
    {
        QStringList result;
        for (const QString& path : paths)
            result.append(shortened(path));
        return result;
    }

    Sandbox sandbox;
};

TEST_F(DuplicateScan, findsConflictsIdenticalFilesAndVersionDriftAndNothingMore)
{
    // Digests are computed from the fixtures themselves so the expected keys never hard-code hash
    // text.
    const QString plain = shortDigest(fixture(QStringLiteral("plain-regular.ttf")));
    const QString quad = shortDigest(fixture(QStringLiteral("collection-four.ttc")));
    const QString bare = shortDigest(fixture(QStringLiteral("plain-regular-unversioned.ttf")));
    struct Case {
        const char* name;
        std::function<void(const DuplicateScan&)> setUp;
        QStringList groups;
        QStringList broken;
        int scannedFiles;
    };
    // Expected groups list conflicts before identical and drift, and conflicts of one kind by key.
    // Four conflicts from one collection sort Black, Bold, Light, Regular, not in face order.
    // Different bytes under one PostScript name give a conflict only. A different PostScript name
    // with the same family and style gives a drift group.
    const Case cases[] = {
        { "a copy in the user folder and the managed library",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular.ttf", "library/Plain.ttf");
            },
            { "conflict GlyphoraFixture-Regular: user/Plain.ttf, library/Plain.ttf",
                "identical " + plain + ": user/Plain.ttf, library/Plain.ttf" },
            {}, 2 },
        { "a four-face collection twice",
            [](const DuplicateScan& t) {
                t.put("collection-four.ttc", "user/Quad.ttc");
                t.put("collection-four.ttc", "legacy/Quad.ttc");
            },
            { "conflict GlyphoraQuad-Black: user/Quad.ttc, legacy/Quad.ttc",
                "conflict GlyphoraQuad-Bold: user/Quad.ttc, legacy/Quad.ttc",
                "conflict GlyphoraQuad-Light: user/Quad.ttc, legacy/Quad.ttc",
                "conflict GlyphoraQuad-Regular: user/Quad.ttc, legacy/Quad.ttc",
                "identical " + quad + ": user/Quad.ttc, legacy/Quad.ttc" },
            {}, 2 },
        { "two versions of one PostScript name",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular-v2.ttf", "library/Plain 2.ttf");
            },
            { "conflict GlyphoraFixture-Regular: user/Plain.ttf, library/Plain 2.ttf" }, {}, 2 },
        { "another PostScript name, the same face",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular-renamed-v2.ttf", "google/Glyphora Fixture/GlyphoraFixture-Regular.ttf");
            },
            { "drift Glyphora Fixture Regular: user/Plain.ttf, google/Glyphora Fixture/GlyphoraFixture-Regular.ttf" },
            {}, 2 },
        { "one versioned file of three",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular-unversioned.ttf", "user/Bare.ttf");
                t.put("plain-regular-unversioned.ttf", "library/Bare.ttf");
            },
            { "conflict GlyphoraFixtureBare-Regular: user/Bare.ttf, library/Bare.ttf",
                "identical " + bare + ": user/Bare.ttf, library/Bare.ttf" },
            {}, 3 },
        { "a file that is no font",
            [](const DuplicateScan& t) {
                t.write("user/Broken.ttf", "not a font");
                t.put("plain-regular.ttf", "user/Plain.ttf");
            },
            {}, { "user/Broken.ttf" }, 2 },
        { "extensions in capitals, hidden files, other extensions",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/PLAIN.TTF");
                t.put("plain-regular.ttf", "user/.Hidden.ttf");
                t.put("plain-regular.ttf", "user/.hidden/Plain.ttf");
                t.put("plain-regular.ttf", "user/Plain.ttf.old");
                t.put("plain-regular.ttf", "library/Plain.ttf");
            },
            { "conflict GlyphoraFixture-Regular: user/PLAIN.TTF, library/Plain.ttf",
                "identical " + plain + ": user/PLAIN.TTF, library/Plain.ttf" },
            {}, 2 },
        { "a symbolic link and a hard link to a scanned file",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "library/Plain.ttf");
                t.symlink("library/Plain.ttf", "user/Plain.ttf");
                t.hardLink("library/Plain.ttf", "legacy/Plain.ttf");
            },
            {}, {}, 1 },
        { "a linked folder and the activation links",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular.ttf", "outside/Plain.ttf");
                t.symlink("outside", "legacy/Linked");
                t.symlink("outside/Plain.ttf", "user/Glyphora/3f/3f0a1b2c-Plain.ttf");
            },
            {}, {}, 1 },
        { "the legacy folder linked to the user folder, activation links inside",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular.ttf", "outside/Plain.ttf");
                t.symlink("outside/Plain.ttf", "user/Glyphora/3f/3f0a1b2c-Plain.ttf");
                // Links the whole legacy place to the user place, so the same folder is reached
                // through two search paths.
                ASSERT_TRUE(QFile::link(Paths::userFontsFolder(), Paths::legacyUserFontsFolder()));
            },
            {}, {}, 1 },
        { "a link to a file outside the folders, and a dangling one",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "outside/Plain.ttf");
                t.symlink("outside/Plain.ttf", "user/Plain.ttf");
                t.symlink("outside/Gone.ttf", "user/Gone.ttf");
                t.put("plain-regular.ttf", "library/Plain.ttf");
            },
            { "conflict GlyphoraFixture-Regular: user/Plain.ttf, library/Plain.ttf",
                "identical " + plain + ": user/Plain.ttf, library/Plain.ttf" },
            { "user/Gone.ttf" }, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from empty places so files from earlier cases cannot join its groups.
        clear();
        c.setUp(*this);
        const Report report = DuplicateScanner::scan(folders());
        EXPECT_EQ(described(report), c.groups);
        EXPECT_EQ(shortenedAll(report.broken), c.broken);
        EXPECT_EQ(report.scannedFiles, c.scannedFiles);
    }
}

TEST_F(DuplicateScan, reclaimableCountsEachCopyThatCouldGoOnce_mendedDoubleCount)
{
    // Sizes come from the fixtures themselves, so the expectations hold whatever their exact byte
    // counts.
    const qint64 plain = QFileInfo(fixture(QStringLiteral("plain-regular.ttf"))).size();
    const qint64 quad = QFileInfo(fixture(QStringLiteral("collection-four.ttc"))).size();
    struct Case {
        const char* name;
        std::function<void(const DuplicateScan&)> setUp;
        qint64 total;
    };
    // Whether a copy appears in a conflict and an identical group, or in four conflicts and an
    // identical group, it is reclaimable once: n copies free n-1 file sizes.
    const Case cases[] = {
        { "a one-face font twice",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular.ttf", "library/Plain.ttf");
            },
            plain },
        { "a one-face font three times",
            [](const DuplicateScan& t) {
                t.put("plain-regular.ttf", "user/Plain.ttf");
                t.put("plain-regular.ttf", "legacy/Plain.ttf");
                t.put("plain-regular.ttf", "library/Plain.ttf");
            },
            2 * plain },
        { "a four-face collection twice",
            [](const DuplicateScan& t) {
                t.put("collection-four.ttc", "user/Quad.ttc");
                t.put("collection-four.ttc", "legacy/Quad.ttc");
            },
            quad },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.setUp(*this);
        const Report report = DuplicateScanner::scan(folders());
        EXPECT_EQ(report.totalReclaimable(), c.total);
        // The per-group shares must add up to the same total, so no group counts a file that
        // another already claimed.
        qint64 shares = 0;
        for (qint64 share : report.reclaimableByGroup())
            shares += share;
        EXPECT_EQ(shares, c.total);
    }
}

TEST_F(DuplicateScan, progressTextsComeInOrderWithTheirCounts)
{
    struct Case {
        const char* name;
        std::function<void(const DuplicateScan&)> setUp;
        QStringList texts;
    };
    const QString inventory = QStringLiteral("Inventaire des fichiers…");
    const QString names = QStringLiteral("Recherche des conflits de nom…");
    const QString comparing = QStringLiteral("Comparaison des fichiers…");
    const QString done = QStringLiteral("Terminé");
    // Returns a setUp that places count copies of one font under distinct names in the user
    // folder.
    const auto copies = [](int count) {
        return [count](const DuplicateScan& t) {
            for (int i = 0; i < count; ++i)
                t.put("plain-regular.ttf", QStringLiteral("user/Copy %1.ttf").arg(i));
        };
    };
    // The expected texts imply reading progress every 100 files, from 0 (0, 100, 200 of 250), and
    // hashing progress every 25 files, from the 25th on (25 and 50 of 50, none for 24). The 250
    // broken files get no hashing step at all, and even an empty scan reports all four phases.
    const Case cases[] = {
        { "no font file", [](const DuplicateScan&) {}, { inventory, names, comparing, done } },
        { "250 files read",
            [](const DuplicateScan& t) {
                for (int i = 0; i < 250; ++i)
                    t.write(QStringLiteral("user/Broken %1.ttf").arg(i), "not a font");
            },
            { inventory, "Lecture 0 / 250", "Lecture 100 / 250", "Lecture 200 / 250", names, comparing, done } },
        { "50 files hashed", copies(50),
            { inventory, "Lecture 0 / 50", names, comparing, "Empreintes 25 / 50", "Empreintes 50 / 50", done } },
        { "24 files hashed", copies(24), { inventory, "Lecture 0 / 24", names, comparing, done } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.setUp(*this);
        QStringList texts;
        // The callback runs during the scan and collects each text in the order reported.
        DuplicateScanner::scan(folders(), [&texts](const QString& text) { texts.append(text); });
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(DuplicateScan, aFileRemovedBeforeHashingIsInNoIdenticalGroupAndNotBroken)
{
    put("plain-regular.ttf", "user/Plain.ttf");
    put("plain-regular.ttf", "library/Plain.ttf");
    const QString doomed = at("library/Plain.ttf");
    // The callback deletes one copy once the comparing phase is announced, after both files were
    // read but before their contents are hashed.
    const Report report = DuplicateScanner::scan(folders(), [&doomed](const QString& text) {
        if (text == QStringLiteral("Comparaison des fichiers…"))
            QFile::remove(doomed);
    });
    // The conflict found from the earlier reading stays, but a file that vanished before hashing
    // joins no identical group.
    EXPECT_EQ(
        described(report), QStringList({ "conflict GlyphoraFixture-Regular: user/Plain.ttf, library/Plain.ttf" }));
    // A file gone at hashing time is not listed as broken.
    EXPECT_TRUE(report.broken.isEmpty());
}

TEST_F(DuplicateScan, groupsOfOneKindComeInKeyOrderWithFreshIdsOnEveryScan)
{
    // The Regular face is listed first; the groups still come by name, Bold first, on every run.
    put("plain-regular.ttf", "user/A.ttf");
    // A.ttf and B.ttf each hold different faces in the two folders, so the scan finds two
    // conflicts and two identical pairs.
    put("plain-bold.ttf", "user/B.ttf");
    put("plain-bold.ttf", "library/A.ttf");
    put("plain-regular.ttf", "library/B.ttf");
    QSet<QUuid> ids;
    for (int run = 0; run < 3; ++run) {
        const Report report = DuplicateScanner::scan(folders());
        // Four groups per run: two conflicts and two identical groups.
        ASSERT_EQ(report.groups.size(), 4);
        EXPECT_EQ(keys(report.groups.mid(0, 2)), QStringList({ "GlyphoraFixture-Bold", "GlyphoraFixture-Regular" }));
        for (const Group& group : report.groups)
            ids.insert(group.id);
    }
    // Four groups over three runs give 12, so no id is reused between scans.
    EXPECT_EQ(ids.size(), 12); // every group of every scan has an id of its own
}

TEST_F(DuplicateScan, readsEveryFaceNameAndTheFirstFacesFamilyStyleAndVersion)
{
    struct Case {
        const char* file;
        QStringList postScriptNames;
        QString family;
        QString style;
        std::optional<QString> version;
    };
    // For a collection or a variable font, every face's PostScript name is listed in face order,
    // while family, style and version come from the first face. A font without a family name falls
    // back to its file name with an empty style. A font without a version gives no version rather
    // than an empty one.
    const Case cases[] = {
        { "plain-regular.ttf", { "GlyphoraFixture-Regular" }, "Glyphora Fixture", "Regular", "Version 1.000" },
        { "collection-four.ttc",
            { "GlyphoraQuad-Light", "GlyphoraQuad-Regular", "GlyphoraQuad-Bold", "GlyphoraQuad-Black" },
            "Glyphora Quad", "Light", "Version 1.000" },
        { "variable-named-instances.ttf",
            { "GlyphoraVariable-Light", "GlyphoraVariable-Regular", "GlyphoraVariable-Bold" }, "Glyphora Variable",
            "Light", "Version 1.000" },
        { "no-family-name.ttf", { "GlyphoraOrphan-Regular" }, "no-family-name.ttf", "", "Version 1.000" },
        { "plain-regular-unversioned.ttf", { "GlyphoraFixtureBare-Regular" }, "Glyphora Fixture", "Regular",
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<FileEntry> entry = DuplicateScanner::read(fixture(c.file));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->path, fixture(c.file));
        EXPECT_EQ(entry->size, QFileInfo(fixture(c.file)).size());
        EXPECT_EQ(entry->postScriptNames, c.postScriptNames);
        EXPECT_EQ(entry->family, c.family);
        EXPECT_EQ(entry->style, c.style);
        EXPECT_EQ(entry->version, c.version);
    }
    // A font whose PostScript name is empty cannot be read, and neither can a missing file.
    EXPECT_FALSE(DuplicateScanner::read(fixture(QStringLiteral("empty-ps-name.ttf"))));
    EXPECT_FALSE(DuplicateScanner::read(sandbox.path(QStringLiteral("missing.ttf"))));
}

// A PostScript name with a letter outside ASCII ("ÉclatDidone-Regular") came out empty, and the scan
// listed its file among the unreadable ones.
TEST_F(DuplicateScan, mendedNonAsciiPostScriptNameIsReadNotUnreadable)
{
    // The fixture path is relative to the main fixtures folder, which is how it reaches
    // "fonts-extra".
    const QString folder
        = sandbox.copyFixtures(QStringLiteral("outside"), { QStringLiteral("../fonts-extra/ps-name-non-ascii.ttf") });
    const std::optional<FileEntry> entry = DuplicateScanner::read(folder + QStringLiteral("/ps-name-non-ascii.ttf"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->postScriptNames, QStringList { QStringLiteral("ÉclatDidone-Regular") });
    EXPECT_EQ(entry->family, QStringLiteral("Éclat Didone"));
    // A scan over an explicit folder list counts the file and does not report it broken.
    const Report report = DuplicateScanner::scan(QStringList { folder });
    EXPECT_EQ(report.scannedFiles, 1);
    EXPECT_TRUE(report.broken.isEmpty());
}

// The list of folders used to be fixed at the first scan of the session: a folder made later (the first
// Google Fonts install, a fonts folder) was searched only after a restart.
TEST_F(DuplicateScan, searchesTheUserLocalManagedAndGoogleFoldersThatExistAtEachScan)
{
    const QString local = QStringLiteral("/usr/local/share/fonts");
    // The expected order is the user fonts folder if present, then /usr/local/share/fonts if it is
    // a folder, then the managed library and the Google Fonts folder.
    const auto expected = [&local](bool userFonts) {
        QStringList folders;
        if (userFonts)
            folders.append(Paths::userFontsFolder());
        if (QFileInfo(local).isDir())
            folders.append(local);
        folders.append({ LibraryMover::managedLibraryURL(), Paths::googleFontsFolder() });
        return folders;
    };
    // The Google Fonts folder must not exist before searchPaths() is first called, so the check
    // below shows that the call creates it.
    ASSERT_FALSE(QFileInfo(Paths::googleFontsFolder()).exists());
    // The program's own two folders are made by the first list; the user's fonts folder is not.
    EXPECT_EQ(DuplicateScanner::searchPaths(), expected(false));
    EXPECT_TRUE(QFileInfo(Paths::googleFontsFolder()).isDir());
    // The system-wide /usr/share/fonts is never searched.
    EXPECT_FALSE(DuplicateScanner::searchPaths().contains(QStringLiteral("/usr/share/fonts")));

    QDir().mkpath(Paths::userFontsFolder());
    // Once the user fonts folder exists, the next list includes it, with no restart.
    EXPECT_EQ(DuplicateScanner::searchPaths(), expected(true));
    // A family installed after the first scan is scanned by the next one.
    const int before = DuplicateScanner::scan().scannedFiles;
    const QString family = Paths::googleFontsFolder() + QStringLiteral("/Glyphora Fixture");
    QDir().mkpath(family);
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("plain-regular.ttf")), family + QStringLiteral("/Plain.ttf")));
    ASSERT_TRUE(QFile::copy(
        fixture(QStringLiteral("plain-regular.ttf")), Paths::userFontsFolder() + QStringLiteral("/Plain.ttf")));
    const Report report = DuplicateScanner::scan();
    // Both new copies, one in a family folder made after the first scan, add to the count.
    EXPECT_EQ(report.scannedFiles, before + 2);
    const QList<Group> identical = report.groupsOf(Group::Kind::identical);
    ASSERT_EQ(identical.size(), 1);
    QStringList paths;
    for (const FileEntry& entry : identical.first().entries)
        paths.append(entry.path);
    // The identical pair must include the copy inside the newly made Google Fonts family folder.
    EXPECT_TRUE(paths.contains(family + QStringLiteral("/Plain.ttf")));
}

} // namespace
