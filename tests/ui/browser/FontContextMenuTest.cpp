// The family menu over a loaded library whose "Glyphora Fixture" lies partly in a watched folder
// (SplitFamilyWorld).
#include "ui/browser/FontContextMenu.h"

#include "app/Browsing.h"
#include "app/CodeSnippets.h"
#include "app/LibraryState.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "library/ActivationManager.h"
#include "ui/browser/BrowserView.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/FontRowDelegate.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/widgets/TagMenu.h"

#include "Eventually.h"
#include "RowsFixture.h"
#include "SplitFamilyWorld.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>

using namespace rows_test;
using library_test::Face;

namespace {

// Separators come out as "---", so the expected lists spell out the menu's sections.
QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

// Records the family names and sample text of each export call. The returned function captures
// this, so the Export must outlive any menu holding it.
struct Export {
    QList<QStringList> families; // the family names of each call
    QStringList samples;
    FontContextMenu::SpecimenExport function()
    {
        return [this](QWidget*, const QList<FontFamily>& list, const QString& sample) {
            QStringList names;
            for (const FontFamily& family : list)
                names.append(family.name);
            families.append(names);
            samples.append(sample);
        };
    }
};

TEST(FontContextMenu, itemsAndTitlesFollowTheStateAtOpening)
{
    SplitFamilyWorld world;
    const FontFamily fixture = world.family(QStringLiteral("Glyphora Fixture"));
    const FontFamily fixed = world.family(QStringLiteral("Glyphora Fixed"));
    // The checks below rely on this shape: three fixture faces, two of them in the watched folder,
    // and one face in the fixed family.
    ASSERT_EQ(fixture.faces.size(), 3);
    ASSERT_EQ(fixed.faces.size(), 1);
    const QStringList watched = world.watchedPaths(fixture);
    ASSERT_EQ(watched.size(), 2);
    Export exporter;

    // A system family, nothing else set, no exporter: the plainest menu.
    FontContextMenu plain(BrowserParts::of(*world.state), fixed);
    EXPECT_EQ(titles(&plain),
        (QStringList { "Ajouter aux favoris", "Ajouter à la comparaison", "Tags", "---", "Copier", "---",
            "Afficher le fichier dans le gestionnaire de fichiers" }));
    EXPECT_EQ(plain.collectionMenu(), nullptr);
    EXPECT_EQ(plain.activationAction(), nullptr);
    EXPECT_EQ(titles(plain.copyMenu()),
        (QStringList {
            "Nom PostScript", "Nom de la famille", "Règle CSS @font-face", "Font SwiftUI", "font-family CSS" }));

    world.state->userLists().createCollection(QStringLiteral("Titres & co"));
    world.state->userLists().createCollection(QStringLiteral("Corps"));
    world.state->userLists().toggleFavorite(fixture.name);
    // One face of the fixed family is placed in the comparison, so the fixture family itself is
    // never compared and its item stays "Ajouter".
    world.state->browsing().toggleComparison(fixed.faces.first().postScriptName);
    struct Case {
        const char* name;
        QStringList active;
        int compared;
        QString activation;
        QStringList exportItems;
    };
    const Case cases[] = {
        { "inactive", {}, 1, QStringLiteral("Activer pour toutes les apps"),
            { QStringLiteral("Exporter une planche de spécimen…") } },
        { "partial", { watched.first() }, 2, QStringLiteral("Activer pour toutes les apps"),
            { QStringLiteral("Exporter une planche de spécimen…"),
                QStringLiteral("Exporter la comparaison (2 polices)…") } },
        { "active", watched, 3, QStringLiteral("Désactiver pour toutes les apps"),
            { QStringLiteral("Exporter une planche de spécimen…"),
                QStringLiteral("Exporter la comparaison (3 polices)…") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Activation is offered whenever the family is not fully active, including the partial
        // case. Only when both watched paths are active does the item read "Désactiver".
        world.setActivePaths(c.active);
        // Keeps the fixed face and pads the set with unknown names. The comparison export appears
        // only from two entries, and its count includes the unresolved ones.
        QStringList compared = world.state->browsing().comparisonSet().mid(0, 1);
        for (int i = 1; i < c.compared; ++i)
            compared.append(QStringLiteral("Absent-%1").arg(i));
        world.state->browsing().setComparisonSet(compared);
        FontContextMenu menu(BrowserParts::of(*world.state), fixture, exporter.function());
        const QStringList expected = QStringList { "Retirer des favoris", "Ajouter à la comparaison",
            "Ajouter à la collection", "Tags", c.activation, "---", "Copier", "---" }
            + c.exportItems + QStringList { "---", "Afficher le fichier dans le gestionnaire de fichiers" };
        EXPECT_EQ(titles(&menu), expected);
        // An ampersand in a menu title is a mnemonic marker in Qt, so the menu doubles it to show
        // the name as written.
        EXPECT_EQ(titles(menu.collectionMenu()), (QStringList { "Titres && co", "Corps" }));
        EXPECT_EQ(menu.tagMenu()->families(), QStringList { fixture.name });
    }
}

TEST(FontContextMenu, itemsActOnTheFamilyAndItsRepresentativeFace)
{
    SplitFamilyWorld world;
    AppState& state = *world.state;
    const FontFamily fixture = world.family(QStringLiteral("Glyphora Fixture"));
    const QString representative = fixture.representative().postScriptName;
    ASSERT_FALSE(representative.isEmpty());

    // A temporary menu is enough: the action changes the shared state, and the next menu reads
    // that state when it is built.
    FontContextMenu(BrowserParts::of(state), fixture).favoriteAction()->trigger();
    EXPECT_TRUE(state.userLists().favorites().contains(fixture.name));
    FontContextMenu again(BrowserParts::of(state), fixture);
    EXPECT_EQ(again.favoriteAction()->text(), QStringLiteral("Retirer des favoris"));
    again.favoriteAction()->trigger();
    EXPECT_FALSE(state.userLists().favorites().contains(fixture.name));

    // The comparison item toggles the representative face; a full set is left as it is.
    FontContextMenu(BrowserParts::of(state), fixture).compareAction()->trigger();
    EXPECT_EQ(state.browsing().comparisonSet(), QStringList { representative });
    FontContextMenu(BrowserParts::of(state), fixture).compareAction()->trigger();
    EXPECT_TRUE(state.browsing().comparisonSet().isEmpty());
    const QStringList full = { "A", "B", "C", "D" };
    state.browsing().setComparisonSet(full);
    FontContextMenu menu(BrowserParts::of(state), fixture);
    EXPECT_EQ(menu.compareAction()->text(), QStringLiteral("Ajouter à la comparaison"));
    menu.compareAction()->trigger();
    EXPECT_EQ(state.browsing().comparisonSet(), full);

    state.userLists().createCollection(QStringLiteral("Titres"));
    // The first collection item adds the family to the only collection, looked up afterwards by
    // its id.
    FontContextMenu(BrowserParts::of(state), fixture).collectionMenu()->actions().first()->trigger();
    const QString id = state.userLists().collections().first().id;
    EXPECT_TRUE(state.userLists().collectionCache().value(id).contains(fixture.name));

    // The new-tag item only records a prompt for the family in the prompts state.
    FontContextMenu(BrowserParts::of(state), fixture).tagMenu()->newTagAction()->trigger();
    EXPECT_EQ(state.prompts().tagPromptFamilies(), QStringList { fixture.name });

    // Activation is asynchronous, so the test starts from no active paths and waits until exactly
    // the watched paths are active, then none again.
    world.setActivePaths({});
    FontContextMenu(BrowserParts::of(state), fixture).activationAction()->trigger();
    const QStringList watchedPaths = world.watchedPaths(fixture);
    const QSet<QString> watched(watchedPaths.cbegin(), watchedPaths.cend());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.activation().activePaths() == watched; }, kEventuallyMs));
    FontContextMenu(BrowserParts::of(state), fixture).activationAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.activation().activePaths().isEmpty(); }, kEventuallyMs));

    QStringList revealed;
    FontContextMenu reveal(BrowserParts::of(state), fixture);
    // An injected reveal handler records the path instead of opening a file manager.
    reveal.setReveal([&](const QString& path) { revealed.append(path); });
    reveal.revealAction()->trigger();
    EXPECT_EQ(revealed, QStringList { fixture.representative().filePath });
}

// These records put a double quote and a backslash in a family name and its PostScript names to
// check escaping. Sans-Regular's file path is a single space.
class MenuOverRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = fixture.make();
        AppStateLibraryTestAccess::install(*state,
            library_test::records({
                { .family = QStringLiteral("Quote\"Back\\slash"),
                    .postScriptName = QStringLiteral("Q\"B\\S-Bold"),
                    .style = QStringLiteral("Bold"),
                    .cssWeight = 700,
                    .classification = FontClass::slab },
                { .family = QStringLiteral("Quote\"Back\\slash"),
                    .postScriptName = QStringLiteral("Q\"B\\S"),
                    .classification = FontClass::slab },
                { .family = QStringLiteral("Sans"),
                    .postScriptName = QStringLiteral("Sans-Regular"),
                    .filePath = QStringLiteral(" ") },
                { .family = QStringLiteral("Sans"),
                    .postScriptName = QStringLiteral("Sans-Italic"),
                    .style = QStringLiteral("Italic"),
                    .italic = true },
            }));
    }

    // A name not in the library yields an empty FontFamily instead of failing.
    FontFamily family(const QString& name) const { return state->library().familyNamed(name).value_or(FontFamily {}); }

    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
};

TEST_F(MenuOverRecords, copiesPutOnePlainTextOnTheClipboardAndNamesStayInsideTheirStrings)
{
    const FontFamily quoted = family(QStringLiteral("Quote\"Back\\slash"));
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of this QMimeData. Its HTML and custom format must be gone
    // after each copy.
    auto* previous = new QMimeData;
    previous->setHtml(QStringLiteral("<b>avant</b>"));
    previous->setData(QStringLiteral("application/x-autre"), "x");
    clipboard->setMimeData(previous);

    // The copies use the regular face, not the bold one listed first. Quotes and backslashes are
    // escaped inside the quoted strings, and the slab classification gives the serif fallback.
    const QString expected[] = {
        QStringLiteral("Q\"B\\S"),
        QStringLiteral("Quote\"Back\\slash"),
        QStringLiteral("@font-face {\n  font-family: \"Quote\\\"Back\\\\slash\";\n  src: local(\"Q\\\"B\\\\S\");\n"
                       "  font-weight: 400;\n  font-style: normal;\n}"),
        QStringLiteral(".font(.custom(\"Q\\\"B\\\\S\", size: 17))"),
        QStringLiteral("font-family: \"Quote\\\"Back\\\\slash\", serif;"),
    };
    FontContextMenu menu(BrowserParts::of(*state), quoted);
    const QList<QAction*> copies = menu.copyMenu()->actions();
    ASSERT_EQ(copies.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(copies.at(i)->text().toStdString());
        copies.at(i)->trigger();
        const QMimeData* data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->formats(), QStringList { "text/plain" });
        EXPECT_EQ(clipboard->text(), expected[i]);
    }
}

TEST_F(MenuOverRecords, comparisonExportWalksTheSetKeepingRepeatsAndSkippingUnknownNames)
{
    state->browsing().setComparisonSet({ "Q\"B\\S-Bold", "Disparue-Regular", "Sans-Italic", "Q\"B\\S" });
    QStringList walked;
    // Each PostScript name resolves to its family in set order. Repeats stay, and names missing
    // from the library are dropped.
    for (const FontFamily& family : FontContextMenu::comparisonFamilies(state->browsing(), state->library()))
        walked.append(family.name);
    EXPECT_EQ(walked, (QStringList { "Quote\"Back\\slash", "Sans", "Quote\"Back\\slash" }));

    Export exporter;
    state->browsing().setPreviewText(QStringLiteral("Voix ambiguë"));
    FontContextMenu menu(BrowserParts::of(*state), family(QStringLiteral("Sans")), exporter.function());
    // The title counts all four entries, including the one that does not resolve.
    EXPECT_EQ(menu.exportComparisonAction()->text(), QStringLiteral("Exporter la comparaison (4 polices)…"));
    menu.exportComparisonAction()->trigger();
    menu.exportAction()->trigger();
    EXPECT_EQ(
        exporter.families, (QList<QStringList> { { "Quote\"Back\\slash", "Sans", "Quote\"Back\\slash" }, { "Sans" } }));
    // Both exports receive the preview text as their sample.
    EXPECT_EQ(exporter.samples, (QStringList { "Voix ambiguë", "Voix ambiguë" }));

    // Even when no entry resolves, the export is asked for, with what was found.
    state->browsing().setComparisonSet({ "Disparue-Regular", "Autre-Regular" });
    FontContextMenu(BrowserParts::of(*state), family(QStringLiteral("Sans")), exporter.function())
        .exportComparisonAction()
        ->trigger();
    EXPECT_EQ(exporter.families.last(), QStringList());
}

TEST_F(MenuOverRecords, revealAsksForTheRepresentativesFileOnlyWhenItHasOne)
{
    QStringList revealed;
    FontFamily sans = family(QStringLiteral("Sans"));
    FontContextMenu menu(BrowserParts::of(*state), sans);
    menu.setReveal([&](const QString& path) { revealed.append(path); });
    menu.revealAction()->trigger();
    // A path of a single space is not empty, so it is passed on as it is.
    EXPECT_EQ(revealed, QStringList { " " });

    // The first face is the representative here, so clearing its path leaves nothing to reveal,
    // and the handler is not called again.
    sans.faces[0].filePath.clear();
    FontContextMenu withoutFile(BrowserParts::of(*state), sans);
    withoutFile.setReveal([&](const QString& path) { revealed.append(path); });
    withoutFile.revealAction()->trigger();
    EXPECT_EQ(revealed.size(), 1);
}

TEST_F(MenuOverRecords, browserOpensTheMenuOfTheFamilyUnderACardARowOrAFace)
{
    FaceRenderer renderer;
    BrowserView browser(BrowserParts::of(*state), renderer);
    browser.resize(900, 600);
    browser.show();
    // Several event-loop passes let the view lay out and bind its cards before they are looked up.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // Sends the context-menu event straight to the widget's centre, as a right click there would.
    const auto secondaryClick = [](QWidget* widget) {
        const QPoint at = widget->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    };

    // Items are keyed by the NFC form of the family name.
    auto* card = static_cast<FontCard*>(browser.gridView()->itemWidget(Text::nfc(QStringLiteral("Sans"))));
    ASSERT_NE(card, nullptr);
    secondaryClick(card);
    ASSERT_NE(browser.familyMenu(), nullptr);
    EXPECT_EQ(browser.familyMenu()->family().name, QStringLiteral("Sans"));
    EXPECT_TRUE(browser.familyMenu()->isVisible());
    browser.familyMenu()->close();

    state->browsing().setViewMode(Browsing::ViewMode::list);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    FontRow* row
        = FontRowDelegate::rowOf(browser.listView()->itemWidget(Text::nfc(QStringLiteral("Quote\"Back\\slash"))));
    ASSERT_NE(row, nullptr);
    secondaryClick(row);
    EXPECT_EQ(browser.familyMenu()->family().name, QStringLiteral("Quote\"Back\\slash"));
    // The quoted family's row is toggled first, then Sans is expanded so that its two face rows
    // exist.
    row->toggleExpanded();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    row = FontRowDelegate::rowOf(browser.listView()->itemWidget(Text::nfc(QStringLiteral("Sans"))));
    row->toggleExpanded();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(row->faceRows().size(), 2);
    secondaryClick(row->faceRows().at(1));
    ASSERT_NE(browser.familyMenu(), nullptr);
    EXPECT_EQ(browser.familyMenu()->family().name, QStringLiteral("Sans"));
    // A new opening replaces the menu that was open.
    const QPointer<FontContextMenu> first = browser.familyMenu();
    secondaryClick(row);
    QApplication::processEvents();
    // The replaced menu may be deleted later, so deferred deletions are flushed before checking
    // that it is gone or hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull() || !first->isVisible());
    browser.familyMenu()->close();
}

} // namespace
