#include "../core/IndexStoreTesting.h"
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryManager.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/UserLists.h"
#include "app/VisibleFamilies.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"
#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/PostScriptResolver.h"
#include "platform/RegisteredFontsNotifier.h"
#include "platform/Settings.h"
#include "platform/WorkPools.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "FaultyFileOps.h"
#include "Sandbox.h"
#include "SmallFileSystem.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A dot-named PostScript name is skipped by the indexer, so the system lists one descriptor more than
// the index holds records: the case that must still read the index back at the next start.
const QStringList kFixtures { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf"),
    QStringLiteral("mono.ttf"), QStringLiteral("dot-ps-name.ttf") };

struct LoadFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QString fonts = sandbox.copyFixtures(QStringLiteral("fonts"), kFixtures);
    StateBuilder builder;

    LoadFixture() { sandbox.setFontFolders({ fonts }); }

    std::unique_ptr<AppState> make(std::optional<QString> storePath = std::nullopt)
    {
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withStorePath(storePath.value_or(FontIndexStore::defaultURL()))
            .build();
    }

    static qint64 descriptorCount() { return FontIndexer::availableDescriptors(true).size(); }
};

// What a load shows: each status line and each progress value, in order.
struct Recorder {
    QStringList messages;
    QList<double> progress;

    explicit Recorder(AppState& state)
    {
        QObject::connect(&state.library(), &LibraryState::indexMessageChanged, &state,
            [this, &state] { messages.append(state.library().indexMessage()); });
        QObject::connect(&state.library(), &LibraryState::indexProgressChanged, &state,
            [this, &state] { progress.append(state.library().indexProgress()); });
    }
};

// Work a state left running on the pools (its fingerprint build saving, for one) holds the store open
// after the state went; a test that next changes the index's files waits for it, as the program's quit does.
void waitForBackgroundWork()
{
    WorkPools::utility().waitForDone();
    WorkPools::userInitiated().waitForDone();
    QThreadPool::globalInstance()->waitForDone();
}

const QString kReadingFolders = QStringLiteral("Lecture des dossiers surveillés…");
const QString kReadingIndex = QStringLiteral("Lecture de l'index…");

QStringList rebuildMessages(qint64 count)
{
    const QString n = QString::number(count);
    return { QStringLiteral("Analyse de %1 graisses…").arg(n), QStringLiteral("Analyse %1 / %2").arg(n, n),
        QStringLiteral("Enregistrement…"), QString() };
}

} // namespace

TEST(LibraryStateLoading, firstLaunchRebuildsAndTheNextReadsTheIndexBack)
{
    LoadFixture fixture;
    const qint64 count = LoadFixture::descriptorCount();
    QList<FontRecord> built;
    {
        auto state = fixture.make();
        Recorder recorder(*state);
        QCoro::waitFor(state->library().load());
        EXPECT_EQ(recorder.messages, QStringList { kReadingFolders } + rebuildMessages(count));
        EXPECT_EQ(recorder.progress, QList<double> { 1.0 });
        EXPECT_FALSE(state->library().isIndexing());
        built = state->library().allRecords();
        ASSERT_EQ(built.size(), count - 1);
        EXPECT_EQ(state->library().families().size(), 2);
        EXPECT_EQ(state->store()->indexedCount(), count);
        EXPECT_EQ(state->store()->loadAll(), built);
    }

    // The stored index is shown first; the watched folders are read after it.
    auto state = fixture.make();
    Recorder recorder(*state);
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(recorder.messages, (QStringList { kReadingIndex, kReadingFolders, QString() }));
    EXPECT_EQ(recorder.progress, QList<double> { 1.0 });
    EXPECT_EQ(state->library().allRecords(), built);
    EXPECT_FALSE(state->library().isIndexing());
}

TEST(LibraryStateLoading, aFontAddedSinceTheLastSaveRebuilds)
{
    LoadFixture fixture;
    QCoro::waitFor(fixture.make()->library().load());
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-italic.ttf")), fixture.fonts + QStringLiteral("/plain-italic.ttf")));
    // A new launch reads the font folders afresh.
    FontConfig::reinitialize();
    const qint64 count = LoadFixture::descriptorCount();

    // The stored index is shown until the rebuild replaces it.
    auto state = fixture.make();
    Recorder recorder(*state);
    QCoro::waitFor(state->library().load());
    // Said as a check of the library shown, not as an analysis of every face.
    EXPECT_EQ(recorder.messages,
        (QStringList {
            kReadingIndex, kReadingFolders, QStringLiteral("Vérification de la bibliothèque…"), QString() }));
    EXPECT_EQ(state->library().allRecords().size(), count - 1);
    EXPECT_EQ(state->store()->indexedCount(), count);
}

TEST(LibraryStateLoading, anEmptyTableWithAMatchingCountFallsThroughToARebuild)
{
    LoadFixture fixture;
    const qint64 count = LoadFixture::descriptorCount();
    {
        auto store = FontIndexStore::open(FontIndexStore::defaultURL());
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->replaceAll({}, count));
    }
    auto state = fixture.make();
    Recorder recorder(*state);
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(recorder.messages, QStringList({ kReadingIndex, kReadingFolders }) + rebuildMessages(count));
    EXPECT_EQ(state->store()->loadAll().size(), count - 1);
}

TEST(LibraryStateLoading, aLoadWhileOneRunsChangesNothing)
{
    LoadFixture fixture;
    auto state = fixture.make();
    QCoro::Task<> first = state->library().load();
    ASSERT_TRUE(state->library().isIndexing());
    const QString message = state->library().indexMessage();
    const double progress = state->library().indexProgress();
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    QSignalSpy messages(&state->library(), &LibraryState::indexMessageChanged);
    QSignalSpy progressSpy(&state->library(), &LibraryState::indexProgressChanged);

    QCoro::Task<> second = state->library().load();
    EXPECT_TRUE(second.isReady());
    EXPECT_TRUE(state->library().isIndexing());
    EXPECT_EQ(state->library().indexMessage(), message);
    EXPECT_EQ(state->library().indexProgress(), progress);
    EXPECT_EQ(indexing.count() + messages.count() + progressSpy.count(), 0);

    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(state->library().isIndexing());
    EXPECT_EQ(state->library().allRecords().size(), LoadFixture::descriptorCount() - 1);
}

// "Reconstruire l'index" during a load used to empty the store under it and return at once: the load went
// on taking the records it had read back for current and ended showing them while the store held none,
// so that the next start built everything again. The rebuild now waits for the running load, then
// rebuilds, and says so from its request to its end.
TEST(LibraryStateLoading, aRebuildAskedDuringALoadRebuildsOnceItEnds_itEmptiedTheStoreUnderTheLoadBefore)
{
    LoadFixture fixture;
    const qint64 count = LoadFixture::descriptorCount();
    QCoro::waitFor(fixture.make()->library().load());
    waitForBackgroundWork();

    // The next start's load is held on its pool once it shows the stored index.
    QThreadPool userInitiated;
    QThreadPool utility;
    QSemaphore release;
    std::atomic<bool> held { false };
    auto state = fixture.builder.withPools(&userInitiated, &utility).build();
    LibraryState& library = state->library();
    QObject::connect(&library, &LibraryState::allRecordsChanged, &library, [&] {
        if (userInitiated.maxThreadCount() == 1)
            return;
        userInitiated.setMaxThreadCount(1);
        userInitiated.start([&] {
            held = true;
            release.acquire();
        });
    });
    Recorder recorder(*state);
    QList<bool> rebuilding;
    QObject::connect(&library, &LibraryState::isRebuildingIndexChanged, &library,
        [&] { rebuilding.append(library.isRebuildingIndex()); });
    QCoro::Task<> loading = library.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, kEventuallyMs));
    QCoreApplication::processEvents();
    ASSERT_EQ(library.allRecords().size(), count - 1);
    ASSERT_TRUE(library.isIndexing());
    ASSERT_EQ(library.indexMessage(), kReadingIndex);
    const qsizetype heldMessages = recorder.messages.size();

    QCoro::Task<> rebuild = library.rebuildIndex();
    EXPECT_EQ(rebuilding, QList<bool> { true });
    EXPECT_EQ(state->store()->indexedCount(), count) << "emptied under the running load";
    // A second request while the first waits is that same rebuild.
    QCoro::Task<> again = library.rebuildIndex();

    release.release();
    QCoro::waitFor(std::move(rebuild));
    QCoro::waitFor(std::move(again));
    QCoro::waitFor(std::move(loading));
    EXPECT_FALSE(library.isIndexing());
    EXPECT_EQ(rebuilding, (QList<bool> { true, false }));
    // The held load ends first, then the rebuild runs.
    EXPECT_EQ(recorder.messages.mid(heldMessages),
        QStringList({ kReadingFolders, QString(), kReadingFolders }) + rebuildMessages(count));
    EXPECT_EQ(library.allRecords().size(), count - 1);
    EXPECT_EQ(state->store()->indexedCount(), count);
    EXPECT_EQ(state->store()->loadAll().size(), count - 1);
    userInitiated.waitForDone();
    utility.waitForDone();
}

// A session without a store used to look like any other while it kept nothing: the error now says that
// edits cannot be saved, and each edit says it was not.
TEST(LibraryStateLoading, aStoreThatCannotOpenGivesTheLoadErrorAndAnEmptyLibrary)
{
    LoadFixture fixture;
    // Not even a fresh index can be made where a file stands in place of its folder.
    const QString notAFolder = fixture.sandbox.path(QStringLiteral("data"));
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto state = fixture.make(notAFolder + QStringLiteral("/index.sqlite"));
    ASSERT_TRUE(state->library().loadError());
    EXPECT_TRUE(state->library().loadError()->startsWith(QStringLiteral("Ouverture de l'index impossible : ")))
        << state->library().loadError()->toStdString();
    EXPECT_TRUE(state->library().loadError()->endsWith(QStringLiteral(
        "Les favoris, collections, tags et collections intelligentes ne pourront pas être enregistrés.")))
        << state->library().loadError()->toStdString();
    EXPECT_EQ(state->store(), nullptr);
    state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("Modification non enregistrée : l'index n'a pas pu être ouvert."));
    EXPECT_TRUE(state->userLists().favorites().isEmpty());

    Recorder recorder(*state);
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().isIndexing());
    EXPECT_EQ(state->library().indexProgress(), 0);
    EXPECT_TRUE(recorder.messages.isEmpty());
    EXPECT_TRUE(state->library().allRecords().isEmpty());
    EXPECT_TRUE(state->library().families().isEmpty());
    QCoro::waitFor(state->library().rebuildIndex());
    EXPECT_TRUE(state->library().allRecords().isEmpty());
}

// Lists that could not be read used to come up empty, and edits made over them were lost; then a failed
// read ended the whole load (no activations, no folders, no library) behind an error page that stayed for
// the session. The load now goes on with the lists it could read and says the failure in a notice, which
// a later load that reads every list takes back.
TEST(LibraryStateLoading, aListThatCannotBeReadIsANoticeAndTheLoadGoesOn)
{
    LoadFixture fixture;
    {
        auto store = FontIndexStore::open(FontIndexStore::defaultURL());
        ASSERT_TRUE(store);
        store->setFavorite(QStringLiteral("Glyphora Fixture"), true);
    }
    auto state = fixture.make();
    ASSERT_FALSE(state->library().loadError());
    // Stands for a read that fails after opening (a disk error, a lock held in the old journal mode).
    sqlite3* db = FontIndexStoreTestAccess::db(*state->store());
    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tags RENAME TO tags_aside;", nullptr, nullptr, nullptr), SQLITE_OK);
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().loadError());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(
        state->notices().notice()->text.startsWith(QStringLiteral("Lecture des listes de l'index impossible : ")))
        << state->notices().notice()->text.toStdString();
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    EXPECT_EQ(state->library().allRecords().size(), LoadFixture::descriptorCount() - 1);
    EXPECT_TRUE(state->folderLibrary().isMonitoring() || state->folderLibrary().folders().isEmpty());
    EXPECT_FALSE(state->library().isIndexing());

    ASSERT_EQ(sqlite3_exec(db, "ALTER TABLE tags_aside RENAME TO tags;", nullptr, nullptr, nullptr), SQLITE_OK);
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->notices().notice());
    EXPECT_FALSE(state->library().loadError());
}

// A list that failed while it was being read was said as a write: "Lecture des listes de l'index
// impossible : Écriture impossible : …".
TEST(LibraryStateLoading, aListThatFailsWhileReadIsSaidAsAReadOnce)
{
    LoadFixture fixture;
    auto state = fixture.make();
    ASSERT_FALSE(state->library().loadError());
    // The statement prepares; its one row fails as it is read.
    sqlite3* db = FontIndexStoreTestAccess::db(*state->store());
    ASSERT_EQ(sqlite3_exec(db,
                  "DROP TABLE tags; CREATE VIEW tags AS SELECT 'Alpha' AS family, abs(-9223372036854775808) AS tag;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    QCoro::waitFor(state->library().load());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(
        state->notices().notice()->text, QStringLiteral("Lecture des listes de l'index impossible : integer overflow"));
}

// Listing every font at each start took seconds on a large library: a stamp of what the system offers,
// saved with the records, stands for the listing while it is unchanged. A stale stamp used to let a
// matching count vouch for the records, so that a font replaced by another while the program was closed
// (the same number of faces) stayed listed, pointing at a deleted file, at this and every later start; a
// font rewritten in place (which leaves the stamp as it was) kept its old record for ever. The records are
// now compared with the disk file by file, reused where unchanged, and the new stamp is saved only with
// records so confirmed; the start after that lists nothing.
TEST(LibraryStateLoading, theLibraryIsTheDiskAfterChangesMadeWhileClosed_aMatchingCountKeptStaleRecordsBefore)
{
    enum class Change { none, swap, move, rewriteInPlace };
    const struct {
        const char* name;
        bool stampCurrent;
        bool countRight;
        Change change;
        bool checks; // the stamp alone does not vouch for the records
    } cases[] = {
        { "stamp and count current", true, true, Change::none, false },
        { "stamp current, count wrong", true, false, Change::none, false },
        { "stamp stale, count right", false, true, Change::none, true },
        { "stamp stale, count wrong", false, false, Change::none, true },
        { "a font swapped for another, the count unchanged", true, true, Change::swap, true },
        { "a font moved to another folder", true, true, Change::move, true },
        { "a font rewritten in place, its folder unchanged", true, true, Change::rewriteInPlace, true },
    };
    const QString checking = QStringLiteral("Vérification de la bibliothèque…");
    const auto byName = [](const QList<FontRecord>& records) {
        QMap<QString, FontRecord> map;
        for (const FontRecord& record : records)
            map.insert(record.postScriptName, record);
        return map;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture fixture;
        QCoro::waitFor(fixture.make()->library().load());
        const QString bold = fixture.fonts + QStringLiteral("/plain-bold.ttf");
        switch (c.change) {
        case Change::none:
            break;
        case Change::swap:
            ASSERT_TRUE(QFile::remove(fixture.fonts + QStringLiteral("/mono.ttf")));
            ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-italic.ttf")),
                fixture.fonts + QStringLiteral("/plain-italic.ttf")));
            break;
        case Change::move:
            ASSERT_TRUE(QDir(fixture.fonts).mkdir(QStringLiteral("sub")));
            ASSERT_TRUE(QFile::rename(bold, fixture.fonts + QStringLiteral("/sub/plain-bold.ttf")));
            break;
        case Change::rewriteInPlace: {
            // The same bytes at a later time: the stored record stands for another version of the file.
            const struct timespec later[2]
                = { { 0, UTIME_OMIT }, { QFileInfo(bold).lastModified().toSecsSinceEpoch() + 60, 0 } };
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(bold).constData(), later, 0), 0);
            break;
        }
        }
        // A new launch reads the font folders afresh.
        FontConfig::reinitialize();
        const QByteArray current = FontSystem::sourcesStamp();
        {
            auto store = FontIndexStore::open(FontIndexStore::defaultURL());
            ASSERT_TRUE(store);
            sqlite3* db = FontIndexStoreTestAccess::db(*store);
            // What the stored record of a rewritten file would still say.
            if (c.change == Change::rewriteInPlace) {
                ASSERT_EQ(sqlite3_exec(db, "UPDATE fonts SET glyph_count=4242 WHERE ps_name='GlyphoraFixture-Bold';",
                              nullptr, nullptr, nullptr),
                    SQLITE_OK);
            }
            ASSERT_EQ(store->recordSources().stamp == current,
                c.change == Change::none || c.change == Change::rewriteInPlace);
            if (!c.stampCurrent) {
                ASSERT_FALSE(store->setSourcesStamp("stale"));
            }
            if (!c.countRight) {
                ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value='999' WHERE key='count';", nullptr, nullptr, nullptr),
                    SQLITE_OK);
            }
        }
        auto state = fixture.make();
        Recorder recorder(*state);
        QCoro::waitFor(state->library().load());
        EXPECT_EQ(recorder.messages.contains(checking), c.checks) << recorder.messages.join(u'|').toStdString();
        EXPECT_EQ(state->store()->recordSources().stamp, current);
        if (c.change != Change::none) {
            // The library is the disk: what a build from nothing gives.
            EXPECT_EQ(byName(state->library().allRecords()), byName(FontIndexer::buildIndex()));
            EXPECT_EQ(byName(state->store()->loadAll()), byName(state->library().allRecords()));
        }
        if (c.checks) {
            EXPECT_EQ(state->store()->indexedCount(), LoadFixture::descriptorCount());
        }

        // The next start finds the stamp current and lists nothing.
        auto next = fixture.make();
        Recorder again(*next);
        QCoro::waitFor(next->library().load());
        EXPECT_EQ(again.messages, (QStringList { kReadingIndex, kReadingFolders, QString() }));
        EXPECT_EQ(byName(next->library().allRecords()), byName(state->library().allRecords()));
    }
}

// The records read back say where each face lies in its file: samples are drawn at once, before any
// listing of the fonts (which an unchanged stamp spares) has told the process's resolver.
TEST(LibraryStateLoading, theStoredIndexTellsWhereEachFaceLies)
{
    LoadFixture fixture;
    QCoro::waitFor(fixture.make()->library().load());
    PostScriptResolver::shared().clear();
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    const std::optional<FaceLocation> bold
        = PostScriptResolver::shared().resolve(QStringLiteral("GlyphoraFixture-Bold"));
    ASSERT_TRUE(bold);
    EXPECT_EQ(*bold, (FaceLocation { fixture.fonts + QStringLiteral("/plain-bold.ttf"), 0 }));
}

// A rebuild takes over the stored record of a face whose file did not change, unless another revision of
// the extraction made it.
TEST(LibraryStateLoading, aRebuildTakesOverTheRecordsOfUnchangedFiles)
{
    for (const bool sameRevision : { true, false }) {
        SCOPED_TRACE(sameRevision ? "same extraction" : "another extraction");
        LoadFixture fixture;
        QCoro::waitFor(fixture.make()->library().load());
        {
            auto store = FontIndexStore::open(FontIndexStore::defaultURL());
            ASSERT_TRUE(store);
            sqlite3* db = FontIndexStoreTestAccess::db(*store);
            ASSERT_EQ(sqlite3_exec(db, "UPDATE fonts SET glyph_count=4242 WHERE ps_name='GlyphoraFixture-Bold';",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            if (!sameRevision) {
                ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value='0' WHERE key='extraction_revision';", nullptr,
                              nullptr, nullptr),
                    SQLITE_OK);
            }
        }
        ASSERT_TRUE(QFile::copy(
            Sandbox::fixture(QStringLiteral("plain-italic.ttf")), fixture.fonts + QStringLiteral("/plain-italic.ttf")));
        FontConfig::reinitialize();

        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        const std::optional<FontRecord> bold = state->library().record(QStringLiteral("GlyphoraFixture-Bold"));
        ASSERT_TRUE(bold);
        EXPECT_EQ(bold->glyphCount == 4242, sameRevision);
        EXPECT_TRUE(state->library().record(QStringLiteral("GlyphoraFixture-Italic")));
    }
}

// A damaged index used to open as if whole; it is now kept aside, and the notice says where.
TEST(LibraryStateLoading, aDamagedIndexIsKeptAsideAndTheNoticeSaysWhere)
{
    LoadFixture fixture;
    QFile file(FontIndexStore::defaultURL());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, '\x17'));
    file.close();
    auto state = fixture.make();
    EXPECT_FALSE(state->library().loadError());
    ASSERT_NE(state->store(), nullptr);
    const QString kept = FontIndexStore::defaultURL() + QStringLiteral(".damaged-");
    const QStringList aside = QDir(QFileInfo(kept).path()).entryList({ QStringLiteral("index.sqlite.damaged-*") });
    EXPECT_EQ(aside.size(), 1);
    // Said once the library is shown, when the window is there to show it.
    EXPECT_FALSE(state->notices().notice());
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().allRecords().isEmpty());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(state->notices().notice()->text.contains(kept)) << state->notices().notice()->text.toStdString();
}

// The pages of the index are read beside the first reading of its records, not before the window: a page
// that does not read is found there and ends as a damage found at opening does. The file is kept aside as
// found, nothing read from it is shown, the library is built from the fonts, the lists start empty and
// the notice says where the file went.
TEST(LibraryStateLoading, aDamagedPageFoundOnTheBackgroundReadEndsAsADamagedIndexDoes)
{
    LoadFixture fixture;
    const QString index = FontIndexStore::defaultURL();
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
    }
    // The state's own fingerprint build may still be saving: its save landing after the file is spoiled
    // (or over the large set below) would leave nothing damaged to find.
    waitForBackgroundWork();
    {
        const std::unique_ptr<FontIndexStore> store = FontIndexStore::open(index);
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->saveFingerprints(manyFingerprints()));
    }
    const QByteArray bytes = spoilMiddlePages(index);
    ASSERT_FALSE(bytes.isEmpty());

    auto state = fixture.make();
    ASSERT_NE(state->store(), nullptr);
    const QDir data(QFileInfo(index).path());
    EXPECT_TRUE(data.entryList({ QStringLiteral("index.sqlite.damaged-*") }).isEmpty()) << "left to the load";
    QSignalSpy records(&state->library(), &LibraryState::allRecordsChanged);
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().loadError());
    const QStringList aside = data.entryList({ QStringLiteral("index.sqlite.damaged-*") });
    ASSERT_FALSE(aside.isEmpty());
    QFile kept(data.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    EXPECT_EQ(records.count(), 1) << "only the records built from the fonts are shown";
    EXPECT_TRUE(state->library().record(QStringLiteral("GlyphoraFixture-Regular")));
    EXPECT_TRUE(state->userLists().favorites().isEmpty());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(state->notices().notice()->text.contains(data.filePath(aside.first())))
        << state->notices().notice()->text.toStdString();
    state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixed"));
    state.reset();
    state = fixture.make();
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixed") });
}

// Listing every font folder for the watch held the window before the stored index was read. The watch
// now starts with the first load, once the stored index is shown, and a font added between the start
// and the watch is still found: by the load's own check of the index against the disk.
TEST(LibraryStateLoading, theRegistryWatchStartsWithTheFirstLoadAndMissesNoEarlierChange)
{
    LoadFixture fixture;
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
    }
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    auto state = fixture.make();
    EXPECT_FALSE(notifier.isWatching()) << "not before the window";
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-italic.ttf")), fixture.fonts + QStringLiteral("/plain-italic.ttf")));
    FontConfig::reinitialize();
    QCoro::waitFor(state->library().load());
    EXPECT_TRUE(notifier.isWatching());
    EXPECT_TRUE(notifier.watchedFolders().contains(QDir::cleanPath(fixture.fonts)));
    EXPECT_TRUE(state->library().record(QStringLiteral("GlyphoraFixture-Italic")));
    // A font added right after the load is announced by the watch.
    QSignalSpy announced(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);
    ASSERT_TRUE(
        QFile::copy(Sandbox::fixture(QStringLiteral("color.ttf")), fixture.fonts + QStringLiteral("/color.ttf")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(std::chrono::milliseconds(1000));
            return announced.count() > 0;
        },
        10000));
    state.reset();
    EXPECT_FALSE(notifier.isWatching()) << "the watch this state started stops with it";
}

// A user fonts folder that was not there when the program started, made while it runs by a first font put
// in by hand (`mkdir -p ~/.local/share/fonts/X`), was never looked at: its fonts stayed out of the library for
// minutes, until an unrelated change or a restart, though fc-list listed them at once. They are in the
// library within seconds now.
TEST(LibraryStateLoading, mendedAFontPutInAUserFontsFolderMadeWhileRunningIsInTheLibraryWithinSeconds)
{
    LoadFixture fixture;
    const QString folder = Paths::userFontsFolder() + QStringLiteral("/Mes polices");
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    ASSERT_TRUE(RegisteredFontsNotifier::instance().isWatching());
    ASSERT_FALSE(QFileInfo::exists(Paths::userFontsFolder()));
    ASSERT_FALSE(state->library().record(QStringLiteral("GlyphoraFixture-Italic")));

    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("plain-italic.ttf")), folder + QStringLiteral("/plain-italic.ttf")));
    // The watch's second and the re-sync's 1.5 s, on virtual time.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            fixture.scheduler.advance(std::chrono::milliseconds(250));
            return state->library().record(QStringLiteral("GlyphoraFixture-Italic")).has_value();
        },
        kEventuallyMs));
}

// After an unclean stop the write-ahead journal still holds the index's pages, and SQLite reads them from
// there: a file overwritten by anything at all then opened as if whole, was neither kept aside nor
// reported, and only looked like an index until its journal was folded back. It is now kept aside with
// its journals, as found, and the fresh index keeps what the session does.
TEST(LibraryStateLoading, aDamagedIndexWithItsJournalBesideItIsKeptAsideAndTheNewOneKeepsTheEdits)
{
    LoadFixture fixture;
    const QString index = FontIndexStore::defaultURL();
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
        state->userLists().setTag(QStringLiteral("titre"), { QStringLiteral("Glyphora Fixture") }, true);
        // The files as a killed program leaves them: the journals beside the index, nothing folded back.
        for (const char* suffix : { "", "-wal", "-shm" }) {
            const QString name = index + QLatin1String(suffix);
            ASSERT_TRUE(QFile::exists(name)) << suffix;
            ASSERT_TRUE(QFile::copy(name, name + QStringLiteral(".unclean")));
        }
    }
    // A connection the state's background work still holds would fold and remove the journals put back
    // below when it closes.
    waitForBackgroundWork();
    for (const char* suffix : { "", "-wal", "-shm" }) {
        const QString name = index + QLatin1String(suffix);
        QFile::remove(name);
        ASSERT_TRUE(QFile::rename(name + QStringLiteral(".unclean"), name));
    }
    QByteArray noise(qMax<qint64>(QFileInfo(index).size(), 4096), '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QFile damaged(index);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(noise);
    damaged.close();

    auto state = fixture.make();
    ASSERT_NE(state->store(), nullptr);
    EXPECT_FALSE(state->library().loadError());
    const QStringList aside = QDir(QFileInfo(index).path()).entryList({ QStringLiteral("index.sqlite.damaged-*") });
    ASSERT_EQ(aside.size(), 3) << aside.join(QLatin1Char(' ')).toStdString();
    const QString kept = QFileInfo(index).path() + QLatin1Char('/') + aside.first();
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), noise);
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("-shm")));

    QCoro::waitFor(state->library().load());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(state->notices().notice()->text.contains(kept)) << state->notices().notice()->text.toStdString();
    EXPECT_TRUE(state->userLists().favorites().isEmpty());
    state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
    state.reset();
    state = fixture.make();
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
}

// A FIFO (or anything but a regular file) in place of one of the program's files used to hang the start
// before a window appeared. Each is read without blocking, found unreadable and kept aside.
TEST(LibraryStateLoading, fifosInPlaceOfOurFilesNeverHoldTheStart)
{
    LoadFixture fixture;
    const QStringList files { ActivationManager::stateFilePath(), FolderLibrary::stateFilePath(),
        MigrationManifest::defaultPath(), Settings::defaultFilePath() };
    for (const QString& file : files) {
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0) << file.toStdString();
    }
    Settings settings;
    StateBuilder builder;
    auto state = builder.withScheduler(&fixture.scheduler)
                     .withSettings(&settings)
                     .withStorePath(FontIndexStore::defaultURL())
                     .build();
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().loadError());
    EXPECT_FALSE(state->library().allRecords().isEmpty());
    // The manifest is only ever read: a FIFO there stays, unread, and counts as unreadable.
    EXPECT_TRUE(MigrationManifest::loadChecked().unreadable);
    for (const QString& file :
        { ActivationManager::stateFilePath(), FolderLibrary::stateFilePath(), Settings::defaultFilePath() }) {
        const QFileInfo info(file);
        EXPECT_EQ(info.dir().entryList({ info.fileName() + QStringLiteral(".unreadable-*") }, QDir::System).size(), 1)
            << file.toStdString();
    }
}

// An activation list or a watched-folders list that did not read (a FIFO, a device, garbage) was kept
// aside without a word, and every watched folder vanished from the sidebar. The start-up notice now names
// the file and where it was kept, as it does for the index.
TEST(LibraryStateLoading, aListOfOursThatDoesNotReadIsKeptAsideAndTheNoticeNamesIt)
{
    struct Case {
        const char* what;
        std::function<bool(const QString&)> spoil;
    };
    const Case cases[] = {
        { "a FIFO", [](const QString& file) { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; } },
        { "a device", [](const QString& file) { return QFile::link(QStringLiteral("/dev/zero"), file); } },
        { "garbage",
            [](const QString& file) {
                QFile garbage(file);
                return garbage.open(QIODevice::WriteOnly) && garbage.write("[\"/a.otf\", 4") > 0;
            } },
    };
    for (const bool folders : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (folders ? "watched folders, " : "activations, ") << c.what);
            LoadFixture fixture;
            const QString file = folders ? FolderLibrary::stateFilePath() : ActivationManager::stateFilePath();
            ASSERT_TRUE(c.spoil(file));
            auto state = fixture.make();
            QCoro::waitFor(state->library().load());
            const QFileInfo info(file);
            const QStringList aside = info.dir().entryList(
                { info.fileName() + QStringLiteral(".unreadable-*") }, QDir::AllEntries | QDir::System | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1);
            ASSERT_TRUE(state->notices().notice());
            EXPECT_TRUE(state->notices().notice()->isError);
            EXPECT_TRUE(state->notices().notice()->text.contains(QStringLiteral("« %1 » était illisible").arg(file)))
                << state->notices().notice()->text.toStdString();
            EXPECT_TRUE(state->notices().notice()->text.contains(info.dir().filePath(aside.first())))
                << state->notices().notice()->text.toStdString();
        }
    }
}

// A data folder that could not be written gave "damaged and could not be set aside" and an empty library:
// no activation reapplied, no watched folder read. The program now runs with what reads, and says that
// nothing will be saved. (The tests write anything as root: the store is told what it may not write.)
TEST(LibraryStateLoading, aDataFolderThatCannotBeWrittenRunsWithWhatReadsAndSaysNothingWillBeSaved)
{
    LoadFixture fixture;
    const QString watched
        = fixture.sandbox.copyFixtures(QStringLiteral("watched"), { QStringLiteral("plain-italic.ttf") });
    const QString italic = watched + QStringLiteral("/plain-italic.ttf");
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
        QCoro::waitFor(state->library().addWatchedFolder({ watched }));
        QCoro::waitFor(state->activation().activate({ italic }));
        ASSERT_TRUE(state->activation().activePaths().contains(italic));
    }
    const QString index = FontIndexStore::defaultURL();
    const QString data = QFileInfo(index).path();
    const auto bytesOf = [&index] {
        QFile file(index);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    ASSERT_FALSE(before.isEmpty());

    StateBuilder builder;
    auto state = builder.withScheduler(&fixture.scheduler)
                     .withSettings(&fixture.settings)
                     .withStorePath(FontIndexStore::defaultURL())
                     .withIndexWriteAccess([data](const QString& path) {
                         return path != data && !path.startsWith(data + QLatin1Char('/'));
                     })
                     .build();
    EXPECT_FALSE(state->library().loadError());
    ASSERT_NE(state->store(), nullptr);
    QCoro::waitFor(state->library().load());
    EXPECT_FALSE(state->library().allRecords().isEmpty());
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    EXPECT_TRUE(state->activation().activePaths().contains(italic));
    ASSERT_FALSE(state->folderLibrary().folders().isEmpty());
    EXPECT_TRUE(state->folderLibrary().files().value(state->folderLibrary().folders().first().id).contains(italic));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« %1 » ne peut pas être écrit : Glyphora montre ce qu'il a pu lire, mais rien ne sera "
                       "enregistré.")
            .arg(Paths::displayPath(data)));
    // A star that fills for the session only is gone at the next start: the edit is refused and said.
    state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixed"));
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(state->notices().notice()->text.endsWith(
        QStringLiteral("« Glyphora Fixed » n'a pas pu être ajouté aux favoris. « %1 » ne peut pas être écrit : "
                       "rien n'est enregistré pendant cette session.")
            .arg(data)))
        << state->notices().notice()->text.toStdString();
    state.reset();
    EXPECT_EQ(bytesOf(), before);
    EXPECT_TRUE(QDir(data).entryList({ QStringLiteral("index.sqlite.*") }).isEmpty());
}

// A start on a full data folder took the refusal of the disk for a damaged index: "index.sqlite" went aside
// as damaged, a 0-byte index took its place and was rebuilt, and the favourites, collections and tags
// vanished from view. On a 2 MB file system filled to its last page, the index now stays where it is and
// is read with its records and lists, the notice says there is no room, and a favourite that cannot be
// saved is said and not shown; the index's files are left byte for byte. (Mounting needs root.)
TEST(LibraryStateLoading, aStartOnAFullDataFolderKeepsTheIndexAndItsListsAndSaysThereIsNoRoom)
{
    LoadFixture fixture;
    const QString data = QFileInfo(FontIndexStore::defaultURL()).path();
    SmallFileSystem disk(data, 2 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    qsizetype recordCount = 0;
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixture"));
        recordCount = state->library().allRecords().size();
    }
    waitForBackgroundWork();
    ASSERT_GT(recordCount, 0);
    ASSERT_TRUE(disk.fill());
    // The index's files; the JSON lists beside them have their own writer.
    QMap<QString, QByteArray> before;
    for (const QString& name : QDir(data).entryList({ QStringLiteral("index.sqlite*") }, QDir::Files)) {
        QFile file(data + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            before.insert(name, file.readAll());
    }
    ASSERT_TRUE(before.contains(QStringLiteral("index.sqlite")));

    auto state = fixture.make();
    EXPECT_FALSE(state->library().loadError());
    ASSERT_NE(state->store(), nullptr);
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(state->library().allRecords().size(), recordCount);
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_TRUE(state->notices().notice()->text.contains(
        QStringLiteral("Pas assez d'espace pour enregistrer la bibliothèque dans « %1 »")
            .arg(Paths::displayPath(data))))
        << state->notices().notice()->text.toStdString();
    EXPECT_FALSE(state->notices().notice()->text.contains(QStringLiteral("endommagé")));

    state->userLists().toggleFavorite(QStringLiteral("Glyphora Fixed"));
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->text.endsWith(QStringLiteral(
        "« Glyphora Fixed » n'a pas pu être ajouté aux favoris. Pas assez d'espace pour enregistrer la bibliothèque.")))
        << state->notices().notice()->text.toStdString();
    state.reset();
    waitForBackgroundWork();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile file(data + QLatin1Char('/') + it.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << it.key().toStdString();
        EXPECT_EQ(file.readAll(), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(QDir(data).entryList({ QStringLiteral("*.damaged-*") }).isEmpty());
}

TEST(LibraryStateLoading, everyLoadRereadsTheUserLists)
{
    LoadFixture fixture;
    QString collectionId;
    {
        auto store = FontIndexStore::open(FontIndexStore::defaultURL());
        ASSERT_TRUE(store);
        store->setFavorite(QStringLiteral("Glyphora Fixture"), true);
        collectionId = store->createCollection(QStringLiteral("Titres"));
        store->addToCollection(collectionId, { QStringLiteral("Glyphora Fixed") });
        for (int i = 0; i < 45; ++i)
            store->noteRecent(QStringLiteral("Famille %1").arg(i));
    }
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Glyphora Fixture") });
    ASSERT_EQ(state->userLists().collections().size(), 1);
    EXPECT_EQ(state->userLists().collections().first().name, QStringLiteral("Titres"));
    EXPECT_EQ(
        state->userLists().collectionCache().value(collectionId), QSet<QString> { QStringLiteral("Glyphora Fixed") });
    EXPECT_EQ(state->userLists().recents().size(), 40);
    EXPECT_EQ(state->userLists().recents().first(), QStringLiteral("Famille 44"));

    // Equal favourites are stored silently; collections have no equality and always notify.
    QSignalSpy favorites(&state->userLists(), &UserLists::favoritesChanged);
    QSignalSpy collections(&state->userLists(), &UserLists::collectionsChanged);
    QCoro::waitFor(state->library().load());
    EXPECT_EQ(favorites.count(), 0);
    EXPECT_EQ(collections.count(), 1);
}

TEST(LibraryStateLoading, adobeFontsIdsComeFromTheCreativeCloudCachePath)
{
    const struct {
        const char* path;
        std::optional<QString> id;
    } cases[] = {
        { "/home/ana/.local/share/Adobe/CoreSync/plugins/livetype/.r/.12345.otf", QStringLiteral("12345") },
        { "/x/CoreSync/plugins/livetype/.r/.777", QStringLiteral("777") },
        { "/x/CoreSync/plugins/livetype/.r/..otf", std::nullopt },
        { "/x/coresync/plugins/livetype/.r/.12345.otf", std::nullopt },
        { "/usr/share/fonts/truetype/12345.otf", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryState::adobeFontsID(QString::fromUtf8(c.path)), c.id) << c.path;
}

TEST(LibraryStateLoading, filesMovedByAnInterruptedMigrationAreActiveAfterTheNextStart)
{
    LoadFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    QDir().mkpath(userFonts + QStringLiteral("/Foundry"));
    ASSERT_TRUE(
        QFile::copy(fixture.fonts + QStringLiteral("/plain-regular.ttf"), userFonts + QStringLiteral("/A.ttf")));
    ASSERT_TRUE(
        QFile::copy(fixture.fonts + QStringLiteral("/plain-bold.ttf"), userFonts + QStringLiteral("/Foundry/B.ttf")));
    ASSERT_TRUE(QFile::copy(fixture.fonts + QStringLiteral("/mono.ttf"), userFonts + QStringLiteral("/C.ttf")));
    {
        // Stopped right after the second file moved.
        FaultyFileOps counting;
        const QStringList log = [&] {
            Sandbox twin;
            QDir().mkpath(Paths::userFontsFolder() + QStringLiteral("/Foundry"));
            for (const QString& name :
                { QStringLiteral("A.ttf"), QStringLiteral("Foundry/B.ttf"), QStringLiteral("C.ttf") })
                QFile::copy(
                    fixture.fonts + QStringLiteral("/mono.ttf"), Paths::userFontsFolder() + QLatin1Char('/') + name);
            LibraryMover::migrate(false, {}, {}, counting);
            return counting.log;
        }();
        int moves = 0;
        int stop = 0;
        for (int i = 0; i < log.size() && !stop; ++i) {
            if (log.at(i).startsWith(QStringLiteral("rename ")) && log.at(i).contains(QStringLiteral("/fonts/"))
                && ++moves == 2)
                stop = i + 1;
        }
        ASSERT_GT(stop, 0);
        FaultyFileOps stopping;
        stopping.stopAfter = stop;
        EXPECT_THROW(LibraryMover::migrate(false, {}, {}, stopping), FaultyFileOps::Stopped);
    }
    const QString library = LibraryMover::managedLibraryURL();
    const QStringList moved { library + QStringLiteral("/A.ttf"), library + QStringLiteral("/B.ttf") };
    for (const QString& path : moved)
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();

    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    for (const QString& path : moved)
        EXPECT_TRUE(state->activation().activePaths().contains(path)) << path.toStdString();
    EXPECT_EQ(state->activation().activePaths().size(), 2);
    EXPECT_FALSE(QFile::exists(MigrationManifest::journalPath(MigrationManifest::defaultPath())));
    ASSERT_FALSE(state->folderLibrary().folders().isEmpty());
    EXPECT_TRUE(state->folderLibrary().folders().first().isManagedLibrary);
}

// A restore on a full disk brought the fonts back, but its record and the active set still named their
// library copies: the next start, with room again, showed them managed and active.
TEST(LibraryStateLoading, fontsARestoreBroughtBackLeaveTheRecordAndTheActiveSetAtTheNextStart)
{
    LoadFixture fixture;
    const QString userFonts = Paths::userFontsFolder();
    QDir().mkpath(userFonts);
    for (const QString& name : { QStringLiteral("plain-regular.ttf"), QStringLiteral("mono.ttf") })
        ASSERT_TRUE(QFile::copy(fixture.fonts + QLatin1Char('/') + name, userFonts + QLatin1Char('/') + name));
    ASSERT_TRUE(LibraryMover::migrate(false, {}, {}).ok());
    ASSERT_TRUE(LibraryMover::settle());
    const QStringList managed = LibraryManager::managedPaths(MigrationManifest::load());
    ASSERT_EQ(managed.size(), 2);
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        ASSERT_TRUE(QCoro::waitFor(state->activation().activate(managed)));
    }
    waitForBackgroundWork();
    FaultyFileOps full;
    full.diskFullFrom = 1;
    const LibraryMover::RestoreResult restored = LibraryMover::restoreAll({}, {}, full);
    ASSERT_EQ(restored.report.restored, 2);
    ASSERT_TRUE(restored.manifestNotSaved);
    ASSERT_EQ(MigrationManifest::load().entries.size(), 2);

    {
        auto state = fixture.make();
        LibraryManager manager(*state);
        ASSERT_TRUE(manager.isMigrated());
        QCoro::waitFor(state->library().load());
        EXPECT_FALSE(manager.isMigrated());
        for (const QString& path : managed)
            EXPECT_FALSE(state->activation().activePaths().contains(path)) << path.toStdString();
    }
    waitForBackgroundWork();
    EXPECT_TRUE(MigrationManifest::load().entries.isEmpty());
    auto next = fixture.make();
    for (const QString& path : managed)
        EXPECT_FALSE(next->activation().activePaths().contains(path)) << path.toStdString();
}

// A start used to group, sort and fold every face it read back before it showed a family. The families
// and their folded search texts saved beside the records now stand for that work while they describe
// those very records in the current form; otherwise the records are grouped again, and the same families
// are shown either way. A planted search text shows which of the two a start took.
TEST(LibraryStateLoading, storedFamiliesStandForTheGroupingOnlyWhileTheyDescribeTheRecords)
{
    const struct {
        const char* name;
        const char* change;
        bool taken;
    } cases[] = {
        { "as saved", nullptr, true },
        { "a position outside the records", "UPDATE record_families SET faces=X'FFFFFF7F' WHERE position=0;", false },
        { "a face in two families",
            "UPDATE record_families SET faces=(SELECT faces FROM record_families WHERE "
            "position=0) WHERE position=1;",
            false },
        { "sorted for another language", "UPDATE meta SET value='xx_XX' WHERE key='families_form';", false },
        { "an index of an earlier version", "DELETE FROM record_families;", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFixture fixture;
        QCoro::waitFor(fixture.make()->library().load());
        {
            auto store = FontIndexStore::open(FontIndexStore::defaultURL());
            ASSERT_TRUE(store);
            ASSERT_EQ(store->recordSources().families.size(), 2);
            sqlite3* db = FontIndexStoreTestAccess::db(*store);
            ASSERT_EQ(sqlite3_exec(db, "UPDATE record_families SET search=CAST('planted' AS BLOB) WHERE position=0;",
                          nullptr, nullptr, nullptr),
                SQLITE_OK);
            if (c.change) {
                ASSERT_EQ(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
            }
        }
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        EXPECT_EQ(state->library().families(), FontIndexer::groupIntoFamilies(state->library().allRecords()));
        Filters filters;
        filters.search = QStringLiteral("planted");
        state->browsing().setFilters(filters);
        EXPECT_EQ(state->visibleFamilies().families().size(), c.taken ? 1 : 0);
        filters.search = QStringLiteral("fixed");
        state->browsing().setFilters(filters);
        EXPECT_EQ(state->visibleFamilies().families().size(), c.taken ? 0 : 1)
            << "the family planted over is Glyphora Fixed";
    }
}
