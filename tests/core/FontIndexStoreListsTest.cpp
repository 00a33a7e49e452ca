/*
 * Exercises the user's lists kept by FontIndexStore through the IndexStoreTest fixture's store:
 * recents, favourites, collections, tags and smart collections. Each case drives the store's
 * methods and then checks the stored rows with the fixture's SQL helpers as well as the store's
 * own reads. Tags and families given in different Unicode forms are shown to reach the same
 * composed rows, including rows folded when the store is reopened. Filter bytes that are not valid
 * UTF-8 are shown to be stored as text with replacement characters.
 */
#include "IndexStoreTesting.h"

#include <QRegularExpression>

namespace {

// Puts a set in sorted order, so membership compares regardless of hash order.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// recents(40) returns the 40 newest of the 50 families, newest first, yet all 50 rows stay in the
// table.
TEST_F(IndexStoreTest, recentsAreNewestFirstWithinTheLimitAndNeverPruned)
{
    QStringList families;
    for (int i = 0; i < 50; ++i) {
        families.append(QStringLiteral("Family %1").arg(i));
        store->noteRecent(families.last());
    }
    QStringList newestFirst = families;
    std::reverse(newestFirst.begin(), newestFirst.end());
    EXPECT_EQ(store->recents(40), newestFirst.mid(0, 40));
    EXPECT_EQ(rows("recents"), 50);

    // Noting Family 3 again moves it to the front without adding a row, so the count stays 50. A
    // limit of 0 gives an empty list.
    store->noteRecent("Family 3");
    EXPECT_EQ(store->recents(3), QStringList({ "Family 3", "Family 49", "Family 48" }));
    EXPECT_EQ(rows("recents"), 50);
    EXPECT_TRUE(store->recents(0).isEmpty());
}

// Marking Garamond twice leaves one row. Unmarking Didot removes its row, and unmarking Bodoni,
// never marked, is quiet. The added time is only checked not to go back.
TEST_F(IndexStoreTest, favoritesAreMarkedOnceAndUnmarkedQuietly)
{
    store->setFavorite("Garamond", true);
    const QString firstAdded = value("SELECT added FROM favorites;");
    store->setFavorite("Garamond", true);
    store->setFavorite("Didot", true);
    store->setFavorite("Didot", false);
    store->setFavorite("Bodoni", false);
    EXPECT_EQ(store->favorites(), QSet<QString>({ "Garamond" }));
    EXPECT_EQ(rows("favorites"), 1);
    EXPECT_GE(value("SELECT added FROM favorites;").toDouble(), firstAdded.toDouble());
}

// Ids are uppercase version-4 UUIDs: the pattern fixes the version digit 4 and a variant digit of
// 8, 9, A or B. Collections list in creation order, not by name, so Zêta renamed "Aaa" stays
// first.
TEST_F(IndexStoreTest, collectionsKeepCreationOrderAndHoldEachFamilyOnce)
{
    const QString zeta = store->createCollection("Zêta");
    const QString alpha = store->createCollection("Alpha");
    const QString middle = store->createCollection("Milieu");
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    for (const QString& id : { zeta, alpha, middle })
        EXPECT_TRUE(uuid.match(id).hasMatch()) << qPrintable(id);

    store->renameCollection(zeta, "Aaa");
    // Duplicates within one call and across calls are stored once: Inter, Lato, Roboto.
    store->addToCollection(alpha, { "Inter", "Lato", "Inter" });
    store->addToCollection(alpha, { "Lato", "Roboto" });
    // Items added under an id with no collection are still stored and read back by that id, though
    // collections() does not list it.
    store->addToCollection("no-such-collection", { "Orphan" });
    EXPECT_EQ(store->collections(),
        QList<FontIndexStore::CollectionRow>({ { zeta, "Aaa" }, { alpha, "Alpha" }, { middle, "Milieu" } }));
    EXPECT_EQ(sorted(store->collectionMembers(alpha)), QStringList({ "Inter", "Lato", "Roboto" }));
    EXPECT_EQ(store->collectionMembers("no-such-collection"), QSet<QString>({ "Orphan" }));

    // Deleting a collection removes its members too.
    store->deleteCollection(alpha);
    EXPECT_TRUE(store->collectionMembers(alpha).isEmpty());
    EXPECT_EQ(store->collections(), QList<FontIndexStore::CollectionRow>({ { zeta, "Aaa" }, { middle, "Milieu" } }));
}

TEST_F(IndexStoreTest, tagsAreSetRenamedIntoEachOtherAndDeleted)
{
    // Setting serif again on Bodoni adds only the two new pairs, giving 3 rows.
    store->setTag("serif", { "Bodoni" }, true);
    store->setTag("serif", { "Alpha", "Bodoni", "Caslon" }, true);
    EXPECT_EQ(value("SELECT count(*) FROM tags WHERE tag='serif';"), "3");

    store->setTag("classique", { "Alpha", "Didot" }, true);
    // Renaming serif onto the existing classique merges them: Alpha, which had both, keeps one
    // row, leaving 4.
    store->renameTag("serif", "classique");
    const QHash<QString, QSet<QString>> merged { { "Alpha", { "classique" } }, { "Bodoni", { "classique" } },
        { "Caslon", { "classique" } }, { "Didot", { "classique" } } };
    EXPECT_EQ(store->tags(), merged);
    EXPECT_EQ(rows("tags"), 4);

    // Removing a tag from a family that lacks it (Nobody) is quiet. Deleting classique leaves only
    // Alpha's titre.
    store->setTag("classique", { "Bodoni", "Nobody" }, false);
    store->setTag("titre", { "Alpha" }, true);
    store->deleteTag("classique");
    EXPECT_EQ(store->tags(), (QHash<QString, QSet<QString>> { { "Alpha", { "titre" } } }));
}

// A tag written decomposed ("Cafe" and U+0301) was stored as typed while everyone else compared composed
// forms: it could not be removed, renamed or deleted. Tags and families are stored composed, rows of
// another form are folded into them at opening, and each operation reaches the row whatever form it is
// given.
TEST_F(IndexStoreTest, tagsAreStoredComposedAndEveryOperationReachesTheirRows)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    const QString family = QStringLiteral("Ame\u0301lie Sans");
    const QString familyComposed = QStringLiteral("Am\u00e9lie Sans");
    // Rows as an earlier version wrote them, the same tag in both forms on one family.
    exec("INSERT INTO tags(family,tag) VALUES('Alpha','Cafe\xcc\x81'), ('Alpha','Caf\xc3\xa9'), "
         "('Beta','Cafe\xcc\x81'), ('Ame\xcc\x81lie Sans','titre');");
    // Reopening folds Alpha's two forms of the tag into one composed row (4 rows become 3) and
    // composes the family name too.
    reopen();
    EXPECT_EQ(rows("tags"), 3);
    const QHash<QString, QSet<QString>> folded { { "Alpha", { composed } }, { "Beta", { composed } },
        { familyComposed, { "titre" } } };
    EXPECT_EQ(store->tags(), folded);

    // The decomposed tag reaches the composed rows: Gamma and Amélie Sans join Alpha and Beta,
    // making 4.
    EXPECT_FALSE(store->setTag(decomposed, { "Gamma", family }, true));
    EXPECT_EQ(value("SELECT count(*) FROM tags WHERE tag='Caf\xc3\xa9';"), "4");
    // Removing with the decomposed tag and family leaves Beta and Gamma with it.
    EXPECT_FALSE(store->setTag(decomposed, { "Alpha", family }, false));
    EXPECT_EQ(store->tags().value(familyComposed), QSet<QString> { "titre" });
    EXPECT_FALSE(store->tags().contains("Alpha"));
    // The renamed tag is stored composed on its 2 rows. Renaming it onto its other form changes
    // nothing.
    EXPECT_FALSE(store->renameTag(decomposed, QStringLiteral("The\u0301")));
    EXPECT_EQ(value("SELECT count(*) FROM tags WHERE tag='Th\xc3\xa9';"), "2");
    EXPECT_FALSE(store->renameTag(QStringLiteral("Th\u00e9"), QStringLiteral("The\u0301"))); // the same tag
    EXPECT_EQ(rows("tags"), 3);
    EXPECT_FALSE(store->deleteTag(QStringLiteral("The\u0301")));
    EXPECT_EQ(store->tags(), (QHash<QString, QSet<QString>> { { familyComposed, { "titre" } } }));
}

// Renaming a tag onto itself used to copy nothing and then delete every row of it.
TEST_F(IndexStoreTest, renameTagWithEqualNamesKeepsTheTag)
{
    store->setTag("serif", { "Alpha", "Bodoni" }, true);
    store->renameTag("serif", "serif");
    EXPECT_EQ(store->tags(), (QHash<QString, QSet<QString>> { { "Alpha", { "serif" } }, { "Bodoni", { "serif" } } }));
}

TEST_F(IndexStoreTest, smartCollectionUpsertKeepsItsCreationAndPlace)
{
    // Saving S1 again replaces its name and filters but keeps its created time and its place
    // before S2.
    store->saveSmartCollection("S1", "Grasses", R"({"weights":[700]})");
    store->saveSmartCollection("S2", "Mono", R"({"classes":[3]})");
    const QString created = value("SELECT created FROM smart_collections WHERE id='S1';");
    store->saveSmartCollection("S1", "Très grasses", R"({"weights":[800,900]})");

    const QList<FontIndexStore::SmartCollectionRow> expected { { "S1", "Très grasses", R"({"weights":[800,900]})" },
        { "S2", "Mono", R"({"classes":[3]})" } };
    EXPECT_EQ(store->smartCollections(), expected);
    EXPECT_EQ(value("SELECT created FROM smart_collections WHERE id='S1';"), created);

    store->deleteSmartCollection("S1");
    EXPECT_EQ(store->smartCollections(), expected.mid(1));
}

TEST_F(IndexStoreTest, smartCollectionFiltersThatAreNotUtf8GetReplacementCharacters)
{
    // Filters go in as bytes and are stored as text. Each maximal invalid subpart becomes one
    // U+FFFD, so a cut three-byte sequence gives one replacement and a surrogate's code gives
    // three.
    struct Case {
        QByteArray bytes;
        QString stored;
    };
    const Case cases[] = {
        { "{\"a\":\"\xff\"}", u"{\"a\":\"\uFFFD\"}"_qs },
        { "\xc3(", u"\uFFFD("_qs },
        { "x\xe2\x82", u"x\uFFFD"_qs }, // one replacement for a cut sequence, not one per byte
        { "\xf0\x9f\x98}", u"\uFFFD}"_qs },
        { "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"_qs }, // a surrogate's code
        { "\xc0\xaf", u"\uFFFD\uFFFD"_qs }, // an overlong form
        { "\xf4\x90!", u"\uFFFD\uFFFD!"_qs }, // above U+10FFFF
        { "caf\xc3\xa9 \xf0\x9f\x98\x80", u"café 😀"_qs },
    };
    for (const Case& c : cases) {
        // The same id each pass replaces the one row, so the SELECT reads a single value.
        // smartCollections() hands back the stored text as UTF-8, not the original bytes.
        store->saveSmartCollection("S", "Filtres", c.bytes);
        EXPECT_EQ(value("SELECT filters FROM smart_collections;"), c.stored) << c.bytes.toHex().constData();
        EXPECT_EQ(store->smartCollections().value(0).filters, c.stored.toUtf8());
    }
}
