// Search, the sidebar selection, the filter pipeline and the visible-family cache.
#include "LibraryTestSupport.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"

#include "library/FolderLibrary.h"
#include "platform/Paths.h"
#include "platform/PostScriptResolver.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <vector>

using namespace library_test;
using Access = AppStateLibraryTestAccess;

namespace {

// Sets the sidebar selection and then the filters, and returns the family names of the visible
// list. Both are replaced on every call, so a case in a loop never inherits the previous case's
// selection or filters.
QStringList visibleWith(
    AppState& state, const Filters& filters, const SidebarSelection& selection = SidebarSelection::all())
{
    state.browsing().setSidebarSelection(selection);
    state.browsing().setFilters(filters);
    return names(state.visibleFamilies().families());
}

// Filters with only the search text set; every other field keeps its default.
Filters searching(const QString& text)
{
    Filters filters;
    filters.search = text;
    return filters;
}

} // namespace

TEST(BrowsingSearch, foldsCaseAndAccentsBothWaysAndFindsNamesFoundriesAndDesigners)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({
            { .family = QStringLiteral("Élan Sans"), .postScriptName = QStringLiteral("ElanSans-Regular") },
            { .family = QStringLiteral("Cafe Serif"), .postScriptName = QStringLiteral("CafeSerif-Book") },
            { .family = QStringLiteral("DejaVu Sans"), .postScriptName = QStringLiteral("DejaVuSans") },
            { .family = QStringLiteral("Straße Grotesk"), .postScriptName = QStringLiteral("StrasseGrotesk") },
            { .family = QStringLiteral("Garamond"),
                .postScriptName = QStringLiteral("EBGaramond-Italic"),
                .style = QStringLiteral("Italic"),
                .foundry = QStringLiteral("Georg Duffner") },
            { .family = QStringLiteral("Garamond"),
                .postScriptName = QStringLiteral("EBGaramond-Bold"),
                .style = QStringLiteral("Bold") },
            { .family = QStringLiteral("Helvetica"),
                .postScriptName = QStringLiteral("Helvetica-Bold"),
                .style = QStringLiteral("Condensed Black"),
                .designer = QStringLiteral("Max Miedinger") },
        }));
    // The expected order puts "Élan Sans" between "DejaVu Sans" and "Garamond". So the visible
    // families are sorted on folded names, not on raw code points, which would put É after every
    // unaccented capital.
    const QStringList all { QStringLiteral("Cafe Serif"), QStringLiteral("DejaVu Sans"), QStringLiteral("Élan Sans"),
        QStringLiteral("Garamond"), QStringLiteral("Helvetica"), QStringLiteral("Straße Grotesk") };
    struct Case {
        const char* name;
        QString search;
        QStringList expected;
    };
    // Folding works in both directions: "CAFÉ" finds "Cafe Serif", "elan" finds "Élan Sans", and
    // "STRASSE" and "straße" both find "Straße Grotesk". The searched text joins the family,
    // PostScript name, foundry and designer but not the style. That is why "Condensed" finds
    // nothing while "garamond ebgaramond-italic" spans two of the joined parts. A search made only
    // of a combining accent is not treated as no search: it shows no family.
    const Case cases[] = {
        { "no search", QString(), all },
        { "accents in the name only", QStringLiteral("elan"), { QStringLiteral("Élan Sans") } },
        { "capitals and accents in the search only", QStringLiteral("CAFÉ"), { QStringLiteral("Cafe Serif") } },
        { "accented capital against an accented name", QStringLiteral("ÉLAN"), { QStringLiteral("Élan Sans") } },
        { "PostScript name fragment", QStringLiteral("ebgaramond-b"), { QStringLiteral("Garamond") } },
        { "foundry", QStringLiteral("duffner"), { QStringLiteral("Garamond") } },
        { "designer", QStringLiteral("miedinger"), { QStringLiteral("Helvetica") } },
        { "style name alone", QStringLiteral("Condensed"), {} },
        { "across the joined texts", QStringLiteral("garamond ebgaramond-italic"), { QStringLiteral("Garamond") } },
        { "a space counts", QStringLiteral(" sans"), { QStringLiteral("DejaVu Sans"), QStringLiteral("Élan Sans") } },
        { "accents the name does not have, in capitals", QStringLiteral("DÉJÀVU"), { QStringLiteral("DejaVu Sans") } },
        { "a letter that folds to two", QStringLiteral("STRASSE"), { QStringLiteral("Straße Grotesk") } },
        { "and the other way round", QStringLiteral("straße"), { QStringLiteral("Straße Grotesk") } },
        { "only a combining accent", QStringLiteral("\u0301"), {} },
    };
    // One state serves every case; visibleWith replaces the filters and the selection each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleWith(*state, searching(c.search)), c.expected);
    }
}

TEST(BrowsingFilters, eachPassKeepsWhatItShould)
{
    StateFixture fixture;
    auto state = fixture.make();
    // Script-coverage bits: Alpha's Regular and Italic have only latin, and its Bold adds
    // cyrillic.
    constexpr quint64 latin = 1, cyrillic = 0x4000;
    Access::install(*state,
        records({
            // Upright sans representative with italics beside it.
            { .family = QStringLiteral("Alpha"), .style = QStringLiteral("Regular"), .scriptMask = latin },
            { .family = QStringLiteral("Alpha"),
                .style = QStringLiteral("Italic"),
                .italic = true,
                .classification = FontClass::script,
                .scriptMask = latin },
            { .family = QStringLiteral("Alpha"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .scriptMask = latin | cyrillic },
            // Proportional representative, monospaced bold; variable and colour only on a non-representative face.
            { .family = QStringLiteral("Beta"),
                .style = QStringLiteral("Regular"),
                .classification = FontClass::serif },
            { .family = QStringLiteral("Beta"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .classification = FontClass::mono,
                .variable = true,
                .color = true,
                .monospace = true },
            // Light only, restricted licence, italic only.
            { .family = QStringLiteral("Gamma"),
                .style = QStringLiteral("Light Italic"),
                .cssWeight = 300,
                .italic = true,
                .fsType = 0x0002 },
        }));
    // Alpha carries one tag and Beta carries both, so only Beta passes a filter that requires both
    // tags.
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("Alpha"), QStringLiteral("Beta") }, true);
    state->userLists().setTag(QStringLiteral("labeur"), { QStringLiteral("Beta") }, true);

    // Starts from default Filters and applies one change, so each case differs from no filter only
    // in the fields it sets.
    const auto with = [](auto change) {
        Filters filters;
        change(filters);
        return filters;
    };
    struct Case {
        const char* name;
        Filters filters;
        QStringList expected;
    };
    // Results read as "family: faces", so each case also checks which faces survive inside a kept
    // family. Class and monospace are judged on the representative: Beta's monospaced bold does
    // not make Beta monospaced, and Alpha's script italic does not remove Alpha from sans.
    // Variable, colour and languages are judged across all faces, so Alpha passes latin plus
    // cyrillic through its Bold alone. Gamma's fsType 0x0002 makes it the only family the
    // risky-licence filter keeps.
    const Case cases[] = {
        { "no filter keeps every face", Filters(),
            { QStringLiteral("Alpha: Alpha-Regular, Alpha-Italic, Alpha-Bold"),
                QStringLiteral("Beta: Beta-Regular, Beta-Bold"), QStringLiteral("Gamma: Gamma-Light Italic") } },
        { "class of the representative", with([](Filters& f) { f.classes = { FontClass::sans }; }),
            { QStringLiteral("Alpha: Alpha-Regular, Alpha-Italic, Alpha-Bold"),
                QStringLiteral("Gamma: Gamma-Light Italic") } },
        { "class, then italics only", with([](Filters& f) {
             f.classes = { FontClass::sans };
             f.onlyItalic = true;
         }),
            { QStringLiteral("Alpha: Alpha-Italic"), QStringLiteral("Gamma: Gamma-Light Italic") } },
        { "monospace looks at the representative", with([](Filters& f) { f.onlyMonospace = true; }), {} },
        { "variable on any face", with([](Filters& f) { f.onlyVariable = true; }),
            { QStringLiteral("Beta: Beta-Regular, Beta-Bold") } },
        { "colour on any face", with([](Filters& f) { f.onlyColor = true; }),
            { QStringLiteral("Beta: Beta-Regular, Beta-Bold") } },
        { "risky licence", with([](Filters& f) { f.riskyLicenseOnly = true; }),
            { QStringLiteral("Gamma: Gamma-Light Italic") } },
        { "languages covered by the faces together", with([](Filters& f) { f.languageBits = latin | cyrillic; }),
            { QStringLiteral("Alpha: Alpha-Regular, Alpha-Italic, Alpha-Bold") } },
        { "every tag is required", with([](Filters& f) {
             f.tags = { QStringLiteral("titrage"), QStringLiteral("labeur") };
         }),
            { QStringLiteral("Beta: Beta-Regular, Beta-Bold") } },
        { "italics only and hidden italics give nothing", with([](Filters& f) { f.onlyItalic = f.hideItalic = true; }),
            {} },
        { "400 to 400 keeps only the 400 faces", with([](Filters& f) {
             // The range is inclusive. 400 to 400 keeps the Regular and Italic faces, which have
             // no weight set. It drops the 700 bolds and Gamma's only face at 300, so Gamma
             // disappears.
             f.weightRange = { 400, 400 };
         }),
            { QStringLiteral("Alpha: Alpha-Regular, Alpha-Italic"), QStringLiteral("Beta: Beta-Regular") } },
        { "a range wider than 100 to 900 still runs", with([](Filters& f) {
             // A range wider than 100 to 900 is accepted and removes no face.
             f.weightRange = { 0, 1000 };
         }),
            { QStringLiteral("Alpha: Alpha-Regular, Alpha-Italic, Alpha-Bold"),
                QStringLiteral("Beta: Beta-Regular, Beta-Bold"), QStringLiteral("Gamma: Gamma-Light Italic") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's filters replace the previous case's on the same state.
        state->browsing().setFilters(c.filters);
        EXPECT_EQ(namesWithFaces(state->visibleFamilies().families()), c.expected);
    }
}

TEST(BrowsingFilters, thePipelinesRepresentativeIsTheFamilysOwn)
{
    const auto face = [](const char* style, double weight, bool italic, double width) {
        FontRecord r;
        r.postScriptName = QString::fromLatin1(style);
        r.weight = weight;
        r.isItalic = italic;
        r.width = width;
        return r;
    };
    // The cases cover weights on both sides of zero, an italic listed before an upright, two faces
    // tied on width, and a single face. On each, the pipeline's own choice of representative is
    // compared with FontFamily::representative.
    const QList<QList<FontRecord>> cases {
        { face("bold", 0.4, false, 0), face("light", -0.2, false, 0), face("italic", -0.2, true, 0) },
        { face("italic", 0, true, 0), face("upright", 0, false, 0) },
        { face("wide", 0, false, 0.5), face("narrow", 0, false, -0.25), face("narrow again", 0, false, -0.25) },
        { face("only", 0.6, true, 1) },
    };
    for (const QList<FontRecord>& faces : cases) {
        const FontFamily family { QStringLiteral("F"), faces };
        // Only PostScript names are compared; the style strings here serve as those names, to tell
        // the faces apart.
        EXPECT_EQ(Access::representativeFace(family).postScriptName, family.representative().postScriptName);
    }
}

TEST(BrowsingFilters, requiredCharactersAreTestedInTheFacesOwnFile)
{
    const QString extra = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/");
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({
            { .family = QStringLiteral("Fixture"),
                .postScriptName = QStringLiteral("GlyphoraFixture-Regular"),
                .filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf")) },
            { .family = QStringLiteral("Spaceless"),
                .postScriptName = QStringLiteral("GlyphoraSpaceless-Regular"),
                .filePath = extra + QStringLiteral("no-space.ttf") },
            { .family = QStringLiteral("Delta"),
                .postScriptName = QStringLiteral("ProbeDelta-Regular"),
                .filePath = Sandbox::fixture(QStringLiteral("no-capital-i.ttf")) },
            { .family = QStringLiteral("Multi"),
                .postScriptName = QStringLiteral("GlyphoraMulti-Regular"),
                .filePath = Sandbox::fixture(QStringLiteral("french-cyrillic.ttf")) },
            // Named like a face the system knows elsewhere, but its own file holds no such face.
            { .family = QStringLiteral("Impostor"),
                .postScriptName = QStringLiteral("GlyphoraFixture-Regular"),
                .filePath = Sandbox::fixture(QStringLiteral("no-capital-i.ttf")) },
            // Its file is gone.
            { .family = QStringLiteral("Vanished"),
                .postScriptName = QStringLiteral("GlyphoraFixture-Regular"),
                .filePath = fixture.sandbox.path(QStringLiteral("gone.ttf")) },
            // The member of a collection picked by its PostScript name.
            { .family = QStringLiteral("Pair"),
                .postScriptName = QStringLiteral("GlyphoraPair-Bold"),
                .cssWeight = 700,
                .filePath = Sandbox::fixture(QStringLiteral("collection.ttc")) },
        }));
    // The system knows that name in a file that has every character asked for below.
    PostScriptResolver::shared().remember(
        QStringLiteral("GlyphoraFixture-Regular"), { Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 });

    struct Case {
        const char* name;
        QString required;
        QStringList expected;
    };
    const Case cases[] = {
        { "a capital I", QStringLiteral("I"),
            { QStringLiteral("Fixture"), QStringLiteral("Multi"), QStringLiteral("Pair"),
                QStringLiteral("Spaceless") } },
        { "a letter typed twice is one letter", QStringLiteral("II"),
            { QStringLiteral("Fixture"), QStringLiteral("Multi"), QStringLiteral("Pair"),
                QStringLiteral("Spaceless") } },
        { "a space", QStringLiteral(" "),
            { QStringLiteral("Delta"), QStringLiteral("Fixture"), QStringLiteral("Multi"), QStringLiteral("Pair") } },
        { "accents and Cyrillic", QStringLiteral("éЖ"), { QStringLiteral("Multi") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Filters filters;
        filters.requiredGlyphs = c.required;
        EXPECT_EQ(visibleWith(*state, filters), c.expected);
    }
}

TEST(BrowsingFilters, hiddenItalicsLeaveTheUprightRepresentativeForTheCharacterTest)
{
    StateFixture fixture;
    auto state = fixture.make();
    // The italic is the most regular face but lacks the capital I; the upright bold has it.
    Access::install(*state,
        records({
            { .family = QStringLiteral("Mixed"),
                .postScriptName = QStringLiteral("ProbeDelta-Regular"),
                .style = QStringLiteral("Italic"),
                .italic = true,
                .filePath = Sandbox::fixture(QStringLiteral("no-capital-i.ttf")) },
            { .family = QStringLiteral("Mixed"),
                .postScriptName = QStringLiteral("GlyphoraFixture-Bold"),
                .style = QStringLiteral("Bold"),
                .cssWeight = 700,
                .filePath = Sandbox::fixture(QStringLiteral("plain-bold.ttf")) },
        }));
    Filters filters;
    filters.requiredGlyphs = QStringLiteral("I");
    // With italics shown, the italic is the representative and lacks I, so Mixed is hidden even
    // though its bold has I.
    EXPECT_EQ(visibleWith(*state, filters), QStringList());
    // Hiding italics removes the italic before the representative is chosen. The bold then becomes
    // the face tested, and Mixed shows with that face alone.
    filters.hideItalic = true;
    state->browsing().setFilters(filters);
    EXPECT_EQ(namesWithFaces(state->visibleFamilies().families()),
        QStringList { QStringLiteral("Mixed: GlyphoraFixture-Bold") });
}

TEST(BrowsingSidebar, eachSelectionNarrowsTheLibrary)
{
    StateFixture fixture;
    // The Google Fonts install folder under the user library. Sibling's path shares this text
    // followed by " Backup", and it must not count as inside.
    const QString google = Paths::userLibrary() + QStringLiteral("/Glyphora/Google Fonts");
    auto state = fixture.make();
    Access::install(*state,
        records({
            { .family = QStringLiteral("Roboto"), .filePath = google + QStringLiteral("/Roboto/Roboto-Regular.ttf") },
            // A sibling folder whose name merely starts like the install folder's.
            { .family = QStringLiteral("Sibling"), .filePath = google + QStringLiteral(" Backup/Old/Old-Regular.ttf") },
            { .family = QStringLiteral("Adobe"),
                .filePath = Paths::dataHome() + QStringLiteral("/Adobe/CoreSync/plugins/livetype/.r/.123.otf") },
            { .family = QStringLiteral("Colour"), .style = QStringLiteral("Regular"), .color = true },
            { .family = QStringLiteral("Serif"), .classification = FontClass::serif, .variable = true },
            { .family = QStringLiteral("Doubled"), .style = QStringLiteral("Regular"), .fileSize = 100 },
            { .family = QStringLiteral("Doubled"),
                .postScriptName = QStringLiteral("Doubled-Copy"),
                .style = QStringLiteral("Regular"),
                .fileSize = 100 },
            { .family = QStringLiteral("Zero"), .style = QStringLiteral("Regular") },
            { .family = QStringLiteral("Zero"),
                .postScriptName = QStringLiteral("Zero-Copy"),
                .style = QStringLiteral("Regular") },
            { .family = QStringLiteral("Shared A"), .postScriptName = QStringLiteral("Shared-Regular") },
            { .family = QStringLiteral("Shared B"), .postScriptName = QStringLiteral("Shared-Regular") },
        }));
    // Serif is used before Colour, so the recents list shows Colour first.
    state->userLists().noteUsed(QStringLiteral("Serif"));
    state->userLists().noteUsed(QStringLiteral("Colour"));
    state->userLists().toggleFavorite(QStringLiteral("Roboto"));
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("Adobe") }, true);

    struct Case {
        const char* name;
        SidebarSelection selection;
        QStringList expected;
    };
    // Duplicates lists Doubled, whose two Regular faces have the same size of 100, and Shared A
    // and B, which share one PostScript name across families. Zero's two Regular faces have no
    // size set and are not listed. Unknown collection, folder and smart-collection ids give an
    // empty list, not the whole library.
    const Case cases[] = {
        { "favourites", SidebarSelection::favorites(), { QStringLiteral("Roboto") } },
        { "recents, most recent first", SidebarSelection::recents(),
            { QStringLiteral("Colour"), QStringLiteral("Serif") } },
        { "variable", SidebarSelection::variable(), { QStringLiteral("Serif") } },
        { "colour", SidebarSelection::color(), { QStringLiteral("Colour") } },
        { "class", SidebarSelection::classification(FontClass::serif), { QStringLiteral("Serif") } },
        { "Google Fonts, inside the install folder only", SidebarSelection::googleFonts(),
            { QStringLiteral("Roboto") } },
        { "Adobe Fonts", SidebarSelection::adobeFonts(), { QStringLiteral("Adobe") } },
        { "duplicates", SidebarSelection::duplicates(),
            { QStringLiteral("Doubled"), QStringLiteral("Shared A"), QStringLiteral("Shared B") } },
        { "tag", SidebarSelection::tag(QStringLiteral("titrage")), { QStringLiteral("Adobe") } },
        { "unknown collection", SidebarSelection::collection(QStringLiteral("nope")), {} },
        { "unknown folder", SidebarSelection::folder(QStringLiteral("nope")), {} },
        { "unknown smart collection", SidebarSelection::smart(QStringLiteral("nope")), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(visibleWith(*state, Filters(), c.selection), c.expected);
    }
}

TEST(BrowsingSidebar, aWatchedFolderShowsOnlyTheFacesInsideIt)
{
    StateFixture fixture;
    const QString inside
        = fixture.sandbox.copyFixtures(QStringLiteral("Fonts"), { QStringLiteral("plain-regular.ttf") });
    auto state = fixture.make();
    // Adds the folder through the folder library and waits for the coroutine, so the folder's id
    // and stored path are available below.
    const FolderLibrary::AddResult added = QCoro::waitFor(state->folderLibrary().add(inside));
    ASSERT_TRUE(added.ok());
    const WatchedFolder folder = state->folderLibrary().folders().first();
    // The second and third paths are joined to folder.path with no separator, as in
    // "<path>Old/y.otf". They name a sibling folder whose name only begins with the watched path.
    Access::install(*state,
        records({
            { .family = QStringLiteral("Split"),
                .style = QStringLiteral("Regular"),
                .filePath = folder.path + QStringLiteral("/x.otf") },
            { .family = QStringLiteral("Split"),
                .style = QStringLiteral("Bold"),
                .filePath = folder.path + QStringLiteral("Old/y.otf") },
            { .family = QStringLiteral("Outside"), .filePath = folder.path + QStringLiteral("Old/z.otf") },
        }));
    // With no selection, both Split and Outside are visible.
    EXPECT_EQ(namesWithFaces(state->visibleFamilies().families()).size(), 2);
    // Selecting the folder keeps only the face truly inside it. Split loses its Bold from the
    // sibling folder, and Outside disappears.
    state->browsing().setSidebarSelection(SidebarSelection::folder(folder.id));
    EXPECT_EQ(
        namesWithFaces(state->visibleFamilies().families()), QStringList { QStringLiteral("Split: Split-Regular") });
}

TEST(BrowsingSidebar, aSmartCollectionShowsWhatItsFiltersShowAndTheCurrentFiltersApplyOnTop)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({
            { .family = QStringLiteral("Garamond"),
                .style = QStringLiteral("Book"),
                .classification = FontClass::serif },
            { .family = QStringLiteral("Georgia"),
                .style = QStringLiteral("Book"),
                .classification = FontClass::serif,
                .color = true },
            { .family = QStringLiteral("Gill"), .style = QStringLiteral("Book"), .classification = FontClass::sans },
            { .family = QStringLiteral("Times"), .style = QStringLiteral("Book"), .classification = FontClass::serif },
        }));
    Filters saved;
    saved.search = QStringLiteral("g");
    saved.classes = { FontClass::serif };
    // Search "g" with the serif class keeps Garamond and Georgia. Gill is sans, and Times has no
    // g.
    const QStringList byFilters = visibleWith(*state, saved);
    EXPECT_EQ(byFilters, (QStringList { QStringLiteral("Garamond"), QStringLiteral("Georgia") }));
    // After saving, the visible list still equals the filtered list.
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Sérifs en G"));
    EXPECT_EQ(names(state->visibleFamilies().families()), byFilters);

    Filters onTop;
    onTop.onlyColor = true;
    // Only Georgia has a colour face among the four families.
    state->browsing().setFilters(onTop);
    EXPECT_EQ(names(state->visibleFamilies().families()), QStringList { QStringLiteral("Georgia") });
}

TEST(BrowsingVisibleCache, isReusedUntilSomethingItDependsOnChanges)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({ { .family = QStringLiteral("A") }, { .family = QStringLiteral("B") },
            { .family = QStringLiteral("C") } }));

    // Nothing changed: the same list comes back, computed once.
    const QList<FontFamily> first = state->visibleFamilies().families();
    const QList<FontFamily> second = state->visibleFamilies().families();
    // Equal data pointers show that the second read shared the first list's storage, not a newly
    // computed list.
    EXPECT_EQ(first.constData(), second.constData());

    // Favourites swapped: the count is unchanged, the members are not.
    state->userLists().toggleFavorite(QStringLiteral("A"));
    state->browsing().setSidebarSelection(SidebarSelection::favorites());
    EXPECT_EQ(names(state->visibleFamilies().families()), QStringList { QStringLiteral("A") });
    state->userLists().toggleFavorite(QStringLiteral("A"));
    state->userLists().toggleFavorite(QStringLiteral("B"));
    EXPECT_EQ(names(state->visibleFamilies().families()), QStringList { QStringLiteral("B") });

    // A family used again reorders the recents without changing their number.
    state->userLists().noteUsed(QStringLiteral("A"));
    state->userLists().noteUsed(QStringLiteral("B"));
    state->browsing().setSidebarSelection(SidebarSelection::recents());
    EXPECT_EQ(names(state->visibleFamilies().families()), (QStringList { QStringLiteral("B"), QStringLiteral("A") }));
    state->userLists().noteUsed(QStringLiteral("A"));
    EXPECT_EQ(names(state->visibleFamilies().families()), (QStringList { QStringLiteral("A"), QStringLiteral("B") }));

    // A collection's members change.
    state->userLists().createCollection(QStringLiteral("C"));
    const QString id = state->userLists().collections().first().id;
    state->userLists().addToCollection(id, { QStringLiteral("A") });
    state->browsing().setSidebarSelection(SidebarSelection::collection(id));
    EXPECT_EQ(names(state->visibleFamilies().families()), QStringList { QStringLiteral("A") });
    EXPECT_TRUE(Access::hasVisibleCache(*state));
    // Adding a member drops the cached list at once, before the next read.
    state->userLists().addToCollection(id, { QStringLiteral("C") });
    EXPECT_FALSE(Access::hasVisibleCache(*state));
    EXPECT_EQ(names(state->visibleFamilies().families()), (QStringList { QStringLiteral("A"), QStringLiteral("C") }));

    // Renaming a collection or reading the counts keeps the cached list.
    state->userLists().renameCollection(id, QStringLiteral("D"));
    state->library().counts();
    EXPECT_TRUE(Access::hasVisibleCache(*state));

    // A tag added.
    state->userLists().setTag(QStringLiteral("t"), { QStringLiteral("B") }, true);
    state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("t")));
    EXPECT_EQ(names(state->visibleFamilies().families()), QStringList { QStringLiteral("B") });
    // Setting the tag on C with true adds C while B keeps the tag.
    state->userLists().setTag(QStringLiteral("t"), { QStringLiteral("C") }, true);
    EXPECT_EQ(names(state->visibleFamilies().families()), (QStringList { QStringLiteral("B"), QStringLiteral("C") }));

    // New records, even as many as before.
    state->browsing().setSidebarSelection(SidebarSelection::all());
    EXPECT_EQ(names(state->visibleFamilies().families()).size(), 3);
    // Three new families replace three old ones, so a check on size alone would miss the change.
    Access::install(*state,
        records({ { .family = QStringLiteral("X") }, { .family = QStringLiteral("Y") },
            { .family = QStringLiteral("Z") } }));
    EXPECT_EQ(names(state->visibleFamilies().families()),
        (QStringList { QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") }));
}

// The views follow the visible families through one signal: it tells once for each change that an input
// of the signature tells of, and nothing else.
TEST(BrowsingVisibleCache, everyInputOfTheSignatureTellsThroughOneSignal)
{
    StateFixture fixture;
    const QString folder
        = fixture.sandbox.copyFixtures(QStringLiteral("Fonts"), { QStringLiteral("plain-regular.ttf") });
    auto state = fixture.make();
    Access::install(*state, records({ { .family = QStringLiteral("A") }, { .family = QStringLiteral("B") } }));
    Browsing& browsing = state->browsing();
    UserLists& lists = state->userLists();

    const struct {
        const char* change;
        std::function<void()> make;
        bool tells; // an input of the signature changed
        // Whether the signature read after the change differs from the one read before it.
        bool changesSignature;
    } cases[] = {
        { "filters", [&] { browsing.setFilters(searching(QStringLiteral("a"))); }, true, true },
        { "sidebar selection", [&] { browsing.setSidebarSelection(SidebarSelection::favorites()); }, true, true },
        { "families", [&] { Access::install(*state, records({ { .family = QStringLiteral("C") } })); }, true, true },
        { "favourites", [&] { lists.toggleFavorite(QStringLiteral("C")); }, true, true },
        { "recents", [&] { lists.noteUsed(QStringLiteral("C")); }, true, true },
        // A new collection has no member yet: the views follow it, the families are the same.
        { "collections", [&] { lists.createCollection(QStringLiteral("Titres")); }, true, false },
        { "collection members", [&] { lists.addToCollection(lists.collections().first().id, { QStringLiteral("C") }); },
            true, true },
        { "tags", [&] { lists.setTag(QStringLiteral("t"), { QStringLiteral("C") }, true); }, true, true },
        { "smart collections", [&] { browsing.saveFiltersAsSmartCollection(QStringLiteral("Toutes")); }, true, true },
        { "watched folders", [&] { ASSERT_TRUE(QCoro::waitFor(state->folderLibrary().add(folder)).ok()); }, true,
            true },
        { "preview text", [&] { browsing.setPreviewText(QStringLiteral("Hamburgefonstiv")); }, false, false },
        { "view mode", [&] { browsing.setViewMode(Browsing::ViewMode::list); }, false, false },
        { "selected family", [&] { browsing.setSelectedFamily(QStringLiteral("C")); }, false, false },
    };
    // The cases run in order on one state, each building on the ones before. For example, C is
    // installed before it is favourited, tagged or selected. The spies are rebuilt for each case,
    // so every count starts at zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        QSignalSpy told(&state->visibleFamilies(), &VisibleFamilies::inputsChanged);
        // Spies on each source signal that the signature follows. Their total must equal the
        // inputsChanged count, so a change that fires two sources must be told twice.
        std::vector<std::unique_ptr<QSignalSpy>> inputs;
        inputs.push_back(std::make_unique<QSignalSpy>(&browsing, &Browsing::filtersChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&browsing, &Browsing::sidebarSelectionChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&state->library(), &LibraryState::familiesChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::favoritesChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::recentsChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::collectionsChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::collectionCacheChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::tagsByFamilyChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&lists, &UserLists::smartCollectionsChanged));
        inputs.push_back(std::make_unique<QSignalSpy>(&state->folderLibrary(), &FolderLibrary::revisionChanged));
        // Taken before the change, to compare with the signature after it.
        const VisibleFamilies::Signature before = state->visibleFamilies().signature();
        c.make();
        qsizetype changes = 0;
        for (const std::unique_ptr<QSignalSpy>& input : inputs)
            changes += input->count();
        EXPECT_EQ(told.count(), changes);
        EXPECT_EQ(told.count() > 0, c.tells);
        EXPECT_EQ(state->visibleFamilies().signature() != before, c.changesSignature);
    }
}

TEST(BrowsingVisibleCache, observersOfAShorterRecordListReadItThroughFreshLookups)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({ { .family = QStringLiteral("A") }, { .family = QStringLiteral("B") },
            { .family = QStringLiteral("C") } }));
    // Reading a record and the visible families fills the index and the cache of the long list.
    ASSERT_TRUE(state->library().record(QStringLiteral("C-Regular")));
    ASSERT_EQ(state->visibleFamilies().families().size(), 3);

    // What the views read when they hear of the change, as the inspector and the browser do.
    std::optional<FontRecord> recordSeen = FontRecord {};
    std::optional<FontFamily> familySeen = FontFamily {};
    QStringList visibleSeen;
    QObject::connect(&state->library(), &LibraryState::allRecordsChanged, state.get(), [&] {
        recordSeen = state->library().record(QStringLiteral("C-Regular"));
        familySeen = state->library().familyNamed(QStringLiteral("C"));
    });
    QObject::connect(&state->library(), &LibraryState::familiesChanged, state.get(),
        [&] { visibleSeen = names(state->visibleFamilies().families()); });
    // Installing only A shortens the list. Handlers running during the install must already find C
    // gone from record lookup, from family lookup and from the visible families.
    Access::install(*state, records({ { .family = QStringLiteral("A") } }));

    EXPECT_EQ(recordSeen, std::nullopt);
    EXPECT_EQ(familySeen, std::nullopt);
    EXPECT_EQ(visibleSeen, QStringList { QStringLiteral("A") });
}

// The search walks the whole index at once and copies the families it finds; whatever the steps before,
// the list must be the full pass's over the library as it is now.
TEST(BrowsingSearch, eachStepShowsWhatTheFullPassKeeps)
{
    const QList<FontRecord> library = records({
        { .family = QStringLiteral("Sans Serif"), .classification = FontClass::sans },
        { .family = QStringLiteral("Serif Text"), .classification = FontClass::serif },
        { .family = QStringLiteral("Mono Sans"),
            .postScriptName = QStringLiteral("MonoSans-Regular"),
            .monospace = true },
        { .family = QStringLiteral("Script Ana"),
            .classification = FontClass::script,
            .designer = QStringLiteral("Ana Sans") },
        { .family = QStringLiteral("Ana"), .classification = FontClass::serif },
    });
    // A second library in which Sanskrit matches "san" without being a sans. Switching libraries
    // between keystrokes therefore changes what a narrowing search keeps.
    const QList<FontRecord> changed = records({
        { .family = QStringLiteral("Sanskrit"), .classification = FontClass::serif },
        { .family = QStringLiteral("Serif Text"), .classification = FontClass::serif },
    });
    struct Step {
        QString search;
        std::optional<FontClass> fontClass = std::nullopt;
        const QList<FontRecord>* records = nullptr; // installed before the filters, when set
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    // Each case mixes narrowing, widening and replaced searches, class filters that change, and
    // reinstalled records. Any earlier result reused when it no longer applies shows up as a
    // mismatch.
    const QList<Case> cases = {
        { "adding letters",
            { { QStringLiteral("s") }, { QStringLiteral("sa") }, { QStringLiteral("san") }, { QStringLiteral("sans") },
                { QStringLiteral("sans ") } } },
        { "deleting letters",
            { { QStringLiteral("sans") }, { QStringLiteral("san") }, { QStringLiteral("sa") }, { QStringLiteral("s") },
                { QString() } } },
        { "a letter replaced", { { QStringLiteral("ser") }, { QStringLiteral("se") }, { QStringLiteral("sa") } } },
        { "a name that runs into the next family",
            { { QStringLiteral("regularmono") }, { QStringLiteral("ana-regular") } } },
        { "filters changing under the search",
            { { QStringLiteral("s"), FontClass::serif }, { QStringLiteral("s") },
                { QStringLiteral("sa"), FontClass::script }, { QString(), FontClass::serif } } },
        { "records changing between keystrokes",
            { { QStringLiteral("s") }, { QStringLiteral("sa"), std::nullopt, &changed }, { QStringLiteral("san") },
                { QStringLiteral("sa"), std::nullopt, &library }, { QStringLiteral("ser"), std::nullopt, &changed } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state per case, so one case's cached results cannot carry into the next.
        StateFixture fixture;
        auto state = fixture.make();
        Access::install(*state, library);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(qPrintable(step.search));
            if (step.records)
                Access::install(*state, *step.records);
            Filters filters = searching(step.search);
            if (step.fontClass)
                filters.classes = { *step.fontClass };
            state->browsing().setFilters(filters);
            // The reference is apply over the library's current families. After every step, the
            // visible list must equal it.
            EXPECT_EQ(names(state->visibleFamilies().families()),
                names(state->visibleFamilies().apply(filters, state->library().families(), true)));
        }
    }
}
