/*
 * Tests the Adobe fonts pane against a fixture state loaded with three families in list mode.
 * Tests build a shown view and change its scope, filter, search text, preview size, view mode or
 * loaded library. They then call flush() or process events and read the counts, content kind,
 * empty views, label heights, text contrast and published families. Later tests place the pane in
 * a browser view, where each arrival builds a new pane and leaving deletes it through deferred
 * deletion; the last ones check the sidebar count and label heights.
 */
#include "ui/adobe/AdobeFontsView.h"
#include "app/Browsing.h"

#include "app/AdobeFontsState.h"
#include "app/Stepping.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/adobe/AdobeRowDelegate.h"
#include "ui/browser/BrowserView.h"
#include "ui/panes/Panes.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/sidebar/SidebarModel.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"

#include "AdobeUiFixture.h"
#include "Eventually.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <tuple>

using adobe_test::Entry;
using adobe_test::family;
using namespace adobe_ui_test;

namespace {

// Family names in order, so lists compare as plain string lists.
QStringList names(const QList<AdobeFontFamily>& families)
{
    QStringList result;
    for (const AdobeFontFamily& f : families)
        result.append(f.name);
    return result;
}

// Three families, two with active fonts (3 and 1), twelve fonts in all.
QList<AdobeFontFamily> threeFamilies()
{
    // Only the first two families have active fonts, so the default active scope shows Éclat and
    // Garamond.
    return {
        family(QStringLiteral("Éclat"),
            { { QStringLiteral("1"), {}, true }, { QStringLiteral("2"), {}, true }, { QStringLiteral("3"), {}, true },
                { QStringLiteral("4") } }),
        family(QStringLiteral("Garamond"),
            { { QStringLiteral("5"), {}, true }, { QStringLiteral("6") }, { QStringLiteral("7") } }),
        family(QStringLiteral("Minion"),
            { { QStringLiteral("8") }, { QStringLiteral("9") }, { QStringLiteral("10") }, { QStringLiteral("11") },
                { QStringLiteral("12") } }),
    };
}

class AdobeFontsViewTest : public AdobeUiFixture {
protected:
    AdobeFontsViewTest()
    {
        // List mode is set before any view exists, so row widgets are there for tests that read
        // rows; tests that need another mode set it themselves.
        state->browsing().setViewMode(Browsing::ViewMode::list);
        adobe_test::setLoaded(*state, threeFamilies());
    }

    std::unique_ptr<AdobeFontsView> makeView()
    {
        // Shown at 900 by 700 so labels get real widths and isVisible() reports true.
        auto view = std::make_unique<AdobeFontsView>(AdobeParts::of(*state), renderer);
        view->resize(900, 700);
        view->show();
        return view;
    }
};

} // namespace

TEST_F(AdobeFontsViewTest, headerCountsEveryFamilyWhateverTheScope)
{
    auto view = makeView();
    // Four active fonts means 3 in Éclat plus 1 in Garamond, across two families; twelve is every
    // entry.
    EXPECT_EQ(view->countsLabel()->text(),
        QStringLiteral("4 polices actives (2 familles) · 12 polices connues de Creative Cloud"));
    EXPECT_FALSE(view->shadowedLabel()->isVisible());

    // One shadowed font anywhere, even in a family the filter hides.
    QList<AdobeFontFamily> families = threeFamilies();
    // Garamond's first font gets a local copy, then the inactive scope and the "minion" filter
    // hide Garamond; the shadowed count still reads one, so it counts the whole library.
    families[1].entries[0].hasLocalFile = true;
    adobe_test::setLoaded(*state, families);
    view->setScope(AdobeFontsView::Scope::inactive);
    view->filterField()->setText(QStringLiteral("minion"));
    view->flush();
    EXPECT_TRUE(view->shadowedLabel()->isVisible());
    EXPECT_EQ(view->shadowedLabel()->text(), QStringLiteral("· 1 remplacée par une copie locale"));

    // Unavailable: no counts; the message and the list's place; the search and filters stay.
    AdobeFontsStateTestAccess::setLibrary(*state,
        AdobeFontsLibrary::State::unavailable(
            QStringLiteral("Aucune bibliothèque."), QStringLiteral("/x/entitlements.xml")));
    view->flush();
    EXPECT_FALSE(view->countsLabel()->isVisible());
    EXPECT_FALSE(view->shadowedLabel()->isVisible());
    EXPECT_EQ(view->content(), AdobeFontsView::Content::unavailable);
    EXPECT_EQ(view->unavailableView()->title(), QStringLiteral("Adobe Fonts indisponible"));
    // The description joins the message and the folder path with a newline.
    EXPECT_EQ(view->unavailableView()->description(), QStringLiteral("Aucune bibliothèque.\n/x/entitlements.xml"));
    // A long message is shown whole, not cut after its first lines.
    const QString longMessage = QStringLiteral("Aucune bibliothèque Adobe Fonts trouvée. Creative Cloud ne fonctionne "
                                               "pas sous Linux : copiez le dossier « livetype » d'un ordinateur.");
    // A longer message and a deep path, to check the label's height against its wrapped text.
    AdobeFontsStateTestAccess::setLibrary(*state,
        AdobeFontsLibrary::State::unavailable(longMessage,
            QStringLiteral("/home/someone/.local/share/Adobe/CoreSync/"
                           "plugins/livetype/.c/entitlements.xml")));
    view->flush();
    // Events are processed so the layout gives the label its final height before it is measured.
    QApplication::processEvents();
    const QList<QLabel*> labels = view->unavailableView()->findChildren<QLabel*>();
    // The label is found by its text, since the empty view exposes only the string.
    const auto description = std::find_if(labels.cbegin(), labels.cend(),
        [&](const QLabel* label) { return label->text() == view->unavailableView()->description(); });
    ASSERT_NE(description, labels.cend());
    // A height of at least heightForWidth means no wrapped line is cut; three lines is a floor for
    // this message and path.
    EXPECT_GE((*description)->height(), (*description)->heightForWidth((*description)->width()));
    EXPECT_GE((*description)->height(), 3 * (*description)->fontMetrics().height());
    EXPECT_TRUE(view->searchField()->isVisible());
    EXPECT_TRUE(view->filterField()->isVisible());
}

// After the appearance switched while the program ran, the header's texts kept the colours worked out for
// the other appearance: dark on dark (about 1.3:1), white on white.
TEST_F(AdobeFontsViewTest, everyTextFollowsTheAppearance_mendedUnreadableHeaderAfterASwitch)
{
    QList<AdobeFontFamily> families = threeFamilies();
    families[1].entries[0].hasLocalFile = true; // the shadowed count shows too
    adobe_test::setLoaded(*state, families);
    // The application's palette is the test program's: it goes back as it was.
    struct RestoredPalette {
        // The palette is copied on construction and restored by the destructor, so it comes back
        // even when an ASSERT ends the test early.
        QPalette saved = QApplication::palette();
        ~RestoredPalette() { QApplication::setPalette(saved); }
    } restore;
    const auto scheme = [](const QColor& window, const QColor& text) {
        // setColor with a role alone sets every colour group, so the three background roles get
        // the window colour and the three text roles the text colour.
        QPalette palette;
        for (const auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
            palette.setColor(role, window);
        for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(role, text);
        return palette;
    };
    // The contrast of a text colour, blended over the window, against the window (WCAG).
    const auto contrast = [](QColor text, const QColor& window) {
        // The text's alpha is blended over the window first, so a translucent text is judged by
        // the colour it actually shows.
        const double a = text.alphaF();
        text = QColor::fromRgbF(text.redF() * a + window.redF() * (1 - a),
            text.greenF() * a + window.greenF() * (1 - a), text.blueF() * a + window.blueF() * (1 - a));
        const auto luminance = [](const QColor& colour) {
            const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
                + 0.0722 * channel(colour.blueF());
        };
        const double l1 = luminance(text);
        const double l2 = luminance(window);
        // The ratio (brighter + 0.05) / (darker + 0.05) runs from 1 to 21. Worked numbers: white
        // over (30, 30, 30) gives luminances 1 and about 0.013, so 1.05 / 0.063 ≈ 16.7; black over
        // (236, 236, 236) gives about 0.84 against 0, near 17.8.
        return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
    };
    // The view is built under the light palette, so the dark pass checks a switch after the
    // colours were first set and the light pass checks the way back.
    QApplication::setPalette(scheme(QColor(236, 236, 236), Qt::black));
    auto view = makeView();
    view->setScope(AdobeFontsView::Scope::all); // the note under the list shows
    view->flush();
    QApplication::processEvents();
    for (const auto& [name, window, text] : { std::tuple { "dark", QColor(30, 30, 30), QColor(Qt::white) },
             std::tuple { "light", QColor(236, 236, 236), QColor(Qt::black) } }) {
        SCOPED_TRACE(name);
        QApplication::setPalette(scheme(window, text));
        QApplication::processEvents();
        // The four labels are the counts, the shadowed count, the explanation and the note, which
        // shows in the all scope.
        for (QLabel* label : { view->countsLabel(), view->shadowedLabel(), view->explanation(), view->note() }) {
            SCOPED_TRACE(label->objectName().toStdString());
            ASSERT_TRUE(label->isVisible());
            // 4.5 is WCAG's minimum contrast for normal text, and each label must reach it in both
            // appearances.
            EXPECT_GE(contrast(label->palette().color(QPalette::WindowText), window), 4.5);
        }
    }
}

// The pane promised what Creative Cloud does on a computer it runs on ("Installez Creative Cloud", "elle
// apparaît ici toute seule"); here it reads a folder copied from one, which the user names in a setting.
TEST_F(AdobeFontsViewTest, itsTextsSayThePaneReadsACopiedFolderAndHowToChooseIt)
{
    auto view = makeView();
    auto* explanation = view->findChild<QLabel*>(QStringLiteral("explanation"));
    ASSERT_NE(explanation, nullptr);
    view->flush();
    QApplication::processEvents();
    // Row 0's widget exists only after flush and event processing have realised the list's first
    // item.
    AdobeFamilyRow* row = AdobeRowDelegate::rowOf(view->listView()->itemWidget(0));
    ASSERT_NE(row, nullptr);
    HoverAnchor* activate = HoverHelp::anchorOf(row->adobeButton());
    ASSERT_NE(activate, nullptr);
    const QString activateHelp = activate->detail();
    // The no-folder case loads a path that does not exist, to get the message for a missing
    // folder.
    const struct {
        const char* where;
        QString shown;
        const char* expected;
    } cases[] = {
        { "the header", explanation->text(),
            "Glyphora lit, sans rien y changer, la bibliothèque Adobe Fonts d'un dossier « livetype » copié d'un "
            "ordinateur où Creative Cloud synchronise vos polices (réglage « adobeFontsFolder »). Creative Cloud ne "
            "fonctionne pas sous Linux : une police activée sur Adobe Fonts apparaît ici quand ce dossier est copié "
            "à nouveau." },
        { "no folder", AdobeFontsLibrary::load(QStringLiteral("/nonexistent/livetype")).message(),
            "Aucune bibliothèque Adobe Fonts trouvée. Creative Cloud ne fonctionne pas sous Linux : copiez le dossier "
            "« livetype » d'un ordinateur où il synchronise vos polices, puis indiquez son chemin dans le réglage "
            "« adobeFontsFolder » (fichier ~/.config/Sablewick/Glyphora.json)." },
        { "a family's Activate button", activateHelp,
            "Ouvre la page de la famille sur Adobe Fonts. Une police que vous y ajoutez apparaît ici quand le dossier "
            "de Creative Cloud est copié à nouveau." },
    };
    // Each case compares the shown text with the exact expected text; SCOPED_TRACE names the place
    // on failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    }
}

TEST_F(AdobeFontsViewTest, scopeAndFilterChooseTheFamiliesAndTheEmptyText)
{
    auto view = makeView();
    // The default scope is active: the two families with active fonts, shown as a list, with no
    // note.
    EXPECT_EQ(view->scope(), AdobeFontsView::Scope::active);
    EXPECT_EQ(names(view->shownFamilies()), (QStringList { QStringLiteral("Éclat"), QStringLiteral("Garamond") }));
    EXPECT_EQ(view->content(), AdobeFontsView::Content::list);
    EXPECT_FALSE(view->note()->isVisible());

    view->setScope(AdobeFontsView::Scope::all);
    EXPECT_EQ(view->shownFamilies().size(), 3);
    // The note shows in the all scope, though it was hidden in the active scope above.
    EXPECT_TRUE(view->note()->isVisible());
    QApplication::processEvents();
    // The whole note with its margins, however narrow the pane.
    EXPECT_EQ(view->note()->height(), view->note()->heightForWidth(view->note()->width()));
    EXPECT_GE(view->note()->height(), view->note()->fontMetrics().height() + 8);
    view->filterField()->setText(QStringLiteral("zzz"));
    // A filter that matches nothing swaps the list for the empty view.
    EXPECT_EQ(view->content(), AdobeFontsView::Content::noFamily);
    EXPECT_EQ(view->noFamilyView()->title(), QStringLiteral("Aucune famille"));
    EXPECT_EQ(view->noFamilyView()->description(), QStringLiteral("Aucune famille ne correspond."));

    // Even in the waterfall, nothing shown is the empty view.
    state->browsing().setViewMode(Browsing::ViewMode::waterfall);
    // With nothing shown, the empty view still wins over the waterfall after the mode switch.
    view->flush();
    EXPECT_EQ(view->content(), AdobeFontsView::Content::noFamily);
    view->filterField()->clear();
    // Clearing the filter brings the waterfall back, and the note does not show under it.
    EXPECT_EQ(view->content(), AdobeFontsView::Content::waterfall);
    EXPECT_FALSE(view->note()->isVisible());

    // No active family in the active scope.
    adobe_test::setLoaded(*state, { threeFamilies().last() });
    // Only Minion is loaded and it has no active font, so the active scope shows nothing; the
    // empty view then says no font is active rather than that nothing matches.
    view->setScope(AdobeFontsView::Scope::active);
    view->flush();
    EXPECT_EQ(view->content(), AdobeFontsView::Content::noFamily);
    EXPECT_EQ(view->noFamilyView()->description(),
        QStringLiteral("Aucune police Adobe Fonts n'est active sur cet ordinateur."));
}

TEST_F(AdobeFontsViewTest, filterIgnoresCaseAndAccentsButNotSpaces)
{
    // Names that differ only in accent and case, plus one where "gar" starts a later word.
    adobe_test::setLoaded(*state,
        { family(QStringLiteral("Adobe Garamond"), { { QStringLiteral("1") } }),
            family(QStringLiteral("eclat"), { { QStringLiteral("2") } }),
            family(QStringLiteral("Éclat"), { { QStringLiteral("3") } }),
            family(QStringLiteral("Garamond"), { { QStringLiteral("4") } }) });
    auto view = makeView();
    view->setScope(AdobeFontsView::Scope::all);
    // " gar" keeps its leading space, so it matches only "Adobe Garamond", where a space comes
    // before "gar"; "Garamond" alone starts with it.
    const std::pair<QString, QStringList> cases[] = {
        { QStringLiteral("garamond"), { QStringLiteral("Adobe Garamond"), QStringLiteral("Garamond") } },
        { QStringLiteral("GARAMOND"), { QStringLiteral("Adobe Garamond"), QStringLiteral("Garamond") } },
        { QStringLiteral("eclat"), { QStringLiteral("eclat"), QStringLiteral("Éclat") } },
        { QStringLiteral("ÉCLAT"), { QStringLiteral("eclat"), QStringLiteral("Éclat") } },
        { QStringLiteral(" gar"), { QStringLiteral("Adobe Garamond") } },
    };
    for (const auto& [filter, expected] : cases) {
        view->filterField()->setText(filter);
        // Failure messages name the filter.
        EXPECT_EQ(names(view->shownFamilies()), expected) << filter.toStdString();
    }
}

TEST_F(AdobeFontsViewTest, publishesTheShownFamiliesWhenTheirNamesChange)
{
    auto view = makeView();
    // The published list follows the shown families: the two active ones by default, all three in
    // the all scope, and for the filter "m" the names holding an m in any case, Garamond and
    // Minion.
    EXPECT_EQ(names(state->adobe().adobeArrowFamilies()),
        (QStringList { QStringLiteral("Éclat"), QStringLiteral("Garamond") }));

    view->setScope(AdobeFontsView::Scope::all);
    EXPECT_EQ(state->adobe().adobeArrowFamilies().size(), 3);
    view->filterField()->setText(QStringLiteral("m"));
    EXPECT_EQ(names(state->adobe().adobeArrowFamilies()),
        (QStringList { QStringLiteral("Garamond"), QStringLiteral("Minion") }));

    // A change that keeps the names keeps the published list.
    QList<AdobeFontFamily> families = threeFamilies();
    // The names stay the same but Minion's first font is now active. The shown list updates, while
    // the published one keeps the older copy with no active font, because it is republished only
    // when the names change.
    families[2].entries[0].isActiveOnMac = true;
    adobe_test::setLoaded(*state, families);
    view->flush();
    EXPECT_EQ(state->adobe().adobeArrowFamilies().last().activeCount(), 0);
    EXPECT_EQ(view->shownFamilies().last().activeCount(), 1);
}

TEST_F(AdobeFontsViewTest, searchOpensTheSearchPageForTheTrimmedQuery)
{
    auto view = makeView();
    EXPECT_FALSE(view->searchButton()->isEnabled());
    // Spaces and a tab count as empty: the button stays disabled and a direct searchOnAdobe() call
    // opens nothing.
    view->searchField()->setText(QStringLiteral("  \t "));
    EXPECT_FALSE(view->searchButton()->isEnabled());
    view->searchOnAdobe();
    EXPECT_TRUE(pages.urls.isEmpty());

    view->searchField()->setText(QStringLiteral("  source serif "));
    EXPECT_TRUE(view->searchButton()->isEnabled());
    view->searchButton()->click();
    ASSERT_EQ(pages.urls.size(), 1);
    // The query is trimmed and its inner space encoded as %20, while adobeQuery() keeps the raw
    // text with its spaces.
    EXPECT_EQ(pages.urls.first().toString(QUrl::FullyEncoded),
        QStringLiteral("https://fonts.adobe.com/search?query=source%20serif"));
    EXPECT_EQ(view->adobeQuery(), QStringLiteral("  source serif "));
    // Return in the field searches too.
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(pages.urls.size(), 2);
}

TEST_F(AdobeFontsViewTest, gridColumnsFollowTheSampleSize)
{
    state->browsing().setViewMode(Browsing::ViewMode::grid);
    auto view = makeView();
    EXPECT_EQ(view->content(), AdobeFontsView::Content::grid);
    // The minimum column width follows the preview size: 190 at 20 and 240 at 40, so 20 more in
    // size gives 50 px more.
    state->browsing().setPreviewSize(20);
    EXPECT_EQ(view->gridView()->minimumColumnWidth(), 190);
    state->browsing().setPreviewSize(40);
    EXPECT_EQ(view->gridView()->minimumColumnWidth(), 240);
}

TEST_F(AdobeFontsViewTest, rowsKeepTheirOpenStateAndTheListFollowsTheKeyboard)
{
    QList<AdobeFontFamily> many;
    // Sixty families, each with one active font, so the virtual list realises only some rows; only
    // Family 59 is in the library.
    for (int i = 0; i < 60; ++i)
        many.append(family(QStringLiteral("Family %1").arg(i), { { QString::number(i), {}, true } }));
    adobe_test::setLoaded(*state, many);
    install(library_test::records({ { QStringLiteral("Family 59") } }));
    auto view = makeView();
    view->flush();
    QApplication::processEvents();
    VirtualItemView* list = view->listView();
    ASSERT_GT(list->realisedCount(), 0);
    AdobeFamilyRow* first = AdobeRowDelegate::rowOf(list->itemWidget(0));
    // Family 0 is outside the library, so activation expands its row without selecting anything.
    first->activate();
    EXPECT_TRUE(first->isExpanded());

    state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    // With the Adobe pane chosen in the sidebar, one step lands on Family 59, the only library
    // family; the list must scroll so that row 59 overlaps the visible area.
    state->stepping().step(1);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Family 59"));
    QApplication::processEvents();
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(list->itemRect(59).intersects(list->visibleContentRect()));

    // A new read with the same names keeps the open row.
    adobe_test::setLoaded(*state, many);
    // The same sixty names are loaded again; scrolling back realises row 0, which must still be
    // open.
    view->flush();
    list->scrollToRow(0, VirtualItemView::ScrollHint::nearest);
    QApplication::processEvents();
    EXPECT_TRUE(AdobeRowDelegate::rowOf(list->itemWidget(0))->isExpanded());
}

TEST_F(AdobeFontsViewTest, browserGetsAFreshPaneAtEachArrival)
{
    BrowserView browser(BrowserParts::of(*state), renderer);
    browser.addPane(AdobeFontsView::pane(AdobeParts::of(*state), renderer));
    browser.resize(900, 700);
    browser.show();
    // The slot holds no view until the pane is chosen in the sidebar.
    EXPECT_EQ(browser.panes().slot(SidebarSelection::Kind::adobeFonts)->findChild<AdobeFontsView*>(), nullptr);

    state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    QPointer<AdobeFontsView> pane
        = browser.panes().slot(SidebarSelection::Kind::adobeFonts)->findChild<AdobeFontsView*>();
    ASSERT_TRUE(pane);
    pane->setScope(AdobeFontsView::Scope::all);
    pane->filterField()->setText(QStringLiteral("gar"));

    state->browsing().setSidebarSelection(SidebarSelection::all());
    // Leaving the pane deletes it later; sending the deferred deletes destroys it, so the QPointer
    // becomes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pane);
    state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    pane = browser.panes().slot(SidebarSelection::Kind::adobeFonts)->findChild<AdobeFontsView*>();
    ASSERT_TRUE(pane);
    // The new pane starts over with the active scope and an empty filter, not the all scope and
    // "gar" of the old one.
    EXPECT_EQ(pane->scope(), AdobeFontsView::Scope::active);
    EXPECT_TRUE(pane->filterField()->text().isEmpty());
    QApplication::processEvents();
    // Once events are processed, the browser shows the new pane.
    EXPECT_EQ(browser.pane(), SidebarSelection::Kind::adobeFonts);
    EXPECT_TRUE(pane->isVisible());
}

TEST_F(AdobeFontsViewTest, revealFromARowLeavesThePaneSafely)
{
    // Garamond is in the library, so its row shows a reveal button.
    install(library_test::records({ { QStringLiteral("Garamond") } }));
    BrowserView browser(BrowserParts::of(*state), renderer);
    browser.addPane(AdobeFontsView::pane(AdobeParts::of(*state), renderer));
    browser.resize(900, 700);
    browser.show();
    state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());
    QApplication::processEvents();
    QPointer<AdobeFontsView> pane
        = browser.panes().slot(SidebarSelection::Kind::adobeFonts)->findChild<AdobeFontsView*>();
    ASSERT_TRUE(pane);
    pane->flush();
    QApplication::processEvents();
    // rowForKey finds Garamond's row by family name; its widget has been realised by flush and
    // event processing.
    const int row = pane->listView()->rowForKey(QStringLiteral("Garamond"));
    ASSERT_GE(row, 0);
    AdobeFamilyRow* garamond = AdobeRowDelegate::rowOf(pane->listView()->itemWidget(row));
    ASSERT_TRUE(garamond->revealButton()->isVisible());

    // The button's own click removes the pane it sits in.
    rows_test::click(garamond->revealButton());
    // The click switches to all fonts and selects Garamond while the pane still exists; the pane
    // is gone only once deferred deletes are sent.
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Garamond"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pane);
}

TEST_F(AdobeFontsViewTest, retryReadsTheListAgain)
{
    AdobeFontsStateTestAccess::setLibrary(*state, AdobeFontsLibrary::State::unavailable(QStringLiteral("Illisible.")));
    auto view = makeView();
    // The spy is set after the view exists, so only reads caused by the retry count; qWaitFor
    // tests the condition before waiting, so a read emitted during click() is seen too.
    QSignalSpy reads(&state->adobe(), &AdobeFontsState::adobeLibraryChanged);
    view->retryButton()->click();
    // The list may be read before the click returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.isEmpty(); }, kEventuallyMs));
    view->flush();
    // The sandbox has no Creative Cloud folder.
    EXPECT_TRUE(view->unavailableView()->description().startsWith(QStringLiteral("Aucune bibliothèque Adobe Fonts")));
}

TEST_F(AdobeFontsViewTest, sidebarCountsTheActiveFamilies)
{
    // Scans the sidebar sections for the Adobe row and returns its count; an empty optional means
    // no such row was found.
    auto adobeCount = [this] {
        for (const SidebarModel::Section& section : SidebarModel::sections(SidebarParts::of(*state))) {
            for (const SidebarModel::Row& row : section.rows) {
                if (row.selection == SidebarSelection::adobeFonts())
                    return row.count;
            }
        }
        return std::optional<qint64>();
    };
    // Two families have active fonts; an unavailable library keeps the row but counts 0.
    EXPECT_EQ(adobeCount(), 2);
    AdobeFontsStateTestAccess::setLibrary(*state, AdobeFontsLibrary::State::unavailable(QStringLiteral("x")));
    EXPECT_EQ(adobeCount(), 0);
}

// The header's explanation is narrower than the pane: its height was once worked out for the pane's width,
// so at some widths its last line (and the top of its first) were cut off.
TEST_F(AdobeFontsViewTest, theHeaderExplanationIsTallEnoughForItsLinesAtEveryPaneWidth)
{
    auto view = makeView();
    auto* explanation = view->findChild<QLabel*>(QStringLiteral("explanation"));
    ASSERT_NE(explanation, nullptr);
    // The widths run from narrow to wide; at each one the label must be at least as tall as its
    // wrapped text at its own width.
    for (const int width : { 500, 700, 900, 1100, 1400, 2000 }) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QApplication::processEvents();
        EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
    }
}

// The note took a block several lines tall for its one line of text.
TEST_F(AdobeFontsViewTest, aOneLineNoteTakesOneLinesHeight)
{
    auto view = makeView();
    view->setScope(AdobeFontsView::Scope::inactive);
    // At 2000 px the one-line note fits, and the ASSERT checks that before the heights are
    // compared.
    view->resize(2000, 700);
    QApplication::processEvents();
    QLabel* note = view->note();
    ASSERT_TRUE(note->isVisible());
    const QFontMetrics metrics = note->fontMetrics();
    const int textWidth = metrics.horizontalAdvance(note->text());
    const QMargins margins = note->contentsMargins();
    ASSERT_LE(textWidth + margins.left() + margins.right(), note->width()) << "the text fits on one line";
    // The height is exactly heightForWidth, at least one line and less than two.
    EXPECT_EQ(note->height(), note->heightForWidth(note->width()));
    EXPECT_GE(note->height(), metrics.height());
    EXPECT_LT(note->height(), 2 * metrics.height());
}
