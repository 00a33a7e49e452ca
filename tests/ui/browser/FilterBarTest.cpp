/*
 * Drives a full BrowserView over a six-family library and checks its FilterBar the way a user
 * would reach it: by clicking chips, buttons, menus and popovers, and by writing the Browsing
 * filters and sidebar selection directly. Each test gets a fresh AppState from the fixture and
 * installs the library through the test-access hook. The browser is then built over it and shown,
 * so that visibility and geometry checks hold. Counts and pane switches take effect on later turns
 * of the event loop, so the tests call settle() before they assert. actions() reads the right-hand
 * buttons, and clickThroughWindow() replays clicks at window level so that any open popup sees
 * them first.
 */
#include "ui/browser/FilterBar.h"

#include "app/Browsing.h"
#include "app/Notices.h"
#include "app/Prompts.h"
#include "app/UserLists.h"
#include "core/ScriptCoverage.h"
#include "render/FaceRenderer.h"
#include "ui/browser/AdvancedFilters.h"
#include "ui/browser/BrowserView.h"
#include "ui/browser/FilterChip.h"
#include "ui/browser/FilterPopover.h"
#include "ui/browser/LanguagePicker.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"

#include "../../app/LibraryTestSupport.h"
#include "../../core/IndexStoreTesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using library_test::Face;
using Access = AppStateLibraryTestAccess;

namespace {

// Six families: two variable, one monospaced, one in colour.
QList<FontRecord> library()
{
    // The two variable families are what the variable chip narrows the count to (2), and Code is
    // the single monospaced family left after the smart-collection update (1).
    return library_test::records({
        { .family = QStringLiteral("Alpha"), .variable = true },
        { .family = QStringLiteral("Beta"), .variable = true },
        { .family = QStringLiteral("Code"), .classification = FontClass::mono, .monospace = true },
        { .family = QStringLiteral("Emoji"), .color = true },
        { .family = QStringLiteral("Garamond"), .classification = FontClass::serif },
        { .family = QStringLiteral("Gill"), .scriptMask = 3 },
    });
}

// Members are destroyed in reverse declaration order: browser, renderer, state, fixture. TearDown
// still drops the browser explicitly before the rest go.
class FilterBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library is installed before the browser is built, so the browser's first pass
        // already sees all six families.
        state = fixture.make();
        Access::install(*state, library());
        browser = std::make_unique<BrowserView>(BrowserParts::of(*state), renderer);
        browser->resize(1000, 600);
        // The window must be shown: actions() and the tag-button checks rely on isVisible(), which
        // is false for every widget of a hidden window.
        browser->show();
        // Lets the first filtering pass and layout finish, so every test starts from the count of
        // six.
        settle();
    }
    void TearDown() override { browser.reset(); }

    FilterBar* bar() const { return browser->filterBar(); }

    static void settle()
    {
        // Runs a fixed three rounds, so that work posted by already-posted work also runs before
        // the next check.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // The right-hand buttons on screen, in bar order.
    QStringList actions() const
    {
        QStringList shown;
        // The fixed order update, save, reset is the order the expected lists spell out. Hidden
        // buttons are skipped, so an empty list means none is on screen.
        for (QToolButton* button : { bar()->updateButton(), bar()->saveButton(), bar()->resetButton() }) {
            if (button->isVisible())
                shown.append(button->text());
        }
        return shown;
    }

    // A click through the window, as the pointer gives it: an open popup sees the press first, and a
    // press it lets through reaches the widget on a later turn, before the release.
    static void clickThroughWindow(QWidget* widget)
    {
        QWidget* window = widget->window();
        const QPoint at = widget->mapTo(window, widget->rect().center());
        // The press goes to the window's QWindow at the widget's centre, mapped into window
        // coordinates, so Qt routes it as real input and an open popup gets it first.
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, at);
        // Settling between press and release lets a popup that closed on the press finish, and
        // lets a press it passes on reach the widget, before the release arrives.
        settle();
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, at);
        settle();
    }

    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    std::unique_ptr<BrowserView> browser;
};

TEST_F(FilterBarTest, barSitsInTheBrowserAndCountsWhatTheBrowserShowsInOnePass)
{
    EXPECT_EQ(bar()->parentWidget(), browser->filterBarSlot());
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("6 familles"));

    // The state's counter of visible-set computations is the baseline that proves each batch of
    // changes costs exactly one pass.
    const qint64 start = Access::visibleComputations(*state);
    QTest::mouseClick(bar()->variableChip(), Qt::LeftButton);
    settle();
    // One chip click gives one pass (start + 1), and both the label and the model drop to the two
    // variable families.
    EXPECT_EQ(Access::visibleComputations(*state), start + 1);
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("2 familles"));
    EXPECT_EQ(browser->model()->rowCount(), 2);

    // A burst (filters and selection) is still one pass, and an empty result still shows its count.
    Filters filters;
    filters.search = QStringLiteral("zzz");
    state->browsing().setFilters(filters);
    state->browsing().setSidebarSelection(SidebarSelection::favorites());
    settle();
    // Two writes before settle still add a single computation, start + 2. The search "zzz" matches
    // nothing, and zero takes the singular label.
    EXPECT_EQ(Access::visibleComputations(*state), start + 2);
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("0 famille"));

    // Off screen (another pane), the bar runs no pass; back on screen, it counts again.
    browser->addPane({ SidebarSelection::Kind::googleFonts, QStringLiteral("GoogleFontsSlot"),
        PaneSlot::Lifetime::perVisit, [](QWidget* parent) { return new QWidget(parent); } });
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    settle();
    state->browsing().setFilters(Filters());
    settle();
    // While the Google Fonts pane is current, clearing the filters adds no computation. Returning
    // to All runs one pass (start + 3) and restores the six-family count.
    EXPECT_EQ(Access::visibleComputations(*state), start + 2);
    state->browsing().setSidebarSelection(SidebarSelection::all());
    settle();
    EXPECT_EQ(Access::visibleComputations(*state), start + 3);
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("6 familles"));
}

TEST_F(FilterBarTest, chipsLightUpWithTheirFlagsAndTwoClicksRestoreTheFilters)
{
    // The starting filters pair a search with a lit colour chip, so every double click must
    // restore both fields and not just its own flag.
    Filters before;
    before.search = QStringLiteral("a");
    before.onlyColor = true;
    state->browsing().setFilters(before);
    EXPECT_FALSE(bar()->variableChip()->isLit());
    EXPECT_FALSE(bar()->monospaceChip()->isLit());
    EXPECT_TRUE(bar()->colorChip()->isLit());
    for (FilterChip* chip : { bar()->variableChip(), bar()->monospaceChip(), bar()->colorChip() }) {
        QTest::mouseClick(chip, Qt::LeftButton);
        // Each first click must change the filters, and each second click must bring back exactly
        // the starting value. This includes the colour chip, which starts set and is turned off
        // first.
        EXPECT_NE(state->browsing().filters(), before);
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(state->browsing().filters(), before);
    }
    QTest::mouseClick(bar()->monospaceChip(), Qt::LeftButton);
    EXPECT_TRUE(state->browsing().filters().onlyMonospace);
    EXPECT_TRUE(bar()->monospaceChip()->isLit());
    const QStringList titles
        = { bar()->variableChip()->text(), bar()->monospaceChip()->text(), bar()->colorChip()->text() };
    EXPECT_EQ(titles, (QStringList { "Variable", "Mono", "Polices couleur" }));
}

TEST_F(FilterBarTest, rightHandButtonsAppearWithAnyFilterAndResetClearsTheSearchToo)
{
    EXPECT_TRUE(actions().isEmpty());
    Filters filters;
    filters.search = QStringLiteral("g");
    state->browsing().setFilters(filters);
    // Any field counts as a filter, a search of one letter included, and it brings up save and
    // reset but not update, since no smart collection is selected.
    EXPECT_EQ(actions(), (QStringList { "Enregistrer", "Réinitialiser" }));

    // "Enregistrer" only asks for the prompt.
    QTest::mouseClick(bar()->saveButton(), Qt::LeftButton);
    // Save only raises the smart-collection prompt and leaves the filters untouched. The prompt is
    // hidden again before the reset check.
    EXPECT_TRUE(state->prompts().smartPromptVisible());
    EXPECT_EQ(state->browsing().filters(), filters);
    state->prompts().setSmartPromptVisible(false);

    state->browsing().setSidebarSelection(SidebarSelection::recents());
    QSignalSpy filtersChanged(&state->browsing(), &Browsing::filtersChanged);
    // Recents is selected first so the reset can be seen to keep the selection. The spy confirms
    // the reset emits filtersChanged exactly once.
    QTest::mouseClick(bar()->resetButton(), Qt::LeftButton);
    EXPECT_EQ(filtersChanged.count(), 1);
    EXPECT_EQ(state->browsing().filters(), Filters());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::recents());
    EXPECT_TRUE(actions().isEmpty());
}

TEST_F(FilterBarTest, updatingASmartCollectionStoresTheFiltersThenClearsThemAndKeepsTheSelection)
{
    Filters variable;
    variable.onlyVariable = true;
    state->browsing().setFilters(variable);
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Variables"));
    const QString id = state->userLists().smartCollections().first().id;
    // Saving also selects the new collection. That is why the selection is asserted here, before
    // the bar state is read.
    ASSERT_EQ(state->browsing().sidebarSelection(), SidebarSelection::smart(id));
    settle();
    EXPECT_TRUE(actions().isEmpty());
    // With the collection selected, no buttons show, yet the count is still the two variable
    // families.
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("2 familles"));

    QTest::mouseClick(bar()->monospaceChip(), Qt::LeftButton);
    // A filter on top of a selected smart collection puts update in front of save and reset.
    EXPECT_EQ(actions(), (QStringList { "Mettre à jour la collection", "Enregistrer", "Réinitialiser" }));
    QTest::mouseClick(bar()->updateButton(), Qt::LeftButton);
    Filters monospace;
    monospace.onlyMonospace = true;
    // The update replaces the stored criteria outright: the variable flag is dropped, not merged
    // with the new monospace one.
    EXPECT_EQ(state->userLists().smartCollections().first().filters, monospace);
    EXPECT_EQ(state->browsing().filters(), Filters());
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::smart(id));
    EXPECT_TRUE(actions().isEmpty());
    settle();
    // The live filters are cleared while the selection stays, so the count becomes the
    // collection's single monospaced family.
    EXPECT_EQ(bar()->countLabel()->text(), QStringLiteral("1 famille"));
}

TEST_F(FilterBarTest, aFailedUpdateKeepsTheFiltersAndSaysSo)
{
    state->browsing().saveFiltersAsSmartCollection(QStringLiteral("Tout"));
    const QString id = state->userLists().smartCollections().first().id;
    // The trigger aborts every UPDATE on smart_collections with the message "non". This makes the
    // update fail, while the collection already saved with empty filters stays in place.
    ASSERT_EQ(sqlite3_exec(FontIndexStoreTestAccess::db(*state->store()),
                  "CREATE TRIGGER refuse BEFORE UPDATE ON smart_collections BEGIN SELECT RAISE(ABORT, 'non'); END;",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    QTest::mouseClick(bar()->colorChip(), Qt::LeftButton);
    const Filters chosen = state->browsing().filters();
    QTest::mouseClick(bar()->updateButton(), Qt::LeftButton);
    // On failure the live filters stay as chosen and the stored ones stay at the empty Filters
    // they were saved with.
    EXPECT_EQ(state->browsing().filters(), chosen);
    EXPECT_EQ(state->userLists().smartCollections().first().filters, Filters());
    ASSERT_TRUE(state->notices().notice().has_value());
    // What was not saved, then the store's own words saying why.
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("La collection intelligente « Tout » n'a pas pu être enregistrée. Écriture impossible : non"));
    // The notice is flagged as an error, not as plain information.
    EXPECT_TRUE(state->notices().notice()->isError);

    // A collection deleted meanwhile (another window, the sidebar) is no better.
    state->notices().setNotice(std::nullopt);
    state->userLists().deleteSmartCollection(id);
    state->browsing().setSidebarSelection(SidebarSelection::smart(id));
    // The selection now names a deleted collection; the update still keeps the filters and raises
    // a notice.
    QTest::mouseClick(bar()->updateButton(), Qt::LeftButton);
    EXPECT_EQ(state->browsing().filters(), chosen);
    EXPECT_TRUE(state->notices().notice().has_value());
}

TEST_F(FilterBarTest, tagMenuListsTheLibrarysTagsCountsStaleOnesAndClearsThem)
{
    // With no tag in the library, the tag button is hidden.
    EXPECT_FALSE(bar()->tagButton()->isVisible());
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("Alpha"), QStringLiteral("Beta") }, true);
    state->userLists().setTag(QStringLiteral("A&B"), { QStringLiteral("Gill") }, true);
    EXPECT_TRUE(bar()->tagButton()->isVisible());
    EXPECT_FALSE(bar()->tagButton()->isLit());
    EXPECT_TRUE(bar()->tagButton()->text().isEmpty());

    Filters filters;
    // "disparu" names no tag in the library. It still counts toward the button label of 2 and
    // stays in the set.
    filters.tags = { QStringLiteral("titrage"), QStringLiteral("disparu") };
    state->browsing().setFilters(filters);
    EXPECT_TRUE(bar()->tagButton()->isLit());
    EXPECT_EQ(bar()->tagButton()->text(), QStringLiteral("2"));
    bar()->rebuildTagMenu();
    QStringList titles;
    QStringList checked;
    for (QAction* item : bar()->tagMenu()->actions()) {
        titles.append(item->isSeparator() ? QStringLiteral("---") : item->text());
        if (item->isChecked())
            checked.append(item->text());
    }
    // A&B is listed before titrage although it was added second, with its ampersand doubled so the
    // menu shows it literally. The stale name gets no row.
    EXPECT_EQ(titles, (QStringList { "A&&B (1)", "titrage (2)", "---", "Aucun tag" }));
    EXPECT_EQ(checked, QStringList { "titrage (2)" });

    // Checking and unchecking write the set; "Aucun tag" empties it, the stale name included.
    bar()->tagMenu()->actions().at(0)->trigger();
    // Checking A&B adds it to the two names already set, giving three.
    EXPECT_EQ(state->browsing().filters().tags.size(), 3);
    bar()->rebuildTagMenu();
    bar()->tagMenu()->actions().at(0)->trigger();
    // After the rebuild the first action is A&B again. Unchecking it returns the two-name set,
    // stale entry included.
    EXPECT_EQ(state->browsing().filters().tags, filters.tags);
    bar()->rebuildTagMenu();
    bar()->tagMenu()->actions().last()->trigger();
    EXPECT_TRUE(state->browsing().filters().tags.isEmpty());
    EXPECT_FALSE(bar()->tagButton()->isLit());
    bar()->rebuildTagMenu();
    // Once nothing is checked, only the two tag rows remain: the separator and "Aucun tag" are
    // gone.
    EXPECT_EQ(bar()->tagMenu()->actions().size(), 2);

    // No tag left in the library: no menu, even with a checked name; the reset still clears it.
    state->userLists().deleteTag(QStringLiteral("titrage"));
    state->userLists().deleteTag(QStringLiteral("A&B"));
    state->browsing().setFilters(filters);
    EXPECT_FALSE(bar()->tagButton()->isVisible());
    // The stale name still counts as a filter, so save and reset stay visible while the tag button
    // is hidden.
    EXPECT_EQ(actions(), (QStringList { "Enregistrer", "Réinitialiser" }));
}

TEST_F(FilterBarTest, languageButtonLightsForAnyMaskAndCountsTableRows)
{
    // Bits of the first two table rows are looked up by id, so the cases do not depend on bit
    // positions.
    const quint64 first = *ScriptCoverage::bit(ScriptCoverage::all().at(0).id);
    const quint64 second = *ScriptCoverage::bit(ScriptCoverage::all().at(1).id);
    struct Case {
        quint64 mask;
        bool lit;
        QString label;
    };
    // Any nonzero mask lights the button, but the label counts only set bits that belong to a
    // table row. Bit 50 alone shows "0", and bit 63 adds nothing to the first row's "1".
    const Case cases[] = {
        { 0, false, QString() },
        { quint64(1) << 50, true, QStringLiteral("0") },
        { first | second, true, QStringLiteral("2") },
        { first | (quint64(1) << 63), true, QStringLiteral("1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Filters filters;
        filters.languageBits = c.mask;
        state->browsing().setFilters(filters);
        EXPECT_EQ(bar()->languageButton()->isLit(), c.lit);
        EXPECT_EQ(bar()->languageButton()->text(), c.label);
    }
    // The advanced button never shows advanced filters.
    Filters advanced;
    advanced.riskyLicenseOnly = true;
    state->browsing().setFilters(advanced);
    // riskyLicenseOnly is an advanced filter, yet it leaves the advanced button unlit and without
    // a label.
    EXPECT_FALSE(bar()->advancedButton()->isLit());
    EXPECT_TRUE(bar()->advancedButton()->text().isEmpty());
}

TEST_F(FilterBarTest, popoversOpenUnderTheirButtonsAndAClickOutsideClosesThem)
{
    clickThroughWindow(bar()->languageButton());
    ASSERT_TRUE(bar()->showLanguages());
    FilterPopover* languages = bar()->languagePopover();
    ASSERT_TRUE(languages->isVisible());
    // The popover is a Qt::Popup window holding the language picker at its fixed 250x380 size.
    EXPECT_TRUE(languages->windowFlags().testFlag(Qt::Popup));
    ASSERT_NE(qobject_cast<LanguagePicker*>(languages->content()), nullptr);
    EXPECT_EQ(languages->content()->size(), QSize(250, 380));
    // In global coordinates, the popover's top is at or below the button's top.
    EXPECT_GE(languages->geometry().top(), bar()->languageButton()->mapToGlobal(QPoint(0, 0)).y());

    // A second click on the same button closes it for good.
    clickThroughWindow(bar()->languageButton());
    EXPECT_FALSE(bar()->showLanguages());
    settle();
    // The extra settle checks that the press which closed the popup does not reopen it on a later
    // turn.
    EXPECT_FALSE(bar()->showLanguages());

    // A click on the other button closes the first popover (the window system may hand the same press
    // on to the button, which then opens its own): never both at once.
    clickThroughWindow(bar()->languageButton());
    ASSERT_TRUE(bar()->showLanguages());
    clickThroughWindow(bar()->advancedButton());
    EXPECT_FALSE(bar()->showLanguages());
    // Whether the closing press also reaches the advanced button depends on the window system, so
    // a second click is allowed. Either path must end with only the advanced popover open.
    if (!bar()->showAdvanced())
        clickThroughWindow(bar()->advancedButton());
    ASSERT_TRUE(bar()->showAdvanced());
    ASSERT_NE(qobject_cast<AdvancedFilters*>(bar()->advancedPopover()->content()), nullptr);
    EXPECT_EQ(bar()->advancedPopover()->content()->width(), 290);

    // A click elsewhere in the window, or Escape, closes it and resets its flag.
    clickThroughWindow(bar()->countLabel());
    EXPECT_FALSE(bar()->showAdvanced());
    bar()->setShowAdvanced(true);
    ASSERT_TRUE(bar()->showAdvanced());
    // Escape is sent to the popover itself. After a settle the flag reads false again.
    QTest::keyClick(bar()->advancedPopover(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(bar()->showAdvanced());
}

TEST_F(FilterBarTest, everyControlHasHoverHelpAndSymbolButtonsAreNamed)
{
    // One tag is added so the tag button is in its shown state when its anchor is read.
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("Alpha") }, true);
    struct Case {
        QWidget* control;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {
        { bar()->variableChip(), "Variable", "N'afficher que les polices variables." },
        { bar()->monospaceChip(), "Mono",
            "N'afficher que les polices à chasse fixe, où chaque caractère a la même largeur." },
        { bar()->colorChip(), "Polices couleur",
            "N'afficher que les polices dont les caractères sont dessinés en couleur, comme les emoji." },
        { bar()->languageButton(), "Langues",
            "N'afficher que les polices qui prennent vraiment en charge ces langues ou écritures." },
        { bar()->advancedButton(), "Filtres avancés", "Classement, italiques, caractères requis, licences à risque." },
        { bar()->tagButton(), "Tags", "N'afficher que les familles qui portent tous les tags cochés." },
        { bar()->updateButton(), "Mettre à jour la collection", "Remplace ses critères par les filtres actuels." },
        { bar()->saveButton(), "Enregistrer",
            "Enregistre ces filtres comme collection intelligente, dans la barre latérale." },
        { bar()->resetButton(), "Réinitialiser", "Retire tous les filtres." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        HoverAnchor* anchor = HoverHelp::anchorOf(c.control);
        // A missing anchor stops this case before its title is read.
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(anchor->detail(), QString::fromUtf8(c.detail));
    }
    // These buttons show a symbol rather than a word, so their accessible name must match the
    // hover title.
    for (FilterChip* symbolOnly : { bar()->languageButton(), bar()->advancedButton(), bar()->tagButton() })
        EXPECT_EQ(symbolOnly->accessibleName(), HoverHelp::anchorOf(symbolOnly)->title());
    EXPECT_EQ(bar()->languageButton()->symbol(), QStringLiteral("globe"));
    EXPECT_EQ(bar()->advancedButton()->symbol(), QStringLiteral("line.3.horizontal.decrease.circle"));
    EXPECT_EQ(bar()->tagButton()->symbol(), QStringLiteral("tag"));
}

} // namespace
