#include "IndexStoreTesting.h"

#include "library/MigrationManifest.h"

#include <QDir>
#include <QFile>
#include <QTranslator>

#include <cstring>
#include <functional>
#include <thread>

namespace {

FontRecord record(const QString& psName, const QString& family = QStringLiteral("Family"))
{
    FontRecord face;
    face.postScriptName = psName;
    face.family = family;
    face.style = QStringLiteral("Regular");
    face.filePath = QStringLiteral("/fonts/") + psName + QStringLiteral(".otf");
    return face;
}

QList<FontRecord> records(const QStringList& psNames)
{
    QList<FontRecord> list;
    for (const QString& name : psNames)
        list.append(record(name));
    return list;
}

QStringList psNames(const QList<FontRecord>& list)
{
    QStringList names;
    for (const FontRecord& face : list)
        names.append(face.postScriptName);
    return names;
}

QByteArray floatBytes(const QList<float>& values)
{
    return QByteArray(reinterpret_cast<const char*>(values.constData()), values.size() * qsizetype(sizeof(float)));
}

void insertFingerprintRow(sqlite3* db, const char* name, const QByteArray* blob)
{
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO fingerprints VALUES(?,?);", -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT);
    if (blob)
        sqlite3_bind_blob(statement, 2, blob->isEmpty() ? "" : blob->constData(), int(blob->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}

// Refuses the one transaction verb named by the user data ("BEGIN" or "COMMIT"), as a locked or
// failing database would.
int denyTransactionVerb(void* verb, int action, const char* first, const char*, const char*, const char*)
{
    if (action == SQLITE_TRANSACTION && first && std::strcmp(first, static_cast<const char*>(verb)) == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

} // namespace

TEST_F(IndexStoreTest, freshDatabaseHasEveryTableBothIndexesAndVersionThree)
{
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"),
        QStringList({ "collection_items", "collections", "favorites", "fingerprints", "fonts", "meta", "recents",
            "smart_collections", "tags" }));
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name;"),
        QStringList({ "idx_fonts_class", "idx_fonts_family" }));
    EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), "3");
    EXPECT_EQ(rows("fonts"), 0);
    EXPECT_EQ(value("PRAGMA journal_mode;"), "wal");
    EXPECT_EQ(store->indexedCount(), 0);
}

TEST_F(IndexStoreTest, otherSchemaVersionEmptiesOnlyFaceRecords)
{
    struct Case {
        const char* versionSql; // how the stored version is changed before reopening
        bool recordsKept;
        const char* versionAfter;
    };
    const Case cases[] = {
        { "UPDATE meta SET value='2' WHERE key='schema_version';", false, "3" },
        { "DELETE FROM meta WHERE key='schema_version';", false, "3" },
        { "UPDATE meta SET value='abc' WHERE key='schema_version';", false, "3" },
        { "UPDATE meta SET value='+3' WHERE key='schema_version';", true, "+3" },
        { "SELECT 1;", true, "3" },
    };
    const char* userTables[]
        = { "favorites", "recents", "collections", "collection_items", "tags", "smart_collections", "fingerprints" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionSql);
        ASSERT_FALSE(store->replaceAll(records({ "A-Regular", "B-Regular" })));
        store->setFavorite("Alpha", true);
        store->noteRecent("Alpha");
        store->addToCollection(store->createCollection("Titres"), { "Alpha" });
        store->setTag("serif", { "Alpha" }, true);
        store->saveSmartCollection("S1", "Grasses", "{}");
        store->saveFingerprints({ { "A-Regular", QList<float>(872, 0.5f) } });
        exec(c.versionSql);

        reopen();
        EXPECT_EQ(rows("fonts"), c.recordsKept ? 2 : 0);
        EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), c.versionAfter);
        for (const char* table : userTables)
            EXPECT_EQ(rows(table), 1) << table;

        for (const char* table : userTables)
            exec(QByteArray("DELETE FROM ").append(table).append(';').constData());
        exec("UPDATE meta SET value='3' WHERE key='schema_version';");
    }
}

TEST_F(IndexStoreTest, recordsRoundTripWithEveryField)
{
    FontRecord full = record("Full-BoldItalic", "Full Family");
    full.mtime = 1712345678.125;
    full.fileSize = 9876543210;
    full.weight = 0.4;
    full.width = -0.25;
    full.slant = -0.1;
    full.symbolicTraits = 0xFFFFFFFFu;
    full.isVariable = full.isMonospace = full.isColor = full.isItalic = true;
    full.xHeightRatio = 0.52;
    full.capHeightRatio = 0.71;
    full.glyphCount = 65535;
    full.classification = FontClass::decorative;
    full.scriptMask = ~quint64(0);
    full.version = QStringLiteral("Version 2.001");
    full.foundry = QStringLiteral("Fonderie Étoile");
    full.designer = QStringLiteral("Zoë");
    full.licenseURL = QStringLiteral("https://example.org/licence");
    full.copyrightNotice = QStringLiteral("© 2024");
    full.fsType = 0xFFFF;

    FontRecord bare = record("Bare-Regular", QString());
    bare.style.clear();
    bare.filePath.clear();

    FontRecord emptyFoundry = record("Empty-Regular");
    emptyFoundry.foundry = QString();
    emptyFoundry.scriptMask = quint64(1) << 63;
    emptyFoundry.classification = FontClass::serif;

    ASSERT_FALSE(store->replaceAll({ full, bare, emptyFoundry }));
    FontRecord emptyFoundryBack = emptyFoundry;
    emptyFoundryBack.foundry.reset();
    EXPECT_EQ(store->loadAll(), QList<FontRecord>({ full, bare, emptyFoundryBack }));
    EXPECT_EQ(value("SELECT typeof(version) FROM fonts WHERE ps_name='Bare-Regular';"), "text");
    EXPECT_EQ(store->indexedCount(), 3);
}

TEST_F(IndexStoreTest, foreignRowValuesReadBackWithinTheirTypes)
{
    exec("INSERT INTO fonts(ps_name, family, style, path, classification, is_variable, is_mono, fs_type, symbolic,"
         " weight, width, slant, x_height, cap_height, glyph_count, size)"
         " VALUES('Odd', 'Odd Family', NULL, NULL, 9, 2, 1, 65537, 4294967297, 1e300, -9e999, 9e999, -0.5, 9e999,"
         " -12, -1);");
    const QList<FontRecord> loaded = store->loadAll();
    ASSERT_EQ(loaded.size(), 1);
    const FontRecord& odd = loaded.first();
    EXPECT_EQ(odd.classification, FontClass::unknown);
    EXPECT_FALSE(odd.isVariable);
    EXPECT_TRUE(odd.isMonospace);
    EXPECT_EQ(odd.style, QString());
    EXPECT_EQ(odd.fsType, 1);
    EXPECT_EQ(odd.symbolicTraits, 1u);
    EXPECT_FALSE(odd.version);
    // Traits stay in −1…1 and measures are never negative or infinite.
    EXPECT_EQ(odd.weight, 1);
    EXPECT_EQ(odd.width, 0);
    EXPECT_EQ(odd.slant, 0);
    EXPECT_EQ(odd.xHeightRatio, 0);
    EXPECT_EQ(odd.capHeightRatio, 0);
    EXPECT_EQ(odd.glyphCount, 0);
    EXPECT_EQ(odd.fileSize, 0);
}

TEST_F(IndexStoreTest, replaceAllStoresTheCountGivenOrTheRecordsHanded)
{
    struct Case {
        QStringList names;
        std::optional<qint64> recordedCount;
        QStringList stored;
        qint64 count;
    };
    const Case cases[] = {
        { { "A", "B", "C" }, std::nullopt, { "A", "B", "C" }, 3 },
        { {}, std::nullopt, {}, 0 },
        { { "A", "B", "A" }, std::nullopt, { "A", "B" }, 3 }, // the later record of a clashing name wins
        { { "A", "B" }, 7, { "A", "B" }, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.names.join(',')));
        ASSERT_FALSE(store->replaceAll(records(c.names), c.recordedCount));
        QStringList stored = psNames(store->loadAll());
        stored.sort();
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(store->indexedCount(), c.count);
        EXPECT_EQ(value("SELECT value FROM meta WHERE key='count';"), QString::number(c.count));
    }
    FontRecord later = record("Twin");
    later.style = QStringLiteral("Later");
    ASSERT_FALSE(store->replaceAll({ record("Twin"), later }));
    EXPECT_EQ(store->loadAll(), QList<FontRecord>({ later }));
    EXPECT_GT(value("SELECT value FROM meta WHERE key='indexed_at';").toDouble(), 1.7e9);
}

TEST_F(IndexStoreTest, indexedCountReadsOnlyDecimalIntegers)
{
    const std::pair<const char*, qint64> cases[] = {
        { "12", 12 },
        { "+5", 5 },
        { "-3", -3 },
        { "abc", 0 },
        { " 5", 0 },
        { "5 ", 0 },
        { "", 0 },
        { "+", 0 },
        { "9223372036854775807", 9223372036854775807 },
        { "9223372036854775808", 0 },
    };
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db(), "INSERT OR REPLACE INTO meta VALUES('count', ?);", -1, &statement, nullptr),
        SQLITE_OK);
    for (const auto& [text, expected] : cases) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
        EXPECT_EQ(store->indexedCount(), expected) << text;
    }
    sqlite3_finalize(statement);
    exec("DELETE FROM meta WHERE key='count';");
    EXPECT_EQ(store->indexedCount(), 0);
}

TEST_F(IndexStoreTest, failedInsertReportsStepAndKeepsPreviousRows)
{
    ASSERT_FALSE(store->replaceAll(records({ "Old-1", "Old-2" })));
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON fonts WHEN NEW.ps_name='New-3'"
         " BEGIN SELECT RAISE(ABORT, 'ligne refusée'); END;");

    const auto error = store->replaceAll(records({ "New-1", "New-2", "New-3", "New-4", "New-5" }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FontIndexStore::StoreError::Kind::step);
    EXPECT_EQ(error->message, QStringLiteral("ligne refusée"));
    EXPECT_EQ(error->description(), QStringLiteral("Écriture impossible : ligne refusée"));
    EXPECT_EQ(psNames(store->loadAll()), QStringList({ "Old-1", "Old-2" }));
    EXPECT_EQ(store->indexedCount(), 2);
    EXPECT_TRUE(sqlite3_get_autocommit(db()));
}

TEST_F(IndexStoreTest, unusableFilesGiveTheirErrors)
{
    const QString folder = path() + QStringLiteral(".d");
    ASSERT_TRUE(QDir().mkpath(folder));
    FontIndexStore::StoreError error;
    EXPECT_FALSE(FontIndexStore::open(folder, &error));
    EXPECT_EQ(error.kind, FontIndexStore::StoreError::Kind::open);
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(error.description(), QStringLiteral("Ouverture de l'index impossible : ") + error.message);

    // SQLite reads a file lazily, so one that holds no database opens and then fails at its first use.
    const QString notDatabase = path() + QStringLiteral(".txt");
    QFile file(notDatabase);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    auto broken = FontIndexStore::open(notDatabase);
    ASSERT_TRUE(broken);
    const auto saveError = broken->replaceAll(records({ "A" }));
    ASSERT_TRUE(saveError);
    EXPECT_EQ(saveError->kind, FontIndexStore::StoreError::Kind::prepare);
    EXPECT_EQ(saveError->description(), QStringLiteral("Requête invalide : ") + saveError->message);
    EXPECT_TRUE(broken->loadAll().isEmpty());
    EXPECT_EQ(broken->indexedCount(), 0);
}

TEST_F(IndexStoreTest, fingerprintsRoundTripAndUnreadableBlobsAreLeftOut)
{
    QList<float> full(872);
    for (int i = 0; i < full.size(); ++i)
        full[i] = float(i) / 872.0f - 0.25f;
    store->saveFingerprints({ { "Full", full }, { "Short", { 1.5f, -2.0f } } });
    store->saveFingerprints({ { "Short", { 3.0f } } }); // replaces its row and keeps the others

    const QByteArray tenBytes(10, '\x01');
    const QByteArray exact = floatBytes(QList<float>(872, 0.125f));
    ASSERT_EQ(exact.size(), 3488);
    const QByteArray empty;
    insertFingerprintRow(db(), "TenBytes", &tenBytes);
    insertFingerprintRow(db(), "Exact", &exact);
    insertFingerprintRow(db(), "Empty", &empty);
    insertFingerprintRow(db(), "Null", nullptr);

    const FontIndexStore::FingerprintMap expected { { "Full", full }, { "Short", { 3.0f } },
        { "Exact", QList<float>(872, 0.125f) } };
    EXPECT_EQ(store->loadFingerprints(), expected);
    EXPECT_EQ(value("SELECT length(vector) FROM fingerprints WHERE ps_name='Full';"), "3488");
}

// A refused BEGIN used to let the delete commit on its own, and a refused COMMIT used to be reported
// as success while the transaction stayed open; both must leave the previous records and count.
TEST_F(IndexStoreTest, replaceAllKeepsRowsWhenBeginOrCommitFails)
{
    for (const char* verb : { "BEGIN", "COMMIT" }) {
        SCOPED_TRACE(verb);
        ASSERT_FALSE(store->replaceAll(records({ "Old-1", "Old-2" }), 2));
        sqlite3_set_authorizer(db(), denyTransactionVerb, const_cast<char*>(verb));
        const auto error = store->replaceAll(records({ "New-1", "New-2", "New-3" }));
        sqlite3_set_authorizer(db(), nullptr, nullptr);

        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, FontIndexStore::StoreError::Kind::step);
        EXPECT_EQ(psNames(store->loadAll()), QStringList({ "Old-1", "Old-2" }));
        EXPECT_EQ(store->indexedCount(), 2);
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
    }
}

// A refused COMMIT used to leave the transaction open, so every later write was lost with it.
TEST_F(IndexStoreTest, transactionsRollBackWhenCommitFails)
{
    const std::function<void(FontIndexStore&)> operations[] = {
        [](FontIndexStore& s) {
            s.saveFingerprints({ { "A", { 1.0f } }, { "B", { 2.0f } } });
        },
        [](FontIndexStore& s) {
            s.setTag("serif", { "Alpha", "Beta" }, true);
        },
        [](FontIndexStore& s) { s.renameTag("sans", "grotesque"); },
    };
    store->setTag("sans", { "Gamma" }, true);
    for (const auto& operation : operations) {
        sqlite3_set_authorizer(db(), denyTransactionVerb, const_cast<char*>("COMMIT"));
        operation(*store);
        sqlite3_set_authorizer(db(), nullptr, nullptr);
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
    }
    EXPECT_EQ(rows("fingerprints"), 0);
    EXPECT_EQ(column("SELECT family || ':' || tag FROM tags;"), QStringList({ "Gamma:sans" }));

    sqlite3_set_authorizer(db(), denyTransactionVerb, const_cast<char*>("BEGIN"));
    store->saveFingerprints({ { "A", { 1.0f } } });
    sqlite3_set_authorizer(db(), nullptr, nullptr);
    EXPECT_EQ(rows("fingerprints"), 0);
}

TEST_F(IndexStoreTest, operationsFromTwoThreadsDoNotInterleave)
{
    QList<FontRecord> faces;
    for (int i = 0; i < 200; ++i)
        faces.append(record(QStringLiteral("Face-%1").arg(i)));
    int failures = 0;
    std::thread saver([&] {
        for (int round = 0; round < 20; ++round)
            failures += store->replaceAll(faces) ? 1 : 0;
    });
    for (int i = 0; i < 200; ++i)
        store->setTag(QStringLiteral("t%1").arg(i % 5), { QStringLiteral("Family %1").arg(i) }, true);
    saver.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(store->loadAll().size(), 200);
    EXPECT_EQ(rows("tags"), 200);
}

TEST(FontIndexStoreError, descriptionIsTranslatedAroundSqliteMessage)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/glyphora_en.qm")));
    QCoreApplication::installTranslator(&english);
    const FontIndexStore::StoreError error { FontIndexStore::StoreError::Kind::open, QStringLiteral("disk I/O error") };
    EXPECT_EQ(error.description(), QStringLiteral("Could not open the index: disk I/O error"));
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(error.description(), QStringLiteral("Ouverture de l'index impossible : disk I/O error"));
}

TEST(FontIndexStoreDefault, liesInTheDataFolder)
{
    EXPECT_EQ(FontIndexStore::defaultURL(), MigrationManifest::directory() + QStringLiteral("/index.sqlite"));
    EXPECT_TRUE(QDir(MigrationManifest::directory()).exists());
}
