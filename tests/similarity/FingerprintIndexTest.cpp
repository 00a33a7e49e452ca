#include "similarity/FingerprintIndex.h"
#include "core/FingerprintVector.h"
#include "core/FontIndexStore.h"
#include "core/ScriptCoverage.h"
#include "similarity/Fingerprint.h"

#include "Eventually.h"
#include "Sandbox.h"
#include "SimilarityRule.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoro/QCoroTask>

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

quint64 script(const char* id)
{
    return ScriptCoverage::bit(QString::fromLatin1(id)).value();
}

FontRecord face(const QString& postScriptName, const QString& family, quint64 mask = 1, bool monospace = false)
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = family;
    record.scriptMask = mask;
    record.isMonospace = monospace;
    return record;
}

// A unit vector whose dot product with (1, 0) is exactly `score`.
QList<float> scoring(float score)
{
    return { score, std::sqrt(1 - score * score) };
}

using Result = QList<std::pair<QString, float>>;

Result names(const QList<FingerprintIndex::Match>& matches)
{
    Result result;
    for (const FingerprintIndex::Match& match : matches)
        result.append({ match.face.postScriptName, match.score });
    return result;
}

// A library in which every family shows one rule of the search.
struct SearchLibrary {
    QList<FontRecord> records {
        face("Src-Regular", "Src"),
        face("Src-Bold", "Src"),
        face("ArabSrc-Regular", "ArabSrc", script("arabic")),
        face("Arab-Regular", "Arab", script("arabic") | 1),
        face("Thai-Regular", "Thai", script("thai")),
        face("Cyr-Regular", "Cyr", script("cyrillic") | 1),
        face("Mono-Regular", "Mono", 1, true),
        face("Mono2-Regular", "Mono2", 1, true),
        face("Twin-A", "Twin"),
        face("Twin-B", "Twin"),
        face("Short-Regular", "Short"),
        face("Gone-Regular", "Gone"),
    };
    FingerprintIndex::Vectors vectors {
        { "Src-Regular", scoring(1) },
        { "Src-Bold", scoring(1) },
        { "ArabSrc-Regular", scoring(1) },
        { "Arab-Regular", scoring(0.875f) },
        { "Thai-Regular", scoring(0.75f) },
        { "Cyr-Regular", scoring(0.625f) },
        { "Mono-Regular", scoring(1) },
        { "Mono2-Regular", scoring(0.5f) },
        { "Twin-A", scoring(0.5f) },
        { "Twin-B", scoring(0.5f) },
        { "Short-Regular", { 1, 0, 0 } },
        { "Stranger", scoring(1) },
    };
};

} // namespace

TEST(FingerprintIndex, similarFacesFollowTheScriptMonospaceAndFamilyRules)
{
    struct Case {
        const char* what;
        QString source;
        bool latinOnly;
        qsizetype limit;
        Result expected;
    };
    const Case cases[] = {
        { "a Latin face with the filter sees none of the non-Latin scripts", "Src-Regular", true, 8,
            { { "Cyr-Regular", 0.625f }, { "Twin-A", 0.5f }, { "Short-Regular", 0 } } },
        { "without the filter every script comes back", "Src-Regular", false, 8,
            { { "ArabSrc-Regular", 1 }, { "Arab-Regular", 0.875f }, { "Thai-Regular", 0.75f },
                { "Cyr-Regular", 0.625f }, { "Twin-A", 0.5f }, { "Short-Regular", 0 } } },
        { "an Arabic face is never filtered", "ArabSrc-Regular", true, 8,
            { { "Src-Regular", 1 }, { "Arab-Regular", 0.875f }, { "Thai-Regular", 0.75f }, { "Cyr-Regular", 0.625f },
                { "Twin-A", 0.5f }, { "Short-Regular", 0 } } },
        { "a monospaced face meets only monospaced faces", "Mono-Regular", true, 8, { { "Mono2-Regular", 0.5f } } },
        { "a name no record carries excludes no family and meets proportional faces", "Stranger", true, 8,
            { { "Src-Regular", 1 }, { "Cyr-Regular", 0.625f }, { "Twin-A", 0.5f }, { "Short-Regular", 0 } } },
        { "the limit cuts the best ones", "Src-Regular", false, 2,
            { { "ArabSrc-Regular", 1 }, { "Arab-Regular", 0.875f } } },
        { "a face without a vector finds nothing", "Gone-Regular", false, 8, {} },
    };
    SearchLibrary library;
    FingerprintIndex index(nullptr);
    index.setVectors(library.vectors);
    for (const Case& c : cases)
        EXPECT_EQ(names(index.similar(c.source, library.records, c.limit, c.latinOnly)), c.expected) << c.what;

    FingerprintIndex empty(nullptr);
    EXPECT_TRUE(empty.similar(QStringLiteral("Src-Regular"), library.records, 8, false).isEmpty());
}

namespace {

// Debian 12 faces as the index stored them: PostScript name, family, monospace, coverage mask.
struct StoredFace {
    const char* postScriptName;
    const char* family;
    bool monospace;
    quint64 scriptMask;
    bool madeForNonLatin;
};
const StoredFace kDebianFaces[] = {
    { "NimbusMonoPS-Regular", "Nimbus Mono PS", true, 377548799, false },
    // The Latin designs that also cover Hebrew, Arabic, Lao or Indic scripts.
    { "FreeMono", "FreeMono", true, 412828827647, false },
    { "LiberationMono", "Liberation Mono", true, 444792831, false },
    { "DejaVuSansMono", "DejaVu Sans Mono", true, 2611868725247, false },
    { "NotoSansMono-Regular", "Noto Sans Mono", true, 226557951, false },
    { "DejaVuSans", "DejaVu Sans", false, 2611868860415, false },
    { "FreeSerif", "FreeSerif", false, 1086602608639, false },
    { "NimbusSans-Regular", "Nimbus Sans", false, 377548799, false },
    // Faces made for another script: no Latin row at all, or half of them (Noto Sans CJK).
    { "NotoSansArabic-Regular", "Noto Sans Arabic", false, 65536, true },
    { "NotoSansDevanagari-Regular", "Noto Sans Devanagari", false, 262144, true },
    { "NotoSansCJKjp-Regular", "Noto Sans CJK JP", false, 384880765, true },
    { "NotoSansHebrew-Regular", "Noto Sans Hebrew", false, 131072, true },
};

} // namespace

// Every stock Linux family covers Hebrew, Arabic or Lao besides Latin, so leaving out any face that merely
// covers one of those scripts left Nimbus Mono PS with Noto Sans Mono alone.
TEST(FingerprintIndex, theLatinSwitchLeavesOutFacesMadeForAnotherScriptNotLatinFacesCoveringOne)
{
    QList<FontRecord> records;
    FingerprintIndex::Vectors vectors;
    for (const StoredFace& stored : kDebianFaces) {
        EXPECT_EQ(FingerprintIndex::isMadeForNonLatinScript(stored.scriptMask), stored.madeForNonLatin)
            << stored.postScriptName;
        records.append(face(QString::fromLatin1(stored.postScriptName), QString::fromLatin1(stored.family),
            stored.scriptMask, stored.monospace));
        vectors.insert(QString::fromLatin1(stored.postScriptName), scoring(1));
    }
    FingerprintIndex index(nullptr);
    index.setVectors(vectors);
    // The families offered, in alphabetical order (the scores are all equal).
    const auto families = [&](const char* source, bool latinOnly) {
        QStringList result;
        for (const FingerprintIndex::Match& match : index.similar(QString::fromLatin1(source), records, 8, latinOnly))
            result.append(match.face.family);
        result.sort();
        return result.join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_EQ(families("NimbusMonoPS-Regular", true), "DejaVu Sans Mono, FreeMono, Liberation Mono, Noto Sans Mono");
    EXPECT_EQ(families("NimbusSans-Regular", true), "DejaVu Sans, FreeSerif");
    EXPECT_EQ(families("NimbusSans-Regular", false),
        "DejaVu Sans, FreeSerif, Noto Sans Arabic, Noto Sans CJK JP, Noto Sans Devanagari, Noto Sans Hebrew");
    // A face made for Arabic keeps every candidate; a Latin design that covers Arabic does not.
    EXPECT_EQ(families("NotoSansArabic-Regular", true),
        "DejaVu Sans, FreeSerif, Nimbus Sans, Noto Sans CJK JP, Noto Sans Devanagari, Noto Sans Hebrew");
    EXPECT_EQ(families("DejaVuSans", true), "FreeSerif, Nimbus Sans");
}

TEST(FingerprintIndex, vectorKeysAreCanonical)
{
    FingerprintIndex index(nullptr);
    index.setVectors(
        { { QStringLiteral("Cafe\u0301-Regular"), scoring(1) }, { QStringLiteral("Other"), scoring(0.5f) } });
    EXPECT_TRUE(index.vectors().contains(QStringLiteral("Caf\u00e9-Regular")));
    const QList<FontRecord> records { face(QStringLiteral("Caf\u00e9-Regular"), QStringLiteral("Cafe")),
        face(QStringLiteral("Other"), QStringLiteral("Other")) };
    EXPECT_EQ(
        names(index.similar(QStringLiteral("Cafe\u0301-Regular"), records, 8, false)), (Result { { "Other", 0.5f } }));

    QSignalSpy changed(&index, &FingerprintIndex::vectorsChanged);
    index.setVectors(
        { { QStringLiteral("Caf\u00e9-Regular"), scoring(1) }, { QStringLiteral("Other"), scoring(0.5f) } });
    EXPECT_EQ(changed.count(), 0);
}

// Above the threshold the dot products are spread over the pool; the result must be the one a single
// pass in record order gives, ties included.
TEST(FingerprintIndex, aLargeSearchGivesTheSequentialResult)
{
    const qsizetype count = FingerprintIndex::Dependencies().parallelSearchAbove + 700;
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1 << 24);
    };
    QList<FontRecord> records;
    FingerprintIndex::Vectors vectors;
    for (qsizetype i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Face%1").arg(i);
        records.append(face(name, QStringLiteral("Family%1").arg(i % 611), i % 7 == 0 ? script("chinese") : 1));
        // Few distinct values, so that many scores tie.
        QList<float> vector(16);
        for (float& value : vector)
            value = std::round(next() * 4) / 4;
        vectors.insert(name, vector);
    }
    const QString source = QStringLiteral("Face3");

    FingerprintIndex index(nullptr);
    index.setVectors(vectors);
    // The reference: one pass in record order, the best face of each family, families in first-met order.
    EXPECT_EQ(names(index.similar(source, records, 1000, true)),
        SimilarityRule::similar(records, vectors, source, true, 1000));
}

namespace {

struct BuildFixture {
    Sandbox sandbox;
    std::shared_ptr<FontIndexStore> store { FontIndexStore::open(sandbox.path(QStringLiteral("index.sqlite"))) };
    std::atomic<int> computed = 0;
    QSet<QString> failing;
    // The first entry of a face's vector: which design its file holds (1 unless set).
    QHash<QString, float> designs;
    // Each compute waits for a permit while `gated`.
    std::atomic<bool> gated = false;
    QSemaphore gate;

    FingerprintIndex::Dependencies dependencies()
    {
        FingerprintIndex::Dependencies result;
        result.buildThreads = 1;
        result.compute = [this](const FontRecord& record) -> std::optional<QList<float>> {
            if (gated)
                gate.acquire();
            ++computed;
            if (failing.contains(record.postScriptName))
                return std::nullopt;
            return QList<float> { designs.value(record.postScriptName, 1), float(record.postScriptName.size()) };
        };
        return result;
    }

    static QList<FontRecord> faces(int count)
    {
        QList<FontRecord> records;
        for (int i = 0; i < count; ++i)
            records.append(face(QStringLiteral("Face%1").arg(i), QStringLiteral("Family%1").arg(i)));
        return records;
    }
};

} // namespace

TEST(FingerprintIndex, aBuildReportsEveryHundredthVectorThenOneAndSavesWhatItMade)
{
    BuildFixture fixture;
    ASSERT_TRUE(fixture.store);
    FingerprintIndex index(fixture.store, fixture.dependencies());
    QList<double> progress;
    QList<bool> building;
    QObject::connect(&index, &FingerprintIndex::progressChanged, [&] { progress.append(index.progress()); });
    QObject::connect(&index, &FingerprintIndex::isBuildingChanged, [&] { building.append(index.isBuilding()); });

    QCoro::waitFor(index.build(BuildFixture::faces(250)));
    EXPECT_EQ(progress, (QList<double> { 0.4, 0.8, 1.0 }));
    EXPECT_EQ(building, (QList<bool> { true, false }));
    EXPECT_EQ(index.vectors().size(), 250);
    EXPECT_EQ(fixture.store->loadFingerprints(), index.vectors());
}

// A build right after the index was built from the files runs on fewer workers than the pool has: each
// holds a face open, and a worker per core made that moment the program's peak of memory. Every face
// still gets its vector.
TEST(FingerprintIndex, aBuildWithFewerWorkersRunsOnNoMoreThreadsAndMakesEveryVector)
{
    BuildFixture fixture;
    FingerprintIndex::Dependencies dependencies = fixture.dependencies();
    dependencies.buildThreads = 4;
    std::mutex lock;
    QSet<QThread*> threads;
    std::atomic<int> waiting = 0;
    const FingerprintIndex::Compute counted = dependencies.compute;
    dependencies.compute = [&](const FontRecord& record) {
        {
            const std::lock_guard guard(lock);
            threads.insert(QThread::currentThread());
        }
        ++waiting;
        return counted(record);
    };
    fixture.gated = true;
    FingerprintIndex index(fixture.store, dependencies);

    QCoro::Task<> building = index.build(BuildFixture::faces(64), 2);
    // Both workers hold a face before any lets go of it; whatever else the pool could run has had its
    // chance to start by then.
    const bool held = QTest::qWaitFor([&] { return waiting >= 2; }, kEventuallyMs);
    fixture.gate.release(64);
    EXPECT_TRUE(held);
    QCoro::waitFor(std::move(building));
    EXPECT_EQ(fixture.computed, 64);
    EXPECT_EQ(index.vectors().size(), 64);
    EXPECT_LE(threads.size(), 2);
}

// Faces that give no vector (no Latin letters to draw) used to be tried again at every build, which on a
// large library drew thousands of faces at every start. They are now remembered, in the store too, with
// the file they were tried on, and tried again only once that file changed; a face whose file could not
// be read as the record knows it is tried again at the next build.
TEST(FingerprintIndex, facesWithoutAVectorAreTriedAgainOnlyOnceTheirFileChanged)
{
    BuildFixture fixture;
    fixture.failing = { QStringLiteral("Face1"), QStringLiteral("Face2") };
    FingerprintIndex index(fixture.store, fixture.dependencies());
    // Face0 is known already: neither computed nor saved again.
    index.setVectors({ { QStringLiteral("Face0"), { 9, 9 } } });
    QList<FontRecord> faces = BuildFixture::faces(4);
    // Face1's file is there as its record says; Face2's is not (a disk away).
    faces[1].filePath = fixture.sandbox.path(QStringLiteral("Face1.ttf"));
    {
        QFile file(faces[1].filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("font");
    }
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(faces[1].filePath).constData(), &status), 0);
    faces[1].fileSize = status.st_size;
    faces[1].mtime = double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) / 1e9;
    faces[2].filePath = fixture.sandbox.path(QStringLiteral("absent/Face2.ttf"));

    QCoro::waitFor(index.build(faces));
    EXPECT_EQ(fixture.computed, 3);
    EXPECT_EQ(index.vectors().keys().size(), 2);
    EXPECT_FALSE(index.vectors().contains(QStringLiteral("Face1")));
    EXPECT_EQ(fixture.store->loadFingerprints().keys(), QStringList { QStringLiteral("Face3") });
    EXPECT_EQ(fixture.store->loadFingerprintMisses().keys(), QStringList { QStringLiteral("Face1") });
    EXPECT_EQ(index.progress(), 1.0);

    // Neither this index nor one over the same store at a later start tries Face1 again (the later one
    // draws Face0, which only the first one knew); Face2 is tried each time.
    QCoro::waitFor(index.build(faces));
    EXPECT_EQ(fixture.computed, 4);
    FingerprintIndex later(fixture.store, fixture.dependencies());
    EXPECT_TRUE(QCoro::waitFor(later.loadStored()));
    QCoro::waitFor(later.build(faces));
    EXPECT_EQ(fixture.computed, 6);

    // ...until its file changes.
    fixture.failing.clear();
    faces[1].mtime += 1;
    QCoro::waitFor(later.build(faces));
    EXPECT_EQ(fixture.computed, 8);
    EXPECT_TRUE(later.vectors().contains(QStringLiteral("Face1")));
    EXPECT_TRUE(fixture.store->loadFingerprintMisses().isEmpty());
}

TEST(FingerprintIndex, aBuildWithNothingToDoLeavesTheStoreUntouched)
{
    BuildFixture fixture;
    FingerprintIndex index(fixture.store, fixture.dependencies());
    index.setVectors({ { QStringLiteral("Face0"), { 1 } }, { QStringLiteral("Face1"), { 1 } } });
    QCoro::waitFor(index.build(BuildFixture::faces(2)));
    EXPECT_EQ(index.progress(), 1.0);
    EXPECT_FALSE(index.isBuilding());
    EXPECT_EQ(fixture.computed, 0);
    EXPECT_TRUE(fixture.store->loadFingerprints().isEmpty());

    // Without a store nothing happens at all.
    FingerprintIndex storeless(nullptr, fixture.dependencies());
    QSignalSpy building(&storeless, &FingerprintIndex::isBuildingChanged);
    QCoro::waitFor(storeless.build(BuildFixture::faces(2)));
    EXPECT_EQ(building.count(), 0);
    EXPECT_EQ(storeless.progress(), 0.0);
    EXPECT_EQ(fixture.computed, 0);
}

TEST(FingerprintIndex, aBuildAskedForWhileOneRunsIsDropped)
{
    BuildFixture fixture;
    fixture.gated = true;
    FingerprintIndex index(fixture.store, fixture.dependencies());
    QCoro::Task<> first = index.build(BuildFixture::faces(2));
    ASSERT_TRUE(index.isBuilding());

    QSignalSpy progress(&index, &FingerprintIndex::progressChanged);
    QCoro::Task<> second = index.build(BuildFixture::faces(5));
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(progress.count(), 0);

    fixture.gate.release(5);
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(fixture.computed, 2);
    EXPECT_EQ(index.vectors().size(), 2);
}

// Vectors of two drawing engines are never compared: the store keeps one engine's rows.
TEST(FingerprintIndex, storedRowsOfAnotherEngineAreDeletedBeforeTheyAreRead)
{
    const std::pair<std::optional<QString>, bool> cases[] = {
        { std::nullopt, false },
        { QStringLiteral("coregraphics"), false },
        { QString::fromLatin1(FingerprintVector::kEngine), true },
    };
    for (const auto& [engine, kept] : cases) {
        Sandbox sandbox;
        const QString path = sandbox.path(QStringLiteral("index.sqlite"));
        std::shared_ptr<FontIndexStore> store = FontIndexStore::open(path);
        ASSERT_TRUE(store);
        store->saveFingerprints({ { QStringLiteral("Old-Regular"), { 1, 0 } } });
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "DELETE FROM meta WHERE key='fingerprint_engine';", nullptr, nullptr, nullptr);
        if (engine) {
            const QByteArray sql = "INSERT INTO meta VALUES('fingerprint_engine','" + engine->toLatin1() + "');";
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);

        FingerprintIndex index(store);
        EXPECT_TRUE(QCoro::waitFor(index.loadStored()));
        EXPECT_EQ(index.vectors().contains(QStringLiteral("Old-Regular")), kept)
            << engine.value_or("none").toStdString();
        EXPECT_EQ(store->loadFingerprints().size(), kept ? 1 : 0);
    }
}

TEST(FingerprintIndex, theStoreIsReadOnceAndKeepsWhatABuildMadeBefore)
{
    BuildFixture fixture;
    fixture.store->keepFingerprintsOf(QString::fromLatin1(FingerprintVector::kEngine));
    fixture.store->saveFingerprints({ { QStringLiteral("Stored"), { 1, 2 } } });
    FingerprintIndex index(fixture.store, fixture.dependencies());
    QCoro::waitFor(index.build(BuildFixture::faces(1)));

    QSignalSpy changed(&index, &FingerprintIndex::vectorsChanged);
    EXPECT_TRUE(QCoro::waitFor(index.loadStored()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QSet<QString>(index.vectors().keyBegin(), index.vectors().keyEnd()),
        (QSet<QString> { QStringLiteral("Stored"), QStringLiteral("Face0") }));

    fixture.store->saveFingerprints({ { QStringLiteral("Later"), { 1, 2 } } });
    EXPECT_TRUE(QCoro::waitFor(index.loadStored()));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(index.vectors().contains(QStringLiteral("Later")));
}

// A face rebuilt from another design kept the vector of its old file, in memory and in the store, and so
// its old neighbours at 100 %. A vector now stands for the file it was made from: a record of another file
// drops it and has it made again, a save of records drops the stored one, and a vector made from a file
// that changed while it was drawn is not saved over the record of the new file.
TEST(FingerprintIndex, aVectorIsMadeAgainOnceItsFileChanged_theOldDesignsVectorWasKeptBefore)
{
    BuildFixture fixture;
    QList<FontRecord> faces = BuildFixture::faces(2);
    for (FontRecord& record : faces) {
        record.filePath = fixture.sandbox.path(record.postScriptName + QStringLiteral(".ttf"));
        record.fileSize = 100;
        record.mtime = 1000;
    }
    ASSERT_FALSE(fixture.store->replaceAll(faces));
    FingerprintIndex index(fixture.store, fixture.dependencies());
    QCoro::waitFor(index.build(faces));
    ASSERT_EQ(fixture.computed, 2);

    // Face0's file now holds another design.
    faces[0].mtime = 2000;
    fixture.designs.insert(QStringLiteral("Face0"), 7);
    ASSERT_FALSE(fixture.store->replaceAll(faces));
    EXPECT_EQ(fixture.store->loadFingerprints().keys(), QStringList { QStringLiteral("Face1") });
    QCoro::waitFor(index.build(faces));
    EXPECT_EQ(fixture.computed, 3);
    EXPECT_EQ(index.vectors().value(QStringLiteral("Face0")).value(0), 7);
    EXPECT_EQ(fixture.store->loadFingerprints(), index.vectors());

    // A later start reads the vectors back with the files they stand for: nothing to draw again.
    FingerprintIndex later(fixture.store, fixture.dependencies());
    EXPECT_TRUE(QCoro::waitFor(later.loadStored()));
    QCoro::waitFor(later.build(faces));
    EXPECT_EQ(fixture.computed, 3);

    // A vector drawn from the file as it was before the records moved on is not kept for the new one.
    const FontIndexStore::FileIdentity old { faces[1].filePath, faces[1].fileSize, faces[1].mtime };
    faces[1].mtime = 3000;
    ASSERT_FALSE(fixture.store->replaceAll(faces));
    ASSERT_FALSE(fixture.store->saveFingerprints(
        { { QStringLiteral("Face1"), { 5, 5 } } }, {}, { { QStringLiteral("Face1"), old } }));
    EXPECT_FALSE(fixture.store->loadFingerprints().contains(QStringLiteral("Face1")));
}
