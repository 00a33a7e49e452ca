/*
 * Checks that the font indexer turns font-system descriptors into FontRecord entries: which faces
 * it keeps or skips, which fields it fills, how it reports progress and when it reuses stored
 * records. Some tests read real files inside a Sandbox, which points the font folders at the
 * fixtures or at copies made for the test. Others pass hand-built descriptors straight to
 * buildIndexFrom or extract. Those descriptors are mostly cloned from plain-regular.ttf and
 * renamed, so each still points at a readable file but carries its own PostScript name.
 */
#include "core/FontIndexer.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"

#include "FontFilePatch.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <mutex>

namespace {

// Keys records by PostScript name. QHash::insert replaces an existing key, so duplicate names
// would collapse to the last record; the tests therefore check counts on result.records itself.
QHash<QString, FontRecord> byName(const QList<FontRecord>& records)
{
    QHash<QString, FontRecord> map;
    for (const FontRecord& r : records)
        map.insert(r.postScriptName, r);
    return map;
}

// Returns the first face the font system reports for a fixture file, or a default-constructed
// descriptor when it reports none. The progress test asserts a non-empty PostScript name to catch
// that case.
FontDescriptor fixtureDescriptor(const QString& file)
{
    const QList<FontDescriptor> descriptors = FontSystem::descriptorsOfFile(Sandbox::fixture(file));
    return descriptors.isEmpty() ? FontDescriptor {} : descriptors.first();
}

// Takes the descriptor by value, so only the returned copy carries the new name; the file path and
// every other field stay those of the source face.
FontDescriptor renamed(FontDescriptor descriptor, const QString& postScriptName)
{
    descriptor.postScriptName = postScriptName;
    return descriptor;
}

// Collects every Progress the indexer reports. The list is guarded by a mutex so the handler can
// be called from more than one thread at once.
struct ProgressLog {
    std::mutex lock;
    QList<FontIndexer::Progress> calls;
    FontIndexer::ProgressHandler handler()
    {
        // The lambda captures this, so the ProgressLog must outlive every call of the handler;
        // each test keeps it alive across the whole build.
        return [this](FontIndexer::Progress progress) {
            std::lock_guard guard(lock);
            calls.append(progress);
        };
    }
    // Sorts the done counts so the comparison does not depend on the order in which reports
    // arrived.
    QList<qint64> sortedDone()
    {
        QList<qint64> done;
        for (const FontIndexer::Progress& p : calls)
            done.append(p.done);
        std::sort(done.begin(), done.end());
        return done;
    }
};

} // namespace

TEST(FontIndexer, buildsOneRecordPerNamedFaceOfTheFixtures)
{
    // Points the font folders at the fixtures' fonts folder only, so the build sees exactly those
    // files.
    Sandbox sandbox({ Sandbox::fixturesFolder() + QStringLiteral("/fonts") });
    const FontIndexer::BuildResult result = FontIndexer::buildIndexWithCount();
    const QHash<QString, FontRecord> records = byName(result.records);

    // The faces without a PostScript name and with one beginning with "." are left out, but counted
    // among the descriptors the build started from.
    EXPECT_EQ(result.descriptorCount, 20);
    // 20 descriptors less the two left-out faces gives 18 records.
    EXPECT_EQ(result.records.size(), 18);
    EXPECT_FALSE(records.contains(QString()));
    EXPECT_FALSE(records.contains(QStringLiteral(".GlyphoraHidden")));
    // The nameless face is looked for by family, since it has no PostScript name to look up.
    EXPECT_FALSE(std::any_of(result.records.begin(), result.records.end(),
        [](const FontRecord& r) { return r.family == QStringLiteral("Glyphora Nameless"); }));

    // Rows pair the descriptor weight with the expected CSS weight: 0 with 400, 0.6 with 700 and
    // -1/3 with 300.
    struct Case {
        const char* postScriptName;
        const char* file;
        const char* family;
        const char* style;
        double weight;
        int cssWeight;
        bool italic, monospace, color, variable;
    };
    // collection.ttc yields two records sharing one file path, and variable-named-instances.ttf
    // yields three, one per named instance, each with isVariable set.
    const Case cases[] = {
        { "GlyphoraFixture-Regular", "plain-regular.ttf", "Glyphora Fixture", "Regular", 0, 400, false, false, false,
            false },
        { "GlyphoraFixture-Bold", "plain-bold.ttf", "Glyphora Fixture", "Bold", 0.6, 700, false, false, false, false },
        { "GlyphoraFixture-Italic", "plain-italic.ttf", "Glyphora Fixture", "Italic", 0, 400, true, false, false,
            false },
        { "GlyphoraFixed-Regular", "mono.ttf", "Glyphora Fixed", "Regular", 0, 400, false, true, false, false },
        { "GlyphoraColour-Regular", "color.ttf", "Glyphora Colour", "Regular", 0, 400, false, false, true, false },
        { "GlyphoraPair-Regular", "collection.ttc", "Glyphora Pair", "Regular", 0, 400, false, false, false, false },
        { "GlyphoraPair-Bold", "collection.ttc", "Glyphora Pair", "Bold", 0.6, 700, false, false, false, false },
        { "GlyphoraVariable-Light", "variable-named-instances.ttf", "Glyphora Variable", "Light", -1.0 / 3, 300, false,
            false, false, true },
        { "GlyphoraVariable-Regular", "variable-named-instances.ttf", "Glyphora Variable", "Regular", 0, 400, false,
            false, false, true },
        { "GlyphoraVariable-Bold", "variable-named-instances.ttf", "Glyphora Variable", "Bold", 0.6, 700, false, false,
            false, true },
        // No family name in the file: the PostScript name stands in; no style name: "".
        { "GlyphoraOrphan-Regular", "no-family-name.ttf", "GlyphoraOrphan-Regular", "", 0, 400, false, false, false,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postScriptName);
        const QString name = QString::fromUtf8(c.postScriptName);
        // A missing name ends the test here, rather than reading a default record on the next
        // line.
        ASSERT_TRUE(records.contains(name));
        const FontRecord& r = records[name];
        const QString path = Sandbox::fixture(QString::fromUtf8(c.file));
        EXPECT_EQ(r.filePath, path);
        EXPECT_EQ(r.family, QString::fromUtf8(c.family));
        EXPECT_EQ(r.style, QString::fromUtf8(c.style));
        // Weight is compared within 1e-9 because -1/3 has no exact double.
        EXPECT_NEAR(r.weight, c.weight, 1e-9);
        EXPECT_EQ(r.cssWeight(), c.cssWeight);
        EXPECT_EQ(r.isItalic, c.italic);
        EXPECT_EQ(r.isMonospace, c.monospace);
        EXPECT_EQ(r.isColor, c.color);
        EXPECT_EQ(r.isVariable, c.variable);
        // Size and mtime must match the file on disk. mtime is in seconds with a fractional part,
        // so it is compared with the millisecond count divided by 1000, within 0.001.
        EXPECT_EQ(r.fileSize, QFileInfo(path).size());
        EXPECT_NEAR(r.mtime, QFileInfo(path).lastModified().toMSecsSinceEpoch() / 1000.0, 0.001);
    }
    // Raw traits are kept in the record too: the mono face has bit 0x400 set and the italic face
    // bit 0x1, the same bits that set monospace and italic in the traits test below.
    EXPECT_TRUE(records[QStringLiteral("GlyphoraFixed-Regular")].symbolicTraits & 0x400);
    EXPECT_TRUE(records[QStringLiteral("GlyphoraFixture-Italic")].symbolicTraits & 0x1);
    // GlyphoraRestricted-Regular has no row in the cases table; on a const QHash, operator[]
    // returns a default record if the key is missing.
    EXPECT_EQ(records[QStringLiteral("GlyphoraRestricted-Regular")].fsType, 0x0002);

    // The plain regular face also carries the metric ratios, the glyph count and the name-table
    // strings.
    const FontRecord& plain = records[QStringLiteral("GlyphoraFixture-Regular")];
    EXPECT_DOUBLE_EQ(plain.xHeightRatio, 0.5);
    EXPECT_DOUBLE_EQ(plain.capHeightRatio, 0.7);
    EXPECT_EQ(plain.glyphCount, 160);
    EXPECT_EQ(plain.fsType, 0);
    EXPECT_EQ(plain.version, QStringLiteral("Version 1.000"));
    EXPECT_EQ(plain.foundry, QStringLiteral("Glyphora Fixtures"));
    EXPECT_EQ(plain.designer, QStringLiteral("Glyphora Developers"));
    EXPECT_EQ(plain.licenseURL, QStringLiteral("https://openfontlicense.org"));
    EXPECT_EQ(plain.copyrightNotice, QStringLiteral("Copyright 2024 The Glyphora Developers"));
    EXPECT_EQ(records[QStringLiteral("GlyphoraOrphan-Regular")].copyrightNotice,
        QStringLiteral("Copyright 2024 The Glyphora Developers"));
}

TEST(FontIndexer, linkedFileIsIndexedUnderItsTarget)
{
    Sandbox sandbox;
    const QString target = Sandbox::fixture(QStringLiteral("plain-italic.ttf"));
    // A symbolic link with a prefixed file name, inside a subfolder of the activation link folder,
    // points at a fixture.
    const QString linkFolder = Paths::activationLinkFolder() + QStringLiteral("/ab");
    ASSERT_TRUE(QDir().mkpath(linkFolder));
    ASSERT_TRUE(QFile::link(target, linkFolder + QStringLiteral("/ab12cd-plain-italic.ttf")));
    // With no font folders left, the link is the only font the build can find.
    sandbox.setFontFolders({});

    const QList<FontRecord> records = FontIndexer::buildIndex();
    ASSERT_EQ(records.size(), 1);
    // The record names the link's target, not the link, and its size is the target's size.
    EXPECT_EQ(records.first().filePath, target);
    EXPECT_EQ(records.first().fileSize, QFileInfo(target).size());
}

TEST(FontIndexer, progressIsReportedAtEveryMultipleOf128AndAtTheEnd)
{
    // Every synthetic face is this fixture renamed, so each one extracts and the record count
    // equals the face count.
    const FontDescriptor regular = fixtureDescriptor(QStringLiteral("plain-regular.ttf"));
    ASSERT_FALSE(regular.postScriptName.isEmpty());
    struct Case {
        int faces;
        QList<qint64> reports;
    };
    // Reports come at each multiple of 128, plus once at the end when the end is not such a
    // multiple. So 300 faces give 128, 256, 300; 256 faces give 128, 256; 0 faces give no report.
    const Case cases[] = { { 300, { 128, 256, 300 } }, { 256, { 128, 256 } }, { 129, { 128, 129 } }, { 128, { 128 } },
        { 1, { 1 } }, { 0, {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        QList<FontDescriptor> descriptors;
        for (int i = 0; i < c.faces; ++i)
            descriptors.append(renamed(regular, QStringLiteral("Face-%1").arg(i)));
        ProgressLog log;
        const QList<FontRecord> records = FontIndexer::buildIndexFrom(descriptors, log.handler());
        EXPECT_EQ(records.size(), c.faces);
        EXPECT_EQ(log.sortedDone(), c.reports);
        // Every report carries the full face count as its total.
        for (const FontIndexer::Progress& p : log.calls)
            EXPECT_EQ(p.total, c.faces);
        // Records come back in descriptor order, Face-0 first, whatever order the reports arrived
        // in.
        for (qsizetype i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].postScriptName, QStringLiteral("Face-%1").arg(i));
    }
}

TEST(FontIndexer, skippedFaceLeavesTheOthersInDescriptorOrder)
{
    Sandbox sandbox;
    const FontDescriptor regular = fixtureDescriptor(QStringLiteral("plain-regular.ttf"));
    // A file with a font extension that holds plain text.
    const QString notAFont = sandbox.path(QStringLiteral("notes.ttf"));
    {
        QFile file(notAFont);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a font");
    }
    FontDescriptor gone = renamed(regular, QStringLiteral("Gone-Regular"));
    // Both paths are set because the descriptor carries its file in two places; removed.ttf is
    // never created.
    gone.filePath = gone.location.filePath = sandbox.path(QStringLiteral("removed.ttf"));
    FontDescriptor unreadable = renamed(regular, QStringLiteral("Notes-Regular"));
    unreadable.filePath = unreadable.location.filePath = notAFont;

    struct Case {
        const char* what;
        FontDescriptor middle;
    };
    // Each row puts one face that extract rejects between two good ones.
    const Case cases[] = {
        { "empty PostScript name", renamed(regular, QString()) },
        { "hidden PostScript name", renamed(regular, QStringLiteral(".Hidden-Regular")) },
        { "file gone since the listing", gone },
        { "file FreeType cannot open", unreadable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // extract returns nullopt for each of these faces rather than failing.
        EXPECT_EQ(FontIndexer::extract(c.middle), std::nullopt);
        ProgressLog log;
        const QList<FontRecord> records = FontIndexer::buildIndexFrom(
            { renamed(regular, QStringLiteral("First")), c.middle, renamed(regular, QStringLiteral("Third")) },
            log.handler());
        ASSERT_EQ(records.size(), 2);
        EXPECT_EQ(records[0].postScriptName, QStringLiteral("First"));
        EXPECT_EQ(records[1].postScriptName, QStringLiteral("Third"));
        // The skipped face still counts: there is one report, with done and total both 3.
        EXPECT_EQ(log.calls, (QList<FontIndexer::Progress> { { 3, 3 } }));
    }
}

TEST(FontIndexer, italicAndMonospaceFollowTraitsSlantAndPanose)
{
    const FontDescriptor regular = fixtureDescriptor(QStringLiteral("plain-regular.ttf"));
    FontDescriptor mono = fixtureDescriptor(QStringLiteral("mono.ttf"));
    mono.symbolicTraits &= ~0x400u; // panose proportion 9 alone makes it monospaced
    struct Case {
        FontDescriptor descriptor;
        double slant;
        quint32 traits;
        bool italic, monospace;
    };
    // Slant 0.02 is not italic while 0.021 is, so the cutoff lies between them. Trait bit 0x1
    // alone gives italic and 0x400 alone gives monospace.
    const Case cases[] = {
        { regular, 0.02, 0, false, false },
        { regular, 0.021, 0, true, false },
        { regular, 0, 0x1, true, false },
        { regular, 0, 0x400, false, true },
        { mono, 0, 0, false, true },
    };
    for (const Case& c : cases) {
        FontDescriptor descriptor = c.descriptor;
        descriptor.slant = c.slant;
        descriptor.symbolicTraits = c.traits;
        const std::optional<FontRecord> record = FontIndexer::extract(descriptor);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->isItalic, c.italic) << c.slant << " " << c.traits;
        EXPECT_EQ(record->isMonospace, c.monospace) << c.slant << " " << c.traits;
        // The record copies slant and traits exactly as the descriptor gave them.
        EXPECT_EQ(record->slant, c.slant);
        EXPECT_EQ(record->symbolicTraits, c.traits);
    }
}

TEST(FontIndexer, xHeightAndCapHeightAreMeasuredWhenTheOS2TableLacksThem)
{
    Sandbox sandbox;
    // Works on a copy so the shared fixture stays unpatched.
    const QString folder = sandbox.copyFixtures(QStringLiteral("fonts"), { QStringLiteral("plain-regular.ttf") });
    const QString path = folder + QStringLiteral("/plain-regular.ttf");
    // Makes the copy writable by its owner so the patch can write to it, whatever permissions it
    // carried over.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    // Writes zero into both fields, big-endian as sfnt tables store them, so the indexer has to
    // measure the glyphs instead.
    ASSERT_TRUE(patchSfntTable(path, "OS/2", 86, u16BE(0) + u16BE(0))); // sxHeight, sCapHeight
    // The descriptor is read after patching so it reflects the changed file.
    const QList<FontDescriptor> descriptors = FontSystem::descriptorsOfFile(path);
    ASSERT_EQ(descriptors.size(), 1);
    const std::optional<FontRecord> record = FontIndexer::extract(descriptors.first());
    ASSERT_TRUE(record);
    // The fixture's lower-case boxes stop at 500 units, its capitals at 700.
    EXPECT_DOUBLE_EQ(record->xHeightRatio, 0.5);
    EXPECT_DOUBLE_EQ(record->capHeightRatio, 0.7);
}

// A rebuild used to read every face again; a stored record now stands for its face while its file keeps
// its path, size and modification time, and any change of those reads the face again.
TEST(FontIndexer, storedRecordsStandForTheirFacesWhileTheFileIsUnchanged)
{
    Sandbox sandbox;
    const QStringList files { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf"),
        QStringLiteral("plain-italic.ttf"), QStringLiteral("mono.ttf"), QStringLiteral("collection.ttc"),
        QStringLiteral("variable-named-instances.ttf") };
    // The copies get their own folder so their times and sizes can be changed freely.
    const QString folder = sandbox.copyFixtures(QStringLiteral("Polices"), files);
    sandbox.setFontFolders({ folder });
    // The first build has nothing stored, so it reads every face.
    const FontIndexer::BuildResult first = FontIndexer::buildIndexWithCount();

    // Stored records that differ from what the faces give, so that a record taken over shows.
    constexpr qint64 kMarked = 4242;
    FontIndexer::StoredRecords stored;
    for (FontRecord record : first.records) {
        // The marked glyph count 4242 shows up only in records taken over from the stored set.
        record.glyphCount = kMarked;
        stored.insert(record.postScriptName, record);
    }
    // This stored record claims another file, so its path no longer matches its face.
    stored[QStringLiteral("GlyphoraFixed-Regular")].filePath = folder + QStringLiteral("/ailleurs.ttf");

    // The bold file's modification time moves 60 seconds later while its size stays the same.
    const QDateTime later = QFileInfo(folder + QStringLiteral("/plain-bold.ttf")).lastModified().addSecs(60);
    QFile bold(folder + QStringLiteral("/plain-bold.ttf"));
    ASSERT_TRUE(bold.open(QIODevice::ReadWrite));
    ASSERT_TRUE(bold.setFileTime(later, QFileDevice::FileModificationTime));
    bold.close();
    // The italic file gains four zero bytes, so its size changes.
    QFile italic(folder + QStringLiteral("/plain-italic.ttf"));
    ASSERT_TRUE(italic.open(QIODevice::Append));
    italic.write(QByteArray(4, '\0'));
    italic.close();

    // The second build passes an empty first argument and the stored records.
    const FontIndexer::BuildResult second = FontIndexer::buildIndexWithCount({}, stored);
    const QHash<QString, FontRecord> records = byName(second.records);
    const struct {
        const char* postScriptName;
        bool takenOver;
    } cases[] = {
        { "GlyphoraFixture-Regular", true },
        { "GlyphoraFixture-Bold", false }, // modified later
        { "GlyphoraFixture-Italic", false }, // another size
        { "GlyphoraFixed-Regular", false }, // stored for another file
        { "GlyphoraPair-Bold", true },
        { "GlyphoraVariable-Bold", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postScriptName);
        const QString name = QString::fromUtf8(c.postScriptName);
        ASSERT_TRUE(records.contains(name));
        EXPECT_EQ(records[name].glyphCount == kMarked, c.takenOver);
        // Every record's path lies inside the copied folder.
        EXPECT_TRUE(records[name].filePath.startsWith(folder + QLatin1Char('/')));
    }
    // Reuse neither adds nor drops faces.
    EXPECT_EQ(second.records.size(), first.records.size());

    // Each record's face in its file, for drawing it without reading the file first.
    EXPECT_EQ(second.faceIndices.value(QStringLiteral("GlyphoraFixture-Regular")), 0);
    EXPECT_EQ(second.faceIndices.value(QStringLiteral("GlyphoraPair-Bold")), 1);
    EXPECT_EQ(second.faceIndices.value(QStringLiteral("GlyphoraVariable-Bold")), 3 << 16);
}
