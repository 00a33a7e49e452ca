// The user's lists: favourites, recents, collections, tags and smart collections.
#include "app/UserLists.h"
#include "../core/IndexStoreTesting.h"
#include "LibraryTestSupport.h"
#include "app/Browsing.h"
#include "app/Filters.h"
#include "app/Notices.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>

using namespace library_test;
using Access = AppStateLibraryTestAccess;

namespace {

// One face for each family, so that the families are there for the counts of the tags.
void installFamilies(AppState& state, const QStringList& names)
{
    QList<Face> faces;
    for (const QString& name : names)
        faces.append({ .family = name });
    // Each call replaces the installed records. Calling it again with fewer names therefore makes
    // the other families leave, which the tag-count test relies on.
    Access::install(state, records(faces));
}

} // namespace

TEST(UserLists, favouriteToggledTwiceIsAsBeforeInMemoryAndInTheStore)
{
    StateFixture fixture;
    auto state = fixture.make();
    ASSERT_NE(state->store(), nullptr);
    // toggleFavorite adds an absent family and removes a present one, writing to the store each
    // time. Both the in-memory set and the store's are checked, so neither can drift from the
    // other.
    state->userLists().toggleFavorite(QStringLiteral("Garamond"));
    EXPECT_EQ(state->userLists().favorites(), QSet<QString> { QStringLiteral("Garamond") });
    EXPECT_EQ(state->store()->favorites(), QSet<QString> { QStringLiteral("Garamond") });
    state->userLists().toggleFavorite(QStringLiteral("Garamond"));
    EXPECT_TRUE(state->userLists().favorites().isEmpty());
    EXPECT_TRUE(state->store()->favorites().isEmpty());
}

TEST(UserLists, recentsMoveAFamilyUsedAgainToTheFrontAndKeepForty)
{
    StateFixture fixture;
    auto state = fixture.make();
    // Forty-one distinct families overflow the list by one: the newest, F40, is at the front, and
    // the oldest, F0, is dropped.
    for (int i = 0; i < 41; ++i)
        state->userLists().noteUsed(QStringLiteral("F%1").arg(i));
    ASSERT_EQ(state->userLists().recents().size(), 40);
    EXPECT_EQ(state->userLists().recents().first(), QStringLiteral("F40"));
    EXPECT_FALSE(state->userLists().recents().contains(QStringLiteral("F0")));
    // Using F20 again moves it to the front with no second copy. Nothing is dropped, since the
    // size stays forty.
    state->userLists().noteUsed(QStringLiteral("F20"));
    EXPECT_EQ(state->userLists().recents().size(), 40);
    EXPECT_EQ(state->userLists().recents().first(), QStringLiteral("F20"));
    EXPECT_EQ(state->userLists().recents().count(QStringLiteral("F20")), 1);

    // Without a store nothing is remembered.
    auto storeless = fixture.makeWithoutStore();
    ASSERT_EQ(storeless->store(), nullptr);
    // Even the in-memory list stays empty, so a recent is recorded only when a store accepts it.
    storeless->userLists().noteUsed(QStringLiteral("F1"));
    EXPECT_TRUE(storeless->userLists().recents().isEmpty());
}

TEST(UserLists, collectionsKeepTheirPlaceAndTheirMembers)
{
    StateFixture fixture;
    auto state = fixture.make();
    state->userLists().createCollection(QStringLiteral("Titrage"));
    state->userLists().createCollection(QStringLiteral("Titrage")); // the same name twice: two collections
    ASSERT_EQ(state->userLists().collections().size(), 2);
    const QString first = state->userLists().collections()[0].id;
    const QString second = state->userLists().collections()[1].id;
    EXPECT_NE(first, second);
    // Collections are told apart by a generated id, not by name. A new collection already has an
    // empty member set in the cache.
    EXPECT_EQ(state->userLists().collectionCache().value(second), QSet<QString>());

    // Renaming keeps the id and the position at index 0; only the name changes.
    state->userLists().renameCollection(first, QStringLiteral("Labeur"));
    ASSERT_EQ(state->userLists().collections().size(), 2);
    EXPECT_EQ(state->userLists().collections()[0].id, first);
    EXPECT_EQ(state->userLists().collections()[0].name, QStringLiteral("Labeur"));

    // Adding nothing, or members already there, still advances the revision.
    const qint64 revision = Access::collectionsRevision(*state);
    state->userLists().addToCollection(first, {});
    EXPECT_EQ(Access::collectionsRevision(*state), revision + 1);
    EXPECT_TRUE(state->userLists().collectionCache().contains(first));
    state->userLists().addToCollection(first, { QStringLiteral("A"), QStringLiteral("B") });
    state->userLists().addToCollection(first, { QStringLiteral("A") });
    // Three calls give three revisions: the revision counts writes, not changes, even though
    // adding A again changes no member.
    EXPECT_EQ(Access::collectionsRevision(*state), revision + 3);
    EXPECT_EQ(state->userLists().collectionCache().value(first),
        (QSet<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    // The cache and the store both hold the union of the two adds.
    EXPECT_EQ(state->store()->collectionMembers(first), (QSet<QString> { QStringLiteral("A"), QStringLiteral("B") }));

    // Deleting the shown collection selects the whole library; deleting another leaves the selection.
    state->browsing().setSidebarSelection(SidebarSelection::collection(first));
    state->userLists().deleteCollection(second);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::collection(first));
    state->userLists().deleteCollection(first);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_TRUE(state->userLists().collections().isEmpty());
    // The cache entry goes with the collection, so its members cannot linger under a deleted id.
    EXPECT_TRUE(state->userLists().collectionCache().isEmpty());
}

TEST(UserLists, collectionFontPathsFollowTheRecordsOnceForEachFace)
{
    StateFixture fixture;
    auto state = fixture.make();
    // Two faces of family A share one collection file, and B has a file of its own.
    Access::install(*state,
        records({
            { .family = QStringLiteral("A"),
                .style = QStringLiteral("Regular"),
                .filePath = QStringLiteral("/f/pair.ttc") },
            { .family = QStringLiteral("B"), .filePath = QStringLiteral("/f/b.otf") },
            { .family = QStringLiteral("A"),
                .style = QStringLiteral("Bold"),
                .filePath = QStringLiteral("/f/pair.ttc") },
        }));
    state->userLists().createCollection(QStringLiteral("C"));
    const QString id = state->userLists().collections().first().id;
    EXPECT_TRUE(state->userLists().collectionFontPaths(id).isEmpty());
    state->userLists().addToCollection(id, { QStringLiteral("A"), QStringLiteral("Absent") });
    // Family A gives one path per face, so the shared file appears twice. The member "Absent" has
    // no records and adds nothing without an error, and B is not a member at all.
    EXPECT_EQ(state->userLists().collectionFontPaths(id),
        (QStringList { QStringLiteral("/f/pair.ttc"), QStringLiteral("/f/pair.ttc") }));
    // An unknown id gives an empty list, not an error.
    EXPECT_TRUE(state->userLists().collectionFontPaths(QStringLiteral("unknown")).isEmpty());
}

TEST(UserListsTags, aWrittenTagIsTrimmedItsDoubleSpacesHalvedAndCutToFortyCharacters)
{
    struct Case {
        const char* name;
        QString tag;
        std::optional<QString> stored; // nothing: the call changes nothing
    };
    const QString e = QStringLiteral("e\u0301"); // one character of two code points
    // Line breaks, tabs and spaces at both ends are removed. Inside, each pair of spaces becomes
    // one in a single pass, so three spaces leave two and five leave three. The forty-character
    // cut counts what a reader sees as one character, so 41 accented e's keep 40 pairs of code
    // points. Text that is blank or empty makes setTag change nothing.
    const Case cases[] = {
        { "ends and inner spaces", QStringLiteral(" \n mots   clés \t\n"), QStringLiteral("mots  clés") },
        { "five spaces become three", QStringLiteral("a     b"), QStringLiteral("a   b") },
        { "sixty characters", QString(60, QLatin1Char('x')), QString(40, QLatin1Char('x')) },
        { "characters, not code points", e.repeated(41), e.repeated(40) },
        { "only white space", QStringLiteral(" \n\t "), std::nullopt },
        { "empty", QString(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture fixture;
        auto state = fixture.make();
        const qint64 revision = Access::tagsRevision(*state);
        // The last argument chooses between adding the tag to the families and removing it from
        // them.
        state->userLists().setTag(c.tag, { QStringLiteral("Garamond") }, true);
        if (!c.stored) {
            EXPECT_TRUE(state->userLists().tagsByFamily().isEmpty());
            // A refused tag must not even advance the revision, so views are not told of a change.
            EXPECT_EQ(Access::tagsRevision(*state), revision);
            continue;
        }
        // Kept in composed form, in memory and in the store alike.
        EXPECT_EQ(state->userLists().tags(QStringLiteral("Garamond")), QStringList { Text::nfc(*c.stored) });
        EXPECT_EQ(state->store()->tags().value(QStringLiteral("Garamond")), QSet<QString> { Text::nfc(*c.stored) });
        EXPECT_EQ(Access::tagsRevision(*state), revision + 1);
    }

    StateFixture fixture;
    auto state = fixture.make();
    const qint64 revision = Access::tagsRevision(*state);
    // A valid tag given no families is no write either: the revision stays where it was.
    state->userLists().setTag(QStringLiteral("titrage"), {}, true);
    EXPECT_EQ(Access::tagsRevision(*state), revision);
}

TEST(UserListsTags, removingTheOnlyTagOfAFamilyRemovesTheFamily)
{
    StateFixture fixture;
    auto state = fixture.make();
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("A"), QStringLiteral("B") }, true);
    state->userLists().setTag(QStringLiteral("labeur"), { QStringLiteral("B") }, true);
    // Removing titrage from A, B and a family that never had it: A loses its only tag and leaves
    // tagsByFamily instead of keeping an empty set, B keeps labeur, and the untagged family is
    // ignored.
    state->userLists().setTag(
        QStringLiteral("titrage"), { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Untagged") }, false);
    EXPECT_EQ(state->userLists().tagsByFamily().keys(), QList<QString> { QStringLiteral("B") });
    EXPECT_TRUE(state->userLists().tags(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(state->userLists().tags(QStringLiteral("B")), QStringList { QStringLiteral("labeur") });
}

TEST(UserListsTags, allTagsAreInNameOrderWithDigitRunsAsNumbersWhateverTheCounts)
{
    StateFixture fixture;
    auto state = fixture.make();
    installFamilies(*state, { "F1", "F2", "F3", "F4", "F5" });
    state->userLists().setTag(QStringLiteral("b2"), { QStringLiteral("F1") }, true);
    state->userLists().setTag(QStringLiteral("B10"),
        { QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F3"), QStringLiteral("F4"),
            QStringLiteral("F5") },
        true);
    state->userLists().setTag(QStringLiteral("a"), { QStringLiteral("F2"), QStringLiteral("F3") }, true);
    // Names are ordered ignoring case, with digit runs compared as numbers: "b2" comes before
    // "B10" because 2 < 10. The counts (B10 on five families, "a" on two) play no part in the
    // order.
    const QList<UserLists::TagCount> expected { { QStringLiteral("a"), 2 }, { QStringLiteral("b2"), 1 },
        { QStringLiteral("B10"), 5 } };
    EXPECT_EQ(state->userLists().allTags(), expected);
    // A family's own tags follow the same order.
    EXPECT_EQ(
        state->userLists().tags(QStringLiteral("F1")), (QStringList { QStringLiteral("b2"), QStringLiteral("B10") }));
}

// A family that leaves (its folder no longer watched) keeps its tags in the store, to find them again
// when it comes back; meanwhile no tag counts it, and a tag only it carries stays listed with none.
TEST(UserListsTags, tagCountsFollowTheFamiliesThereAre_mendedCountOfFamiliesThatLeft)
{
    StateFixture fixture;
    auto state = fixture.make();
    installFamilies(*state, { "A", "B" });
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("A"), QStringLiteral("B") }, true);
    state->userLists().setTag(QStringLiteral("labeur"), { QStringLiteral("B") }, true);
    struct Case {
        const char* name;
        QStringList families;
        QList<UserLists::TagCount> tags;
    };
    // Installing the families again changes only the counts. A tag whose families have all left is
    // still listed, with 0. When B comes back, its tags count again without being set anew.
    const Case cases[] = {
        { "both there", { "A", "B" }, { { "labeur", 1 }, { "titrage", 2 } } },
        { "B has left", { "A" }, { { "labeur", 0 }, { "titrage", 1 } } },
        { "nobody left", {}, { { "labeur", 0 }, { "titrage", 0 } } },
        { "B is back", { "B" }, { { "labeur", 1 }, { "titrage", 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installFamilies(*state, c.families);
        EXPECT_EQ(state->userLists().allTags(), c.tags);
        // The store keeps B's tags in every case, and tags(B) returns them even while B is absent.
        EXPECT_EQ(state->store()->tags().value(QStringLiteral("B")),
            (QSet<QString> { QStringLiteral("labeur"), QStringLiteral("titrage") }));
        EXPECT_EQ(state->userLists().tags(QStringLiteral("B")),
            (QStringList { QStringLiteral("labeur"), QStringLiteral("titrage") }));
    }
}

TEST(UserListsTags, renamingOntoAnExistingTagMergesAndTheSelectionAndFilterFollow)
{
    StateFixture fixture;
    auto state = fixture.make();
    installFamilies(*state, { "A", "B", "C" });
    state->userLists().setTag(QStringLiteral("ancien"), { QStringLiteral("A"), QStringLiteral("B") }, true);
    state->userLists().setTag(QStringLiteral("neuf"), { QStringLiteral("B"), QStringLiteral("C") }, true);
    state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("ancien")));
    Filters filters;
    filters.tags = { QStringLiteral("ancien"), QStringLiteral("autre") };
    state->browsing().setFilters(filters);

    // The same text, once normalised, is no rename.
    const qint64 revision = Access::tagsRevision(*state);
    state->userLists().renameTag(QStringLiteral("ancien"), QStringLiteral("  ancien "));
    EXPECT_EQ(Access::tagsRevision(*state), revision);

    // Renaming onto an existing tag merges the two. B carried both but counts once, so neuf covers
    // A, B and C, a count of 3.
    state->userLists().renameTag(QStringLiteral("ancien"), QStringLiteral(" neuf\n"));
    EXPECT_EQ(state->userLists().allTags(), (QList<UserLists::TagCount> { { QStringLiteral("neuf"), 3 } }));
    EXPECT_GT(Access::tagsRevision(*state), revision);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("neuf")));
    // The tag filter swaps ancien for neuf and keeps the unrelated autre.
    EXPECT_EQ(state->browsing().filters().tags, (QSet<QString> { QStringLiteral("neuf"), QStringLiteral("autre") }));
}

// A tag typed decomposed ("Cafe" and U+0301) was stored as typed while the lists keyed it composed:
// removing, renaming or deleting it looked done, the store kept it, and a relaunch brought it back.
TEST(UserListsTags, aTagTypedDecomposedIsRemovedRenamedAndDeletedForGood)
{
    StateFixture fixture;
    const QString typed = QStringLiteral("Cafe\u0301");
    const QString shown = QStringLiteral("Caf\u00e9");
    // A fresh state from the same fixture reads its tags back from the store. Whatever survives
    // here was really written, not merely held by the earlier state. The families are installed
    // before reloadTags so that the counts are there.
    const auto relaunch = [&fixture] {
        auto state = fixture.make();
        installFamilies(*state, { "A", "B", "C", "D" });
        Access::reloadTags(*state);
        return state;
    };
    {
        auto state = fixture.make();
        installFamilies(*state, { "A", "B", "C", "D" });
        state->userLists().setTag(typed, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }, true);
        // The tag is listed in composed form even though it was typed decomposed.
        EXPECT_EQ(state->userLists().allTags(), (QList<UserLists::TagCount> { { shown, 3 } }));
        // It is removed from A using the decomposed spelling, which must still match the stored
        // tag.
        state->userLists().setTag(typed, { QStringLiteral("A") }, false);
        // The sidebar and the menus hand back the tag as they show it.
        state->browsing().setSidebarSelection(SidebarSelection::tag(shown));
        // The rename names the tag by its shown form and gives a decomposed new name. The
        // selection follows, in composed form.
        state->userLists().renameTag(shown, QStringLiteral("The\u0301 vert"));
        EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("Th\u00e9 vert")));
        // After the rename, Café exists no more, so this creates it anew on D, and deleteTag then
        // removes it, still using the decomposed spelling.
        state->userLists().setTag(typed, { QStringLiteral("D") }, true);
        state->userLists().deleteTag(typed);
    }
    auto state = relaunch();
    // Only B and C carry the renamed tag after the relaunch: A lost the old tag before the rename,
    // and D's tag was deleted.
    EXPECT_EQ(state->userLists().allTags(), (QList<UserLists::TagCount> { { QStringLiteral("Th\u00e9 vert"), 2 } }));
    EXPECT_EQ(state->store()->tags(),
        (QHash<QString, QSet<QString>> { { QStringLiteral("B"), { QStringLiteral("Th\u00e9 vert") } },
            { QStringLiteral("C"), { QStringLiteral("Th\u00e9 vert") } } }));
    // Deleting with the decomposed spelling must remove the composed stored tag, or the next
    // relaunch would bring it back.
    state->userLists().deleteTag(QStringLiteral("The\u0301 vert"));
    EXPECT_TRUE(relaunch()->userLists().allTags().isEmpty());
}

TEST(UserListsTags, deletingTheSelectedTagSelectsAllAndLeavesTheTagFilter)
{
    StateFixture fixture;
    auto state = fixture.make();
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("A") }, true);
    state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("titrage")));
    Filters filters;
    filters.tags = { QStringLiteral("titrage") };
    state->browsing().setFilters(filters);
    // One delete clears the tag from memory and the store, sends the sidebar back to the whole
    // library, and removes the tag from the active filters.
    state->userLists().deleteTag(QStringLiteral("titrage"));
    EXPECT_TRUE(state->userLists().tagsByFamily().isEmpty());
    EXPECT_TRUE(state->store()->tags().isEmpty());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_TRUE(state->browsing().filters().tags.isEmpty());
}

TEST(UserListsSmartCollections, savingStoresTheFiltersClearsThemAndSelectsTheNewCollection)
{
    StateFixture fixture;
    auto state = fixture.make();
    Filters first;
    first.onlyColor = true;
    state->browsing().setFilters(first);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Couleurs"));

    Filters filters;
    filters.classes = { FontClass::serif };
    filters.onlyItalic = true;
    filters.weightRange = { 300, 700 };
    state->browsing().setFilters(filters);
    // Saving a second collection with a padded name. The name is trimmed, and the new collection
    // goes last, after Couleurs.
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("  Mes italiques \n"));

    ASSERT_EQ(state->userLists().smartCollections().size(), 2);
    // A copy: the list is replaced by every later reload.
    const SmartCollection saved = state->userLists().smartCollections().last();
    EXPECT_EQ(saved.name, QStringLiteral("Mes italiques"));
    EXPECT_EQ(saved.filters, filters);
    // Comparing the id with its upper-case form requires generated ids to hold no lower-case
    // letters.
    EXPECT_EQ(saved.id, saved.id.toUpper());
    // Saving clears the filters and shows the new collection.
    EXPECT_EQ(state->browsing().filters(), Filters());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::smart(saved.id));
    const QList<FontIndexStore::SmartCollectionRow> rows = state->store()->smartCollections();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().name, QStringLiteral("Mes italiques"));
    // The store keeps the filters as JSON, which must read back equal to what was saved.
    EXPECT_EQ(Filters::fromJson(rows.last().filters), filters);

    // A blank name saves nothing.
    state->browsing().setFilters(filters);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral(" \n "));
    EXPECT_EQ(state->userLists().smartCollections().size(), 2);
    // A blank name also leaves the current filters untouched, unlike a successful save.
    EXPECT_EQ(state->browsing().filters(), filters);

    // Updating keeps the name and the place; renaming keeps the filters.
    const QString firstId = state->userLists().smartCollections().first().id;
    // The filters are still the italic ones, so updating writes them into Couleurs in place of
    // onlyColor.
    state->browsing().updateSmartCollection(firstId);
    // The rename trims the name and leaves the filters just written unchanged.
    state->userLists().renameSmartCollection(firstId, QStringLiteral(" Vives "));
    ASSERT_EQ(state->userLists().smartCollections().size(), 2);
    EXPECT_EQ(state->userLists().smartCollections().first().id, firstId);
    EXPECT_EQ(state->userLists().smartCollections().first().name, QStringLiteral("Vives"));
    EXPECT_EQ(state->userLists().smartCollections().first().filters, filters);

    state->userLists().deleteSmartCollection(saved.id);
    // The saved collection was selected since its save, so deleting it returns the selection to
    // the whole library.
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(state->userLists().smartCollections().size(), 1);
}

TEST(UserLists, operationsTakeArgumentsFromTheListsTheyReplace)
{
    // Each call is handed an element of the very list it reloads; it must not read it after the reload
    // (the sanitizer build reports such a read).
    StateFixture fixture;
    auto state = fixture.make();
    state->userLists().createCollection(QStringLiteral("Titrage"));
    state->userLists().createCollection(QStringLiteral("Labeur"));
    state->userLists().setTag(QStringLiteral("Rond"), { QStringLiteral("Garamond") }, true);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Vives"));
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Calmes"));
    state->userLists().toggleFavorite(QStringLiteral("Garamond"));

    // Both arguments are references into collections(): the first item's id and the last item's
    // name. Renaming the first to the second's name reloads the very list they point into.
    state->userLists().renameCollection(
        state->userLists().collections().first().id, state->userLists().collections().last().name);
    EXPECT_EQ(state->userLists().collections().first().name, QStringLiteral("Labeur"));
    state->browsing().setSidebarSelection(SidebarSelection::collection(state->userLists().collections().first().id));
    // The id comes from the list that the delete reloads, and that collection is the one selected,
    // so the delete must also reset the selection.
    state->userLists().deleteCollection(state->userLists().collections().first().id);
    EXPECT_EQ(state->userLists().collections().size(), 1);
    EXPECT_EQ(state->userLists().collectionCache().size(), 1);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());

    state->userLists().renameSmartCollection(
        state->userLists().smartCollections().first().id, state->userLists().smartCollections().last().name);
    state->browsing().updateSmartCollection(state->userLists().smartCollections().first().id);
    EXPECT_EQ(state->userLists().smartCollections().first().name, QStringLiteral("Calmes"));
    state->browsing().setSidebarSelection(SidebarSelection::smart(state->userLists().smartCollections().first().id));
    state->userLists().deleteSmartCollection(state->userLists().smartCollections().first().id);
    EXPECT_EQ(state->userLists().smartCollections().size(), 1);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());

    // tag refers into tagsByFamily. It is passed to renameTag, which rebuilds that map, and is not
    // read afterwards; the delete below takes a fresh reference.
    const QString& tag = *state->userLists().tagsByFamily().constBegin()->constBegin();
    state->browsing().setSidebarSelection(SidebarSelection::tag(tag));
    state->userLists().renameTag(tag, QStringLiteral("Arrondi"));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::tag(QStringLiteral("Arrondi")));
    state->userLists().deleteTag(*state->userLists().tagsByFamily().constBegin()->constBegin());
    EXPECT_TRUE(state->userLists().tagsByFamily().isEmpty());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());

    // The argument is an element of the favourites set that the toggle rebuilds.
    state->userLists().toggleFavorite(*state->userLists().favorites().constBegin());
    EXPECT_TRUE(state->userLists().favorites().isEmpty());
    EXPECT_TRUE(state->store()->favorites().isEmpty());
}

TEST(UserListsSmartCollections, updateReportsWhetherItWroteAndChangesNothingWhenItDidNot)
{
    StateFixture fixture;
    auto state = fixture.make();
    Filters saved;
    saved.onlyColor = true;
    state->browsing().setFilters(saved);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Couleurs"));
    const QString id = state->userLists().smartCollections().first().id;
    Filters current;
    current.search = QStringLiteral("gar");

    // A refused write (here a trigger) leaves the stored filters as they were and says so.
    sqlite3* db = FontIndexStoreTestAccess::db(*state->store());
    // The trigger makes SQLite abort every UPDATE of smart_collections, so updateSmartCollection
    // meets a real store error.
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TRIGGER refuse BEFORE UPDATE ON smart_collections BEGIN SELECT RAISE(ABORT, 'non'); END;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    state->browsing().setFilters(current);
    // A failed update returns false, keeps the stored filters, and leaves the current filters as
    // they were.
    EXPECT_FALSE(state->browsing().updateSmartCollection(id));
    EXPECT_EQ(state->userLists().smartCollections().first().filters, saved);
    EXPECT_EQ(state->browsing().filters(), current);

    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse;", nullptr, nullptr, nullptr), SQLITE_OK);
    // An id that matches no collection writes nothing and also returns false.
    EXPECT_FALSE(state->browsing().updateSmartCollection(QStringLiteral("no-such-id")));
    // A successful update returns true and stores the current filters. Unlike a save, it does not
    // clear them, and the collection stays selected.
    EXPECT_TRUE(state->browsing().updateSmartCollection(id));
    EXPECT_EQ(state->userLists().smartCollections().first().filters, current);
    EXPECT_EQ(state->browsing().filters(), current);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::smart(id));

    // Without a store nothing is ever written.
    auto withoutStore = fixture.makeWithoutStore();
    // Without a store, updating any id returns false.
    EXPECT_FALSE(withoutStore->browsing().updateSmartCollection(id));
}

TEST(UserListsSmartCollections, aStoredCollectionWhoseFiltersDoNotReadIsLeftOut)
{
    StateFixture fixture;
    auto state = fixture.make();
    // Rows are written directly to the store, bypassing UserLists. B's weight range has its lower
    // bound above its upper, so its filters fail to read.
    state->store()->saveSmartCollection(QStringLiteral("A"), QStringLiteral("Bonne"), Filters().toJson());
    state->store()->saveSmartCollection(QStringLiteral("B"), QStringLiteral("Inversée"),
        QByteArrayLiteral(R"({"weightRange":{"lower":900,"upper":100}})"));
    state->store()->saveSmartCollection(
        QStringLiteral("C"), QStringLiteral("Autre"), QByteArrayLiteral(R"({"onlyColor":true})"));
    const qint64 revision = Access::smartRevision(*state);
    // The reload counts as a single revision whatever it drops.
    Access::reloadSmartCollections(*state);
    EXPECT_EQ(Access::smartRevision(*state), revision + 1);
    QStringList names;
    for (const SmartCollection& collection : state->userLists().smartCollections())
        names.append(collection.name);
    EXPECT_EQ(names, (QStringList { QStringLiteral("Bonne"), QStringLiteral("Autre") }));
    // The unreadable row stays in the store. It is only left out of the list, not deleted.
    EXPECT_EQ(state->store()->smartCollections().size(), 3);
}

// Saving without a store used to clear the user's filters and select a collection that was never written.
TEST(UserListsSmartCollections, withoutAStoreSavingKeepsTheFiltersAndTheSelection)
{
    StateFixture fixture;
    // Without a store, saving must leave the filters in place and the whole library selected,
    // since nothing was written.
    auto state = fixture.makeWithoutStore();
    Filters filters;
    filters.onlyVariable = true;
    state->browsing().setFilters(filters);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Variables"));
    EXPECT_TRUE(state->userLists().smartCollections().isEmpty());
    EXPECT_EQ(state->browsing().filters(), filters);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
}

// Every edit of a user list used to change the state whatever the store answered: a favourite shown and
// never saved. Now the state changes only after the write, else the notice shows the store's error.
TEST(UserLists, aRefusedWriteChangesNoListAndShowsTheStoresError)
{
    StateFixture fixture;
    auto state = fixture.make();
    state->userLists().toggleFavorite(QStringLiteral("Garamond"));
    state->userLists().createCollection(QStringLiteral("Titrage"));
    const QString collection = state->userLists().collections().first().id;
    state->userLists().setTag(QStringLiteral("serif"), { QStringLiteral("Garamond") }, true);
    Filters saved;
    saved.onlyColor = true;
    state->browsing().setFilters(saved);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Couleurs"));
    const QString smart = state->userLists().smartCollections().first().id;
    Filters current;
    current.onlyMonospace = true;
    state->browsing().setFilters(current);
    state->browsing().setSidebarSelection(SidebarSelection::smart(smart));
    state->notices().setNotice(std::nullopt);

    // Flattens every user list into strings, so that one comparison shows whether any list, name,
    // member or stored filter changed. Sets are copied in their iteration order.
    const auto lists = [&state] {
        QStringList out;
        out << QStringList(state->userLists().favorites().begin(), state->userLists().favorites().end())
            << state->userLists().recents();
        for (const UserLists::Collection& c : state->userLists().collections())
            out << c.id + c.name
                    + QStringList(state->userLists().collectionCache().value(c.id).begin(),
                        state->userLists().collectionCache().value(c.id).end())
                          .join(u',');
        for (auto it = state->userLists().tagsByFamily().cbegin(); it != state->userLists().tagsByFamily().cend(); ++it)
            out << it.key() + QStringList(it->begin(), it->end()).join(u',');
        for (const SmartCollection& c : state->userLists().smartCollections())
            out << c.id + c.name + QString::fromUtf8(c.filters.toJson());
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // Every kind of edit is tried once. The update through Browsing must also report false.
    const Case cases[] = {
        { "favourite on", [&] { state->userLists().toggleFavorite(QStringLiteral("Didot")); } },
        { "favourite off", [&] { state->userLists().toggleFavorite(QStringLiteral("Garamond")); } },
        { "recent", [&] { state->userLists().noteUsed(QStringLiteral("Didot")); } },
        { "new collection", [&] { state->userLists().createCollection(QStringLiteral("Corps")); } },
        { "collection renamed", [&] { state->userLists().renameCollection(collection, QStringLiteral("Titres")); } },
        { "collection deleted", [&] { state->userLists().deleteCollection(collection); } },
        { "added to a collection",
            [&] { state->userLists().addToCollection(collection, { QStringLiteral("Didot") }); } },
        { "tag set", [&] { state->userLists().setTag(QStringLiteral("didone"), { QStringLiteral("Didot") }, true); } },
        { "tag renamed",
            [&] { state->userLists().renameTag(QStringLiteral("serif"), QStringLiteral("empattements")); } },
        { "tag deleted", [&] { state->userLists().deleteTag(QStringLiteral("serif")); } },
        { "smart collection saved", [&] { state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Mono")); } },
        { "smart collection replaced by the current filters",
            [&] { EXPECT_FALSE(state->browsing().updateSmartCollection(smart)); } },
        { "smart collection renamed",
            [&] { state->userLists().renameSmartCollection(smart, QStringLiteral("Couleur")); } },
        { "smart collection deleted", [&] { state->userLists().deleteSmartCollection(smart); } },
    };
    const QStringList before = lists();
    // A store that refuses every write, as a read-only file does for a user without the right to write it.
    sqlite3* db = FontIndexStoreTestAccess::db(*state->store());
    // query_only makes SQLite refuse every write on this connection while reads still work, so
    // lists() and the checks below still see the state.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only=1;", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The notice is cleared before each edit, so each case must raise its own error.
        state->notices().setNotice(std::nullopt);
        c.edit();
        EXPECT_EQ(lists(), before);
        EXPECT_EQ(state->browsing().filters(), current);
        EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::smart(smart));
        ASSERT_TRUE(state->notices().notice());
        EXPECT_TRUE(state->notices().notice()->isError);
        // The notice must carry SQLite's own message, not a generic one.
        EXPECT_TRUE(state->notices().notice()->text.contains(QStringLiteral("attempt to write a readonly database")))
            << state->notices().notice()->text.toStdString();
    }
    // With writes allowed again, the same kind of edit succeeds in memory and in the store, so the
    // refused writes left nothing stuck.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA query_only=0;", nullptr, nullptr, nullptr), SQLITE_OK);
    state->userLists().toggleFavorite(QStringLiteral("Didot"));
    EXPECT_TRUE(state->userLists().favorites().contains(QStringLiteral("Didot")));
    EXPECT_TRUE(state->store()->favorites().contains(QStringLiteral("Didot")));
}
