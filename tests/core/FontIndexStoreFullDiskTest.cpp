// The index on a disk with no room left, on a real file system filled to its last page (a tmpfs, which
// needs root: skipped otherwise).
#include "IndexStoreTesting.h"

#include "FileContents.h"
#include "SmallFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr qint64 kDiskBytes = 2 * 1024 * 1024;

QList<FontRecord> someRecords()
{
    QList<FontRecord> list;
    for (int i = 0; i < 120; ++i) {
        FontRecord face;
        face.postScriptName = QStringLiteral("Face-%1").arg(i);
        face.family = QStringLiteral("Family %1").arg(i / 4);
        face.style = QStringLiteral("Regular");
        face.filePath = QStringLiteral("/fonts/Face-%1.otf").arg(i);
        list.append(face);
    }
    return list;
}

QStringList postScriptNamesOf(const QList<FontRecord>& list)
{
    QStringList names;
    for (const FontRecord& face : list)
        names.append(face.postScriptName);
    return names;
}

class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        disk = std::make_unique<SmallFileSystem>(folder(), kDiskBytes);
        GLYPHORA_SKIP_UNLESS_MOUNTED(*disk);
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("data")); }
    QString path() const { return folder() + QStringLiteral("/index.sqlite"); }

    // An index with records and every list of the user's, closed.
    void writeIndex()
    {
        auto store = FontIndexStore::open(path());
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->replaceAll(someRecords()));
        ASSERT_FALSE(store->setFavorite("Alpha", true));
        collection = store->createCollection("Titres");
        ASSERT_FALSE(collection.isEmpty());
        ASSERT_FALSE(store->addToCollection(collection, { "Alpha" }));
        ASSERT_FALSE(store->setTag("serif", { "Alpha" }, true));
        ASSERT_FALSE(store->saveSmartCollection("S1", "Grasses", "{}"));
    }

    void expectTheLists(const FontIndexStore& store) const
    {
        EXPECT_EQ(postScriptNamesOf(store.loadAll()), postScriptNamesOf(someRecords()));
        EXPECT_EQ(store.favorites(), QSet<QString> { "Alpha" });
        ASSERT_EQ(store.collections().size(), 1);
        EXPECT_EQ(store.collectionMembers(collection), QSet<QString> { "Alpha" });
        EXPECT_EQ(store.tags().value("Alpha"), QSet<QString> { "serif" });
        EXPECT_EQ(store.smartCollections().size(), 1);
    }

    // Nothing the opening could have set aside.
    QStringList setAside() const
    {
        return QDir(folder()).entryList({ QStringLiteral("*.damaged-*"), QStringLiteral("*.unwritable-*") },
            QDir::AllEntries | QDir::System | QDir::Hidden);
    }

private:
    // Removed after the file system mounted in it is gone.
    QTemporaryDir m_dir;

protected:
    std::unique_ptr<SmallFileSystem> disk;
    QString collection;
};

// Every edit of the user's lists, as the store takes them.
const std::function<std::optional<FontIndexStore::StoreError>(FontIndexStore&, const QString&)> kEdits[] = {
    [](FontIndexStore& s, const QString&) { return s.setFavorite("Beta", true); },
    [](FontIndexStore& s, const QString&) { return s.setFavorite("Alpha", false); },
    [](FontIndexStore& s, const QString&) {
        FontIndexStore::ReadError error;
        const QString id = s.createCollection("Corps", &error);
        EXPECT_EQ(id.isEmpty(), error.has_value());
        return error;
    },
    [](FontIndexStore& s, const QString& collection) { return s.renameCollection(collection, "Titrage"); },
    [](FontIndexStore& s, const QString& collection) { return s.addToCollection(collection, { "Beta" }); },
    [](FontIndexStore& s, const QString& collection) { return s.deleteCollection(collection); },
    [](FontIndexStore& s, const QString&) { return s.setTag("sans", { "Beta" }, true); },
    [](FontIndexStore& s, const QString&) { return s.renameTag("serif", "didone"); },
    [](FontIndexStore& s, const QString&) { return s.deleteTag("serif"); },
    [](FontIndexStore& s, const QString&) { return s.saveSmartCollection("S2", "Maigres", "{}"); },
    [](FontIndexStore& s, const QString&) { return s.deleteSmartCollection("S1"); },
};

} // namespace

// A start on a full data folder took the disk's refusal for damage: the reading failed to make room for
// the journal's shared memory, the index went aside as "index.sqlite.damaged-<date>" (its shared memory
// cut to 3 bytes), a 0-byte index took its place, and the favourites, collections and tags vanished. The
// index now stays where it is, byte for byte, and is read as it is; every edit is refused as no room.
TEST_F(FullDiskTest, aStartOnAFullDiskKeepsTheIndexWhereItIsAndReadsIt)
{
    writeIndex();
    ASSERT_TRUE(disk->fill());
    const QByteArray before = bytesOf(path());
    ASSERT_FALSE(before.isEmpty());

    for (const auto pageCheck : { FontIndexStore::PageCheck::atOpening, FontIndexStore::PageCheck::deferred }) {
        SCOPED_TRACE(pageCheck == FontIndexStore::PageCheck::deferred ? "deferred" : "at opening");
        FontIndexStore::StoreError error;
        FontIndexStore::OpenReport report;
        auto store = FontIndexStore::open(path(), &error, &report, {}, pageCheck);
        ASSERT_TRUE(store) << qPrintable(error.description());
        EXPECT_FALSE(report.damagedCopy);
        EXPECT_FALSE(report.unwritableCopy);
        EXPECT_FALSE(report.readOnly);
        EXPECT_EQ(report.noSpace, folder());
        EXPECT_EQ(store->checkPages(), FontIndexStore::Health::whole);
        expectTheLists(*store);
        for (const auto& edit : kEdits) {
            const std::optional<FontIndexStore::StoreError> refused = edit(*store, collection);
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->cause, FontIndexStore::StoreError::Cause::noSpace);
            EXPECT_EQ(refused->description(), QStringLiteral("Pas assez d'espace pour enregistrer la bibliothèque."));
        }
        expectTheLists(*store);
        store.reset();
        EXPECT_EQ(bytesOf(path()), before);
        EXPECT_TRUE(setAside().isEmpty()) << qPrintable(setAside().join(u' '));
    }

    // With room again, the index opens in place, lists and all, and takes the edits.
    disk->freeSpace();
    FontIndexStore::OpenReport report;
    auto store = FontIndexStore::open(path(), nullptr, &report);
    ASSERT_TRUE(store);
    EXPECT_FALSE(report.noSpace);
    expectTheLists(*store);
    EXPECT_FALSE(store->setFavorite("Beta", true));
    EXPECT_EQ(store->favorites(), (QSet<QString> { "Alpha", "Beta" }));
}

// The disk fills while the program runs: each write fails with the disk's cause, changes nothing, and the
// store keeps what it held.
TEST_F(FullDiskTest, aWriteThatFindsNoRoomSaysSoAndChangesNothing)
{
    writeIndex();
    auto store = FontIndexStore::open(path());
    ASSERT_TRUE(store);
    ASSERT_TRUE(disk->fill());
    for (const auto& edit : kEdits) {
        const std::optional<FontIndexStore::StoreError> failed = edit(*store, collection);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->cause, FontIndexStore::StoreError::Cause::noSpace) << qPrintable(failed->message);
        EXPECT_EQ(failed->description(), QStringLiteral("Pas assez d'espace pour enregistrer la bibliothèque."));
    }
    const std::optional<FontIndexStore::StoreError> save = store->replaceAll(someRecords().mid(3));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->cause, FontIndexStore::StoreError::Cause::noSpace);
    expectTheLists(*store);

    disk->freeSpace();
    EXPECT_FALSE(store->setFavorite("Beta", true));
    EXPECT_EQ(store->favorites(), (QSet<QString> { "Alpha", "Beta" }));
}
