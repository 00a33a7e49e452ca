#include "IndexStoreTesting.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QTranslator>

#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(IndexStoreTest, freshDatabaseHasEveryTableBothIndexesAndVersionFour)
{
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"),
        QStringList({ "collection_items", "collections", "favorites", "fingerprint_misses", "fingerprints", "fonts",
            "meta", "recents", "record_faces", "record_families", "smart_collections", "tags" }));
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name;"),
        QStringList({ "idx_fonts_class", "idx_fonts_family" }));
    EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), "4");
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
        { "UPDATE meta SET value='2' WHERE key='schema_version';", false, "4" },
        { "DELETE FROM meta WHERE key='schema_version';", false, "4" },
        { "UPDATE meta SET value='abc' WHERE key='schema_version';", false, "4" },
        { "UPDATE meta SET value='+4' WHERE key='schema_version';", true, "+4" },
        { "SELECT 1;", true, "4" },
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
        exec("UPDATE meta SET value='4' WHERE key='schema_version';");
    }
}

// Records stored before their file's inode was kept (the table of the version before) are read as they
// are, the inode not known, instead of the whole table being made again and every face read at the next
// start.
TEST_F(IndexStoreTest, theRecordsOfThePreviousVersionStayAndGainAnUnknownInode)
{
    FontRecord kept = record("A-Regular", "Alpha");
    kept.fileInode = 1234;
    ASSERT_FALSE(store->replaceAll({ kept }));
    exec("ALTER TABLE fonts DROP COLUMN inode;");
    exec("UPDATE meta SET value='3' WHERE key='schema_version';");

    reopen();
    EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), "4");
    kept.fileInode = 0;
    EXPECT_EQ(store->loadAll(), QList<FontRecord> { kept });
    FontRecord again = kept;
    again.fileInode = 99;
    EXPECT_FALSE(store->replaceAll({ again }));
    EXPECT_EQ(store->loadAll(), QList<FontRecord> { again });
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
    full.fileInode = ~quint64(0);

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

// The fonts table as earlier versions made and wrote it, column for column and value for value, so that
// an index written by one version serves another as it is; the file's inode comes last, the one column
// added since (an earlier index gains it in place, its records' inodes unknown).
TEST_F(IndexStoreTest, theFontsTableIsMadeAndWrittenAsEarlierVersionsDid)
{
    EXPECT_EQ(value("SELECT sql FROM sqlite_master WHERE name='fonts';").toStdString(),
        "CREATE TABLE fonts (\n"
        "    ps_name TEXT PRIMARY KEY,\n    family TEXT NOT NULL,\n    style TEXT,\n    path TEXT,\n"
        "    mtime REAL,\n    size INTEGER,\n    weight REAL,\n    width REAL,\n    slant REAL,\n"
        "    symbolic INTEGER,\n    is_variable INTEGER,\n    is_mono INTEGER,\n    is_color INTEGER,\n"
        "    is_italic INTEGER,\n    x_height REAL,\n    cap_height REAL,\n    glyph_count INTEGER,\n"
        "    classification INTEGER,\n    script_mask INTEGER,\n    version TEXT,\n    foundry TEXT,\n"
        "    designer TEXT,\n    license_url TEXT,\n    copyright TEXT,\n    fs_type INTEGER,\n    inode INTEGER\n)");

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
    full.scriptMask = quint64(1) << 63 | 0x4003;
    full.version = QStringLiteral("Version 1.002");
    full.foundry = QStringLiteral("Fonderie");
    full.designer = QStringLiteral("Zoë");
    full.licenseURL = QStringLiteral("https://example.org/licence");
    full.copyrightNotice = QStringLiteral("© 2024");
    full.fsType = 0xFFFF;
    full.fileInode = quint64(1) << 62;
    FontRecord bare = record("Bare-Regular", QString());
    bare.style.clear();
    bare.filePath.clear();
    ASSERT_FALSE(store->replaceAll({ full, bare }));

    // Each row's columns in order, each value written so that its storage class shows: texts in quotes,
    // reals with a point.
    QStringList stored;
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db(), "SELECT * FROM fonts ORDER BY rowid;", -1, &select, nullptr), SQLITE_OK);
    while (sqlite3_step(select) == SQLITE_ROW) {
        QStringList columns;
        for (int i = 0; i < sqlite3_column_count(select); ++i) {
            switch (sqlite3_column_type(select, i)) {
            case SQLITE_INTEGER:
                columns.append(QString::number(sqlite3_column_int64(select, i)));
                break;
            case SQLITE_FLOAT: {
                // A real always shows a point, so that 0.0 is told from the integer 0.
                const QString real = QString::number(sqlite3_column_double(select, i), 'g', 17);
                columns.append(real.contains(QLatin1Char('.')) || real.contains(QLatin1Char('e')) ? real : real + ".0");
                break;
            }
            case SQLITE_TEXT:
                columns.append(
                    QLatin1Char('\'') + QString::fromUtf8(sqlite3_column_text(select, i)) + QLatin1Char('\''));
                break;
            default:
                columns.append(QStringLiteral("NULL"));
                break;
            }
        }
        stored.append(columns.join(QLatin1Char('|')));
    }
    sqlite3_finalize(select);
    EXPECT_EQ(stored.join(QLatin1Char('\n')).toStdString(),
        "'Full-BoldItalic'|'Full Family'|'Regular'|'/fonts/Full-BoldItalic.otf'|1712345678.125|9876543210|"
        "0.40000000000000002|-0.25|-0.10000000000000001|4294967295|1|1|1|1|0.52000000000000002|0.70999999999999996|"
        "65535|6|-9223372036854759421|'Version 1.002'|'Fonderie'|'Zoë'|'https://example.org/licence'|'© 2024'|65535|"
        "4611686018427387904\n"
        "'Bare-Regular'|''|''|''|0.0|0|0.0|0.0|0.0|0|0|0|0|0|0.0|0.0|0|7|0|''|''|''|''|''|0|0");
    EXPECT_EQ(store->loadAll(), QList<FontRecord>({ full, bare }));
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
    // Not even a fresh index can be made under a file.
    const QString notAFolder = path() + QStringLiteral(".d");
    QFile plain(notAFolder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    FontIndexStore::StoreError error;
    EXPECT_FALSE(FontIndexStore::open(notAFolder + QStringLiteral("/index.sqlite"), &error));
    EXPECT_EQ(error.kind, FontIndexStore::StoreError::Kind::open);
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(error.description(), QStringLiteral("Ouverture de l'index impossible : ") + error.message);

    // A statement that cannot be prepared (here a table of the wrong form planted after opening).
    exec("DROP TABLE fonts; CREATE TABLE fonts (ps_name TEXT);");
    const auto saveError = store->replaceAll(records({ "A" }));
    ASSERT_TRUE(saveError);
    EXPECT_EQ(saveError->kind, FontIndexStore::StoreError::Kind::prepare);
    EXPECT_EQ(saveError->description(), QStringLiteral("Requête invalide : ") + saveError->message);
    EXPECT_TRUE(store->loadAll().isEmpty());
}

// A damaged file used to open as if whole: its lists vanished from the sidebar and every later write was
// silently lost. It is now moved aside, never overwritten, and a fresh index takes its place.
TEST_F(IndexStoreTest, damagedFilesAreMovedAsideAndAFreshIndexMade)
{
    store->setFavorite("Alpha", true);
    QStringList names;
    for (int i = 0; i < 400; ++i)
        names.append(QStringLiteral("Face-%1").arg(i));
    ASSERT_FALSE(store->replaceAll(records(names)));
    store.reset(); // the last connection's close folds the journal into the file
    QFile whole(path());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray original = whole.readAll();
    whole.close();
    ASSERT_GT(original.size(), 8 * 4096);

    struct Case {
        const char* what;
        std::function<QByteArray(QByteArray)> damage;
    };
    const Case cases[] = {
        { "random bytes",
            [](QByteArray) {
                QByteArray bytes(20000, '\0');
                for (int i = 0; i < bytes.size(); ++i)
                    bytes[i] = char((i * 7919 + 13) % 251);
                return bytes;
            } },
        { "truncated", [](QByteArray bytes) { return bytes.left(bytes.size() / 2 + 100); } },
        { "bad pages",
            [](QByteArray bytes) {
                for (qsizetype i = 2 * 4096; i < 6 * 4096; ++i)
                    bytes[i] = char(0xA5 ^ (i & 0xff));
                return bytes;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = c.damage(original);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();

        FontIndexStore::StoreError error;
        FontIndexStore::OpenReport report;
        store = FontIndexStore::open(path(), &error, &report);
        ASSERT_TRUE(store) << qPrintable(error.description());
        ASSERT_TRUE(report.damagedCopy);
        EXPECT_TRUE(report.damagedCopy->startsWith(path() + QStringLiteral(".damaged-")));
        QFile kept(*report.damagedCopy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
        kept.remove();

        // The fresh index is whole and keeps what is written to it.
        EXPECT_TRUE(store->favorites().isEmpty());
        EXPECT_FALSE(store->setFavorite("Beta", true));
        reopen();
        EXPECT_EQ(store->favorites(), QSet<QString> { "Beta" });
        store.reset();
    }

    // A whole file is left where it is.
    FontIndexStore::OpenReport report;
    store = FontIndexStore::open(path(), nullptr, &report);
    ASSERT_TRUE(store);
    EXPECT_FALSE(report.damagedCopy);
}

// Reading every page at opening held the start of a large library for longer than reading its records.
// A deferred opening takes a file whose schema reads, leaves its pages to checkPages(), and a file found
// damaged there ends as at opening: kept aside as found, journals and all, and a fresh index in its place.
TEST_F(IndexStoreTest, aDeferredPageCheckFindsDamageLaterAndEndsAsTheOpeningWould)
{
    ASSERT_FALSE(store->setFavorite("Alpha", true));
    ASSERT_FALSE(store->saveFingerprints(manyFingerprints()));
    store.reset();
    const QByteArray bytes = spoilMiddlePages(path());
    ASSERT_FALSE(bytes.isEmpty());

    FontIndexStore::OpenReport report;
    store = FontIndexStore::open(path(), nullptr, &report, {}, FontIndexStore::PageCheck::deferred);
    ASSERT_TRUE(store);
    EXPECT_FALSE(report.damagedCopy);
    EXPECT_EQ(store->checkPages(), FontIndexStore::Health::damaged);

    EXPECT_FALSE(store->replaceDamagedFile(report));
    ASSERT_TRUE(report.damagedCopy);
    EXPECT_TRUE(report.damagedCopy->startsWith(path() + QStringLiteral(".damaged-")));
    QFile kept(*report.damagedCopy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes) << "kept as found";
    EXPECT_EQ(store->checkPages(), FontIndexStore::Health::whole);
    EXPECT_TRUE(store->favorites().isEmpty());
    EXPECT_FALSE(store->setFavorite("Beta", true));
    reopen();
    EXPECT_EQ(store->favorites(), QSet<QString> { "Beta" });

    // A whole file opened so passes the check; opened the usual way, the pages are read at once.
    store.reset();
    store = FontIndexStore::open(path(), nullptr, nullptr, {}, FontIndexStore::PageCheck::deferred);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->checkPages(), FontIndexStore::Health::whole);
}

// Every other way a file could fail to serve ended differently: a file overwritten after an unclean stop
// opened through its write-ahead journal as if whole, and anything but a file in its place made the
// program run without an index. Each now ends as damage does: kept aside as found, journals and all, and a
// fresh index in its place.
TEST_F(IndexStoreTest, everyFileThatCannotServeIsKeptAsideWithItsJournals)
{
    const auto noise = [](qsizetype size) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        return bytes;
    };
    const auto writeFile = [](const QString& name, const QByteArray& bytes) {
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    struct Case {
        const char* what;
        // Puts the unusable thing at the index's path; answers whether the case applies here.
        std::function<bool()> spoil;
        bool journals = false;
    };
    const Case cases[] = {
        { "overwritten after an unclean stop, its journal holding the pages",
            [&] {
                // The journals as a killed program leaves them: copied while the connection is open.
                EXPECT_FALSE(store->setFavorite("Alpha", true));
                EXPECT_FALSE(store->replaceAll(records({ "A", "B", "C" })));
                for (const char* suffix : { "-wal", "-shm" })
                    EXPECT_TRUE(QFile::copy(path() + suffix, path() + suffix + QStringLiteral(".unclean")));
                store.reset();
                for (const char* suffix : { "-wal", "-shm" }) {
                    QFile::remove(path() + suffix);
                    EXPECT_TRUE(QFile::rename(path() + suffix + QStringLiteral(".unclean"), path() + suffix));
                }
                writeFile(path(), noise(4096));
                return true;
            },
            true },
        { "overwritten, no journal",
            [&] {
                store.reset();
                writeFile(path(), noise(20000));
                return true;
            } },
        { "a FIFO",
            [&] {
                store.reset();
                QFile::remove(path());
                return ::mkfifo(QFile::encodeName(path()).constData(), 0600) == 0;
            } },
        { "a folder",
            [&] {
                store.reset();
                QFile::remove(path());
                return QDir().mkpath(path());
            } },
        { "a file that cannot be read",
            [&] {
                store.reset();
                return ::geteuid() != 0 && QFile::setPermissions(path(), QFileDevice::Permissions());
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reopen();
        if (!c.spoil()) {
            // Root reads and writes whatever the mode says.
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            continue;
        }
        const QFileInfo spoiled(path());
        const QByteArray bytes = spoiled.isFile() && spoiled.isReadable() ? [&] {
            QFile file(path());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }() : QByteArray();

        FontIndexStore::StoreError error;
        FontIndexStore::OpenReport report;
        store = FontIndexStore::open(path(), &error, &report);
        ASSERT_TRUE(store) << qPrintable(error.description());
        ASSERT_TRUE(report.damagedCopy);
        const QString kept = *report.damagedCopy;
        EXPECT_TRUE(kept.startsWith(path() + QStringLiteral(".damaged-")));
        const QFileInfo keptInfo(kept);
        EXPECT_TRUE(keptInfo.exists() || keptInfo.isSymLink());
        if (spoiled.isFile()) {
            QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile file(kept);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), bytes) << "kept as found";
        }
        EXPECT_EQ(QFileInfo::exists(kept + QStringLiteral("-wal")), c.journals);
        EXPECT_EQ(QFileInfo::exists(kept + QStringLiteral("-shm")), c.journals);

        EXPECT_TRUE(store->favorites().isEmpty());
        EXPECT_FALSE(store->setFavorite("Beta", true));
        reopen();
        EXPECT_EQ(store->favorites(), QSet<QString> { "Beta" });
        store.reset();
        for (const QString& name : QDir(QFileInfo(path()).path()).entryList({ QStringLiteral("*.damaged-*") })) {
            const QString full = QFileInfo(path()).path() + QLatin1Char('/') + name;
            if (QFileInfo(full).isDir())
                QDir(full).removeRecursively();
            else
                QFile::remove(full);
        }
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral("-wal"));
        QFile::remove(path() + QStringLiteral("-shm"));
    }
}

// A database of another program at the index's path used to be altered before it was set aside: its
// `fonts` table dropped and the index's tables made in it. Nothing is written to a file before it is known
// to be an index of ours, so the copy kept aside is byte for byte what was found.
TEST_F(IndexStoreTest, anotherProgramsDatabaseGoesAsideUntouched)
{
    const char* databases[] = {
        "CREATE TABLE fonts (id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
        "INSERT INTO fonts VALUES (1, 'Inter', x'00ff');",
        "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); INSERT INTO meta VALUES ('schema_version', '3');"
        "CREATE TABLE photos (id INTEGER PRIMARY KEY, path TEXT); INSERT INTO photos VALUES (1, '/a.jpg');",
        "PRAGMA journal_mode=WAL; CREATE TABLE favorites (url TEXT, title TEXT);"
        "INSERT INTO favorites VALUES ('https://example.org', 'Exemple');",
    };
    for (const char* sql : databases) {
        SCOPED_TRACE(sql);
        store.reset();
        QFile::remove(path());
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QFile found(path());
        ASSERT_TRUE(found.open(QIODevice::ReadOnly));
        const QByteArray bytes = found.readAll();
        found.close();

        FontIndexStore::OpenReport report;
        store = FontIndexStore::open(path(), nullptr, &report);
        ASSERT_TRUE(store);
        ASSERT_TRUE(report.damagedCopy);
        QFile kept(*report.damagedCopy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), "4");
        EXPECT_EQ(rows("favorites"), 0);
    }
}

// A whole index that could not be written (its mode, another owner) was set aside as damaged, and the
// notice said its favourites, collections and tags were gone though every row read. Every row is now
// carried into a fresh index before the file goes aside, as it was found.
TEST_F(IndexStoreTest, anUnwritableIndexHasItsRowsCarriedIntoTheFreshOneFirst)
{
    struct Case {
        const char* what;
        std::function<bool()> deny; // answers whether the case applies here
        FontIndexStore::WriteAccess mayWrite;
    };
    const Case cases[] = {
        // Root writes whatever the mode says.
        { "mode 0444", [this] { return ::geteuid() != 0 && QFile::setPermissions(path(), QFileDevice::ReadOwner); },
            {} },
        { "another owner's", [] { return true; }, [this](const QString& name) { return name != path(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.reset();
        for (const QString& name : QDir(QFileInfo(path()).path()).entryList(QDir::Files))
            QFile::remove(QFileInfo(path()).path() + QLatin1Char('/') + name);
        reopen();
        ASSERT_FALSE(store->replaceAll(records({ "A-Regular", "B-Regular" })));
        store->setFavorite("Alpha", true);
        store->noteRecent("Alpha");
        const QString collection = store->createCollection("Titres");
        store->addToCollection(collection, { "Alpha" });
        store->setTag("serif", { "Alpha" }, true);
        store->saveSmartCollection("S1", "Grasses", "{}");
        store->saveFingerprints({ { "A-Regular", QList<float>(872, 0.5f) } });
        store.reset();
        QFile whole(path());
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        whole.close();
        if (!c.deny())
            continue;

        FontIndexStore::StoreError error;
        FontIndexStore::OpenReport report;
        store = FontIndexStore::open(path(), &error, &report, c.mayWrite);
        ASSERT_TRUE(store) << qPrintable(error.description());
        EXPECT_FALSE(report.damagedCopy);
        EXPECT_FALSE(report.readOnly);
        ASSERT_TRUE(report.unwritableCopy);
        EXPECT_TRUE(report.unwritableCopy->startsWith(path() + QStringLiteral(".unwritable-")));
        QFile::setPermissions(*report.unwritableCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile kept(*report.unwritableCopy);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes) << "kept as found";

        EXPECT_EQ(psNames(store->loadAll()), QStringList({ "A-Regular", "B-Regular" }));
        EXPECT_EQ(store->favorites(), QSet<QString> { "Alpha" });
        EXPECT_EQ(store->recents(40), QStringList { "Alpha" });
        ASSERT_EQ(store->collections().size(), 1);
        EXPECT_EQ(store->collectionMembers(collection), QSet<QString> { "Alpha" });
        EXPECT_EQ(store->tags().value("Alpha"), QSet<QString> { "serif" });
        EXPECT_EQ(store->smartCollections().size(), 1);
        EXPECT_EQ(store->loadFingerprints().size(), 1);
        // The fresh index at the path takes what is written to it.
        EXPECT_FALSE(store->setFavorite("Beta", true));
        store.reset();
        store = FontIndexStore::open(path(), nullptr, nullptr);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->favorites(), (QSet<QString> { "Alpha", "Beta" }));
    }
}

// A data folder that cannot be written (a read-only mount, another owner's) gave "damaged and could not be
// set aside" and no index at all. The store is now a copy in memory of what reads, the file untouched.
TEST_F(IndexStoreTest, aFolderThatCannotBeWrittenGivesACopyInMemoryOfWhatReads)
{
    store->setFavorite("Alpha", true);
    ASSERT_FALSE(store->replaceAll(records({ "A-Regular" })));
    store.reset();
    const QString folder = QFileInfo(path()).path();
    const auto bytesOf = [this] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf();
    const FontIndexStore::WriteAccess readOnly
        = [folder](const QString& name) { return name != folder && !name.startsWith(folder + QLatin1Char('/')); };
    FontIndexStore::OpenReport report;
    store = FontIndexStore::open(path(), nullptr, &report, readOnly);
    ASSERT_TRUE(store);
    EXPECT_EQ(report.readOnly, folder);
    EXPECT_FALSE(report.damagedCopy);
    EXPECT_FALSE(report.unwritableCopy);
    EXPECT_EQ(store->favorites(), QSet<QString> { "Alpha" });
    EXPECT_EQ(psNames(store->loadAll()), QStringList { "A-Regular" });
    // Edits never reach the file, and held for the session only, they looked saved (a star filled, then
    // was gone at the next start): each is refused with the folder that cannot be written.
    const std::optional<FontIndexStore::StoreError> refused = store->setFavorite("Beta", true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->cause, FontIndexStore::StoreError::Cause::savesNothing);
    EXPECT_EQ(refused->description(),
        QStringLiteral("« %1 » ne peut pas être écrit : rien n'est enregistré pendant cette session.").arg(folder));
    EXPECT_EQ(store->favorites(), QSet<QString> { "Alpha" });
    // The records are the program's own, built again at every start: they still hold for the session.
    EXPECT_FALSE(store->replaceAll(records({ "B-Regular" })));
    EXPECT_EQ(psNames(store->loadAll()), QStringList { "B-Regular" });
    store.reset();
    EXPECT_EQ(bytesOf(), before);
    EXPECT_TRUE(QDir(folder).entryList({ QStringLiteral("index.sqlite.*") }).isEmpty());

    // Nothing there, nothing that reads: an empty copy in memory still serves.
    for (const bool damaged : { false, true }) {
        QFile::remove(path());
        if (damaged) {
            QFile file(path());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\x17'));
        }
        FontIndexStore::OpenReport empty;
        store = FontIndexStore::open(path(), nullptr, &empty, readOnly);
        ASSERT_TRUE(store);
        EXPECT_EQ(empty.readOnly, folder);
        EXPECT_FALSE(empty.damagedCopy);
        EXPECT_TRUE(store->favorites().isEmpty());
        EXPECT_EQ(QFileInfo::exists(path()), damaged);
        store.reset();
    }
}

// A fonts table of another version kept its old columns, so every save failed at prepare and every start
// rebuilt the index.
TEST_F(IndexStoreTest, aFontsTableOfAnotherFormIsMadeAgainAndTheListsStay)
{
    for (const char* version : { "2", "3" }) {
        SCOPED_TRACE(version);
        store->setFavorite("Alpha", true);
        exec("DROP TABLE fonts;");
        exec("CREATE TABLE fonts (ps_name TEXT PRIMARY KEY, family TEXT NOT NULL, path TEXT, weight REAL);");
        exec("INSERT INTO fonts VALUES ('Old-1', 'Old', '/old.otf', 0);");
        exec(QByteArray("UPDATE meta SET value='").append(version).append("' WHERE key='schema_version';").constData());

        reopen();
        EXPECT_EQ(rows("fonts"), 0);
        EXPECT_EQ(value("SELECT value FROM meta WHERE key='schema_version';"), "4");
        EXPECT_FALSE(store->replaceAll(records({ "New-1" })));
        EXPECT_EQ(psNames(store->loadAll()), QStringList({ "New-1" }));
        EXPECT_EQ(store->favorites(), QSet<QString> { "Alpha" });
    }

    // An older file with only some of today's tables: the schema's indexes on the old table must not stop
    // the missing tables from being made, nor make the file look damaged.
    store.reset();
    QFile::remove(path());
    sqlite3* older = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &older), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(older,
            "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT); INSERT INTO meta VALUES ('schema_version', '2');"
            "CREATE TABLE fonts (ps_name TEXT PRIMARY KEY, family TEXT NOT NULL, path TEXT, weight REAL);"
            "CREATE TABLE favorites (family TEXT PRIMARY KEY, added REAL); INSERT INTO favorites VALUES ('Alpha', 1);",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(older);
    FontIndexStore::OpenReport report;
    store = FontIndexStore::open(path(), nullptr, &report);
    ASSERT_TRUE(store);
    EXPECT_FALSE(report.damagedCopy);
    EXPECT_EQ(store->favorites(), QSet<QString> { "Alpha" });
    EXPECT_FALSE(store->replaceAll(records({ "New-1" })));
    EXPECT_FALSE(store->setTag("serif", { "Alpha" }, true));
}

// Every write answers the store's error and changes nothing; a write lock held by another program (a
// backup tool, the sqlite3 shell) and a file the store may not write (stood for by a read-only connection,
// as the tests run with the rights that write any file) used to show a favourite that was never saved.
TEST_F(IndexStoreTest, everyWriteReportsAFailureAndChangesNothing)
{
    store->setTag("sans", { "Gamma" }, true);
    const QString collection = store->createCollection("Titres");
    ASSERT_FALSE(collection.isEmpty());
    store->saveSmartCollection("S1", "Grasses", "{}");
    const auto snapshot = [this] {
        return column("SELECT group_concat(x, '|') FROM (SELECT family AS x FROM favorites UNION ALL SELECT "
                      "family FROM recents UNION ALL SELECT name FROM collections UNION ALL SELECT family FROM "
                      "collection_items UNION ALL SELECT family || tag FROM tags UNION ALL SELECT name FROM "
                      "smart_collections UNION ALL SELECT ps_name FROM fingerprints);");
    };
    const std::function<std::optional<FontIndexStore::StoreError>(FontIndexStore&)> writes[] = {
        [](FontIndexStore& s) { return s.setFavorite("Alpha", true); },
        [](FontIndexStore& s) { return s.noteRecent("Alpha"); },
        [](FontIndexStore& s) {
            FontIndexStore::ReadError error;
            const QString id = s.createCollection("Corps", &error);
            EXPECT_EQ(id.isEmpty(), error.has_value());
            return error;
        },
        [&](FontIndexStore& s) { return s.renameCollection(collection, "Titrage"); },
        [&](FontIndexStore& s) { return s.deleteCollection(collection); },
        [&](FontIndexStore& s) {
            return s.addToCollection(collection, { "Alpha", "Beta" });
        },
        [](FontIndexStore& s) {
            return s.setTag("serif", { "Alpha", "Beta" }, true);
        },
        [](FontIndexStore& s) { return s.renameTag("sans", "grotesque"); },
        [](FontIndexStore& s) { return s.deleteTag("sans"); },
        [](FontIndexStore& s) { return s.saveSmartCollection("S1", "Très grasses", "{}"); },
        [](FontIndexStore& s) { return s.deleteSmartCollection("S1"); },
        [](FontIndexStore& s) {
            return s.saveFingerprints({ { "A", { 1.0f } } });
        },
        [](FontIndexStore& s) { return s.keepFingerprintsOf("another engine"); },
    };
    const QStringList before = snapshot();

    // Another connection holds the write lock; the store gives up after its busy timeout (cut short here).
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db(), 50);
    for (const auto& write : writes) {
        const std::optional<FontIndexStore::StoreError> error = write(*store);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, QStringLiteral("database is locked"));
        EXPECT_EQ(error->description(), QStringLiteral("Écriture impossible : database is locked"));
        EXPECT_TRUE(sqlite3_get_autocommit(db()));
    }
    sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    EXPECT_EQ(snapshot(), before);

    exec("PRAGMA query_only=1;");
    for (const auto& write : writes) {
        const std::optional<FontIndexStore::StoreError> error = write(*store);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, QStringLiteral("attempt to write a readonly database"));
    }
    exec("PRAGMA query_only=0;");
    EXPECT_EQ(snapshot(), before);

    for (const auto& write : writes)
        EXPECT_FALSE(write(*store));
    EXPECT_NE(snapshot(), before);
}

// Reads used to answer empty lists on failure, which the sidebar showed as the user's lists.
TEST_F(IndexStoreTest, readsReportTheirFailures)
{
    store->setFavorite("Alpha", true);
    for (const char* table : { "favorites", "recents", "collections", "collection_items", "tags", "smart_collections" })
        exec(QByteArray("DROP TABLE ").append(table).append(';').constData());
    FontIndexStore::ReadError favorites, recents, collections, members, tags, smart;
    EXPECT_TRUE(store->favorites(&favorites).isEmpty());
    store->recents(40, &recents);
    store->collections(&collections);
    store->collectionMembers("X", &members);
    store->tags(&tags);
    store->smartCollections(&smart);
    for (const FontIndexStore::ReadError* error : { &favorites, &recents, &collections, &members, &tags, &smart }) {
        ASSERT_TRUE(*error);
        EXPECT_EQ((*error)->kind, FontIndexStore::StoreError::Kind::prepare);
    }
}

// A list that failed while it was being read was said as a failed write ("Écriture impossible : …"), so
// the load's notice read "Lecture des listes de l'index impossible : Écriture impossible : …".
TEST_F(IndexStoreTest, aReadThatFailsAfterItStartedSaysItCouldNotRead)
{
    // Each list's table becomes a view whose one row fails as it is read: the statement prepares, then
    // stepping it fails, as a disk error in the middle of a read would.
    const std::pair<const char*, const char*> views[] = {
        { "favorites", "SELECT abs(-9223372036854775808) AS family, 0 AS added" },
        { "recents", "SELECT abs(-9223372036854775808) AS family, 0 AS used" },
        { "collections", "SELECT 'X' AS id, abs(-9223372036854775808) AS name, 0 AS created, 0 AS sort_order" },
        { "collection_items", "SELECT 'X' AS collection_id, abs(-9223372036854775808) AS family" },
        { "tags", "SELECT 'Alpha' AS family, abs(-9223372036854775808) AS tag" },
        { "smart_collections", "SELECT 'S' AS id, 'n' AS name, abs(-9223372036854775808) AS filters, 0 AS created" },
    };
    for (const auto& [table, select] : views) {
        exec(QByteArray("DROP TABLE ").append(table).append(';').constData());
        exec(QByteArray("CREATE VIEW ").append(table).append(" AS ").append(select).append(';').constData());
    }
    FontIndexStore::ReadError favorites, recents, collections, members, tags, smart;
    store->favorites(&favorites);
    store->recents(40, &recents);
    store->collections(&collections);
    store->collectionMembers("X", &members);
    store->tags(&tags);
    store->smartCollections(&smart);
    for (const FontIndexStore::ReadError* error : { &favorites, &recents, &collections, &members, &tags, &smart }) {
        ASSERT_TRUE(*error);
        EXPECT_EQ((*error)->kind, FontIndexStore::StoreError::Kind::read);
        EXPECT_EQ((*error)->description(), QStringLiteral("Lecture impossible : integer overflow"));
    }
    const std::optional<FontIndexStore::StoreError> folded = store->foldTagsToCanonicalForm();
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->kind, FontIndexStore::StoreError::Kind::read);

    // A full disk that fails a read is said as such, not as a library that could not be saved.
    const FontIndexStore::StoreError full { FontIndexStore::StoreError::Kind::read, QStringLiteral("disk is full"),
        FontIndexStore::StoreError::Cause::noSpace };
    EXPECT_EQ(full.description(), QStringLiteral("Lecture impossible : le disque est plein"));
    EXPECT_EQ(full.reason(), QStringLiteral("le disque est plein"));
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

TEST_F(IndexStoreTest, recordSourcesChangeWithTheirRecordsOrNotAtAll)
{
    FontIndexStore::RecordSources sources;
    sources.faceIndices = { { QStringLiteral("Old-1"), 0 }, { QStringLiteral("Old-2"), 3 | (2 << 16) } };
    sources.stamp = "5f1c";
    sources.revision = 7;
    sources.families = { { { QStringLiteral("Family"), { 0, 1 } }, QByteArray("family old-1 old-2") } };
    sources.familiesForm = QStringLiteral("fr_FR fold 1");
    ASSERT_FALSE(store->replaceAll(records({ "Old-1", "Old-2" }), 5, sources));
    EXPECT_EQ(store->recordSources(), sources);

    // A failed save keeps the sources of the records it kept.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON fonts WHEN NEW.ps_name='New-2'"
         " BEGIN SELECT RAISE(ABORT, 'ligne refusée'); END;");
    FontIndexStore::RecordSources other;
    other.stamp = "9a0b";
    ASSERT_TRUE(store->replaceAll(records({ "New-1", "New-2" }), 2, other));
    EXPECT_EQ(store->recordSources(), sources);
    exec("DROP TRIGGER refuse;");

    // A stamp vouches for the records it came with: a save without one drops it.
    ASSERT_FALSE(store->replaceAll(records({ "New-1" })));
    EXPECT_EQ(store->recordSources(), FontIndexStore::RecordSources());
    ASSERT_FALSE(store->setSourcesStamp("77aa"));
    EXPECT_EQ(store->recordSources().stamp, QByteArray("77aa"));
}

// Beyond a few thousand rows the records are read on several connections, each over a range of row
// numbers, and the sources beside them: the same records in the same order and the same sources as one
// connection reads, whatever the numbers of the rows (gaps, numbers far apart, numbers below zero).
TEST_F(IndexStoreTest, aLargeTableReadsBackWholeAndInOrderWithItsSources)
{
    QStringList names;
    for (int i = 0; i < 20000; ++i)
        names.append(QStringLiteral("Face-%1").arg(i));
    const QList<FontRecord> written = records(names);
    FontIndexStore::RecordSources sources;
    sources.stamp = "5a5a";
    sources.revision = 7;
    sources.faceIndices = { { QStringLiteral("Face-3"), 2 }, { QStringLiteral("Face-19999"), 1 } };
    sources.familiesForm = QStringLiteral("en_US fold 1");
    sources.families = { { { QStringLiteral("Family"), { 0, 5, 19999 } }, QByteArray("family") } };
    const auto allBut = [&written](std::initializer_list<qsizetype> left) {
        QList<FontRecord> kept;
        for (qsizetype i = 0; i < written.size(); ++i) {
            if (std::find(left.begin(), left.end(), i) == left.end())
                kept.append(written.at(i));
        }
        return kept;
    };
    QList<FontRecord> withGaps;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if ((i + 1) % 7 != 3)
            withGaps.append(written.at(i));
    }
    const struct {
        const char* name;
        const char* change;
        QList<FontRecord> expected;
    } cases[] = {
        { "rows as a save numbers them", "SELECT 1;", written },
        { "rows deleted here and there", "DELETE FROM fonts WHERE rowid % 7 = 3;", withGaps },
        { "a row numbered far beyond the others", "UPDATE fonts SET rowid = 5000000000 WHERE rowid = 10;",
            allBut({ 9 }) + QList<FontRecord> { written.at(9) } },
        { "every row numbered far below zero", "UPDATE fonts SET rowid = rowid - 9223372036854775000;", written },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(store->replaceAll(written, std::nullopt, sources));
        exec(c.change);
        FontIndexStore::RecordSources read;
        EXPECT_EQ(store->loadAll(&read), c.expected);
        EXPECT_EQ(read, sources);
        EXPECT_EQ(read, store->recordSources());
        EXPECT_EQ(store->loadAll(), c.expected);
    }
}

// The families kept beside the records are a cache of them: an index written before they were kept (no
// such table), one whose table has another form, or rows that do not read whole, all load their records
// and give no families, and the next save keeps them again.
TEST_F(IndexStoreTest, storedFamiliesThatAreMissingOrDoNotReadAreNoneAndTheRecordsStillLoad)
{
    FontIndexStore::RecordSources sources;
    sources.families = { { { QStringLiteral("Family"), { 1, 0 } }, QByteArray("\xff\x00 any bytes", 12) },
        { { QStringLiteral("Ünïcode"), { 2 } }, QByteArray() } };
    sources.familiesForm = QStringLiteral("en_US fold 1");
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        { "no table (an earlier version)", "DROP TABLE record_families;" },
        { "a table of another form", "DROP TABLE record_families; CREATE TABLE record_families (x INTEGER);" },
        { "positions that are no whole numbers", "UPDATE record_families SET faces=X'010203' WHERE position=1;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(store->replaceAll(records({ "A-1", "A-2", "A-3" }), 3, sources));
        EXPECT_EQ(store->recordSources().families, sources.families);
        exec(c.change);
        reopen();
        EXPECT_EQ(psNames(store->loadAll()), QStringList({ "A-1", "A-2", "A-3" }));
        EXPECT_TRUE(store->recordSources().families.isEmpty());
        ASSERT_FALSE(store->replaceAll(records({ "A-1", "A-2", "A-3" }), 3, sources));
        EXPECT_EQ(store->recordSources().families, sources.families);
        EXPECT_EQ(store->recordSources().familiesForm, sources.familiesForm);
    }
}

TEST_F(IndexStoreTest, fingerprintMissesRoundTripAndGoWithAVectorOrAnotherEngine)
{
    const FontIndexStore::FileIdentity file { QStringLiteral("/polices/Naskh.ttf"), 4096, 1712345678.5 };
    ASSERT_FALSE(store->saveFingerprints(
        {}, { { QStringLiteral("Naskh-Regular"), file }, { QStringLiteral("Later-Regular"), file } }));
    EXPECT_EQ(store->loadFingerprintMisses(),
        (FontIndexStore::FingerprintMisses {
            { QStringLiteral("Naskh-Regular"), file }, { QStringLiteral("Later-Regular"), file } }));
    EXPECT_TRUE(store->loadFingerprints().isEmpty());

    // The file changed and now gives a vector: its miss goes.
    ASSERT_FALSE(store->saveFingerprints({ { QStringLiteral("Later-Regular"), { 1.0f } } }));
    EXPECT_EQ(store->loadFingerprintMisses(),
        (FontIndexStore::FingerprintMisses { { QStringLiteral("Naskh-Regular"), file } }));

    ASSERT_FALSE(store->keepFingerprintsOf(QStringLiteral("another-engine")));
    EXPECT_TRUE(store->loadFingerprintMisses().isEmpty());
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
    EXPECT_EQ(FontIndexStore::defaultURL(), Paths::createdDataFolder() + QStringLiteral("/index.sqlite"));
    EXPECT_TRUE(QDir(Paths::createdDataFolder()).exists());
}
