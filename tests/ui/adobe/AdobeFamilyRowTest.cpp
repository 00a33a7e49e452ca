/*
 * Tests the Adobe family row: its static texts (count line, shadow help, sample size and text,
 * order of inactive fonts) and a row on a fixture state whose library holds Minion with regular
 * and bold faces. Each fixture test sets a family and checks which badges, samples and buttons
 * show. It then activates the row or clicks its buttons and menu actions, and reads the shared
 * browsing state or the recorded pages.
 */
#include "ui/adobe/AdobeFamilyRow.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"

#include "AdobeUiFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using adobe_test::Entry;
using adobe_test::family;
using namespace adobe_ui_test;

namespace {

QStringList rowActionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts.append(action->text());
    return texts;
}

// Builds count entries with ids counting from 100 and styles from "Style 0"; only the first active
// of them are active, the fourth flag is false on all, and all share url. For example, entries(5,
// 2) gives ids 100 to 104, with 100 and 101 active.
QList<Entry> entries(int count, int active, const std::optional<QUrl>& url = std::nullopt)
{
    QList<Entry> result;
    for (int i = 0; i < count; ++i)
        result.append({ QString::number(100 + i), QStringLiteral("Style %1").arg(i), i < active, false, url });
    return result;
}

class AdobeFamilyRowTest : public AdobeUiFixture {
protected:
    AdobeFamilyRowTest()
    {
        row.resize(700, 200);
        install(library_test::records({ { QStringLiteral("Minion") },
            { QStringLiteral("Minion"), QStringLiteral("Minion-Bold"), QStringLiteral("Bold"), 700 } }));
    }

    AdobeFamilyRow row { AdobeParts::of(*state), queue };
};

} // namespace

TEST(AdobeFamilyRowTexts, countLineShadowHelpAndSampleRules)
{
    // Three count forms: none active gives the plain total, some active gives the active count out
    // of the total, and all active gives the active count alone.
    EXPECT_EQ(AdobeFamilyRow::styleCountLabel(family(QStringLiteral("A"), entries(5, 0))), QStringLiteral("5 polices"));
    EXPECT_EQ(AdobeFamilyRow::styleCountLabel(family(QStringLiteral("A"), entries(5, 2))),
        QStringLiteral("2 polices actives sur 5"));
    EXPECT_EQ(AdobeFamilyRow::styleCountLabel(family(QStringLiteral("A"), entries(5, 5))),
        QStringLiteral("5 polices actives"));

    const QString sentence = QStringLiteral(
        "Même nom PostScript qu'une autre copie installée : le système utilise cette copie, pas la version Adobe.");
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(QStringLiteral("f%1.otf").arg(i));
    // An empty list gives the sentence alone; up to eight file names follow it, and with nine the
    // list stops after the eighth with an ellipsis.
    EXPECT_EQ(AdobeFamilyRow::shadowHelp({}), sentence);
    EXPECT_EQ(AdobeFamilyRow::shadowHelp(nine.mid(0, 8)),
        sentence + QStringLiteral(" Fichiers : f1.otf, f2.otf, f3.otf, f4.otf, f5.otf, f6.otf, f7.otf, f8.otf"));
    EXPECT_EQ(AdobeFamilyRow::shadowHelp(nine),
        sentence + QStringLiteral(" Fichiers : f1.otf, f2.otf, f3.otf, f4.otf, f5.otf, f6.otf, f7.otf, f8.otf\u2026"));

    // At preview size 10 the row's sample is 12 px, and at 40 it is 32 px. Unlike the card, a text
    // of spaces is kept; only an empty text falls back to the family name.
    EXPECT_EQ(AdobeFamilyRow::sampleSize(10), 12);
    EXPECT_EQ(AdobeFamilyRow::sampleSize(40), 32);
    EXPECT_EQ(AdobeFamilyRow::sampleText(QString(), QStringLiteral("Minion")), QStringLiteral("Minion"));
    EXPECT_EQ(AdobeFamilyRow::sampleText(QStringLiteral("   "), QStringLiteral("Minion")), QStringLiteral("   "));

    // By the raw variation name, in the localized order, stable.
    const AdobeFontFamily inactive = family(QStringLiteral("A"),
        { { QStringLiteral("1"), QStringLiteral("Bold") }, { QStringLiteral("2"), QString() },
            { QStringLiteral("3"), QStringLiteral("Black") }, { QStringLiteral("4"), QStringLiteral("Light 10") },
            { QStringLiteral("5"), QStringLiteral("Light 2") },
            { QStringLiteral("6"), QStringLiteral("Active"), true } });
    // The active font 6 is left out. The rest sort by raw style name, with the empty name first
    // and numbers compared by value, so "Light 2" precedes "Light 10": the order is 2, 3, 1, 5, 4.
    QStringList order;
    for (const AdobeFontEntry& entry : AdobeFamilyRow::inactiveEntries(inactive))
        order.append(entry.id);
    EXPECT_EQ(order,
        (QStringList {
            QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("4") }));
}

TEST_F(AdobeFamilyRowTest, inactiveFamilyOffersItsPageAndOnlyOpens)
{
    // Five inactive fonts that all carry the page; the fixture library has a Minion, yet the row
    // takes no library family.
    row.setFamily(family(QStringLiteral("Minion"), entries(5, 0, kMinionPage)));
    // Even with a library family of that name: an inactive family has none.
    EXPECT_FALSE(row.library().has_value());
    EXPECT_EQ(row.countLabel()->text(), QStringLiteral("5 polices"));
    EXPECT_FALSE(row.activeBadge()->isVisibleTo(&row));
    EXPECT_TRUE(row.inactiveBadge()->isVisibleTo(&row));
    EXPECT_EQ(row.inactiveBadge()->text(), QStringLiteral("Non active"));
    EXPECT_TRUE(row.plainSample()->isVisibleTo(&row));
    EXPECT_EQ(row.plainSample()->text(), QStringLiteral("Minion"));
    EXPECT_EQ(row.plainSample()->font().pixelSize(), 20);
    EXPECT_FALSE(row.sampleLabel()->isVisibleTo(&row));
    EXPECT_FALSE(row.revealButton()->isVisibleTo(&row));
    ASSERT_TRUE(row.adobeButton()->isVisibleTo(&row));
    // The page button carries hover help.
    ASSERT_NE(HoverHelp::anchorOf(row.adobeButton()), nullptr);

    row.adobeButton()->click();
    EXPECT_EQ(pages.urls, QList<QUrl> { kMinionPage });

    // Activation only expands an inactive row: nothing is selected, no face rows appear and each
    // of the five fonts gets an inactive row.
    row.activate();
    EXPECT_TRUE(row.isExpanded());
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());
    EXPECT_TRUE(row.faceRows().isEmpty());
    EXPECT_EQ(row.inactiveRows().size(), 5);
    EXPECT_EQ(rowActionTexts(*row.makeContextMenu()), QStringList { QStringLiteral("Ouvrir la page Adobe Fonts") });
}

TEST_F(AdobeFamilyRowTest, activeFamilyInTheLibraryShowsItsFacesThenItsInactiveFonts)
{
    // The spy counts expandedChanged so the test can check that activation emits it exactly once.
    QSignalSpy expanded(&row, &AdobeFamilyRow::expandedChanged);
    row.setFamily(family(QStringLiteral("Minion"), entries(5, 2, kMinionPage)));
    // Two of five fonts are active and Minion is in the library, so the row shows the library
    // sample and the reveal button instead of the page button.
    ASSERT_TRUE(row.library().has_value());
    EXPECT_EQ(row.countLabel()->text(), QStringLiteral("2 polices actives sur 5"));
    EXPECT_TRUE(row.activeBadge()->isVisibleTo(&row));
    EXPECT_EQ(row.activeBadge()->text(), QStringLiteral("Active"));
    EXPECT_TRUE(row.sampleLabel()->isVisibleTo(&row));
    EXPECT_EQ(row.sampleLabel()->postScriptName(), QStringLiteral("Minion-Regular"));
    EXPECT_EQ(row.sampleLabel()->pixelSize(), AdobeFamilyRow::sampleSize(state->browsing().previewSize()));
    EXPECT_TRUE(row.revealButton()->isVisibleTo(&row));
    EXPECT_FALSE(row.adobeButton()->isVisibleTo(&row));
    EXPECT_EQ(rowActionTexts(*row.makeContextMenu()),
        (QStringList { QStringLiteral("Ouvrir la page Adobe Fonts"), QStringLiteral("Voir dans Glyphora") }));

    row.activate();
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Minion"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("Minion-Regular"));
    EXPECT_TRUE(row.isSelected());
    ASSERT_EQ(expanded.size(), 1);
    QStringList faces;
    for (const FaceRow* face : row.faceRows())
        faces.append(face->postScriptName());
    // Face rows follow the library's faces, regular then bold; the three inactive fonts get rows
    // after them.
    EXPECT_EQ(faces, (QStringList { QStringLiteral("Minion-Regular"), QStringLiteral("Minion-Bold") }));
    EXPECT_EQ(row.inactiveRows().size(), 3);
    // Worked numbers: opening adds the face rows, 24 px per inactive font and 8 px more, so with 2
    // faces and 3 inactive fonts the row grows by 2 × FaceRow::heightFor(size) + 72 + 8.
    const int open
        = AdobeFamilyRow::heightFor(*row.family(), row.library(), false, true, state->browsing().previewSize());
    const int closed
        = AdobeFamilyRow::heightFor(*row.family(), row.library(), false, false, state->browsing().previewSize());
    EXPECT_EQ(open - closed, 2 * FaceRow::heightFor(state->browsing().previewSize()) + 3 * 24 + 8);

    // Reveal switches the sidebar to all fonts and asks the list to scroll to the family.
    row.revealButton()->click();
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(state->browsing().scrollTarget(), QStringLiteral("Minion"));

    // All active: the plain count.
    row.setFamily(family(QStringLiteral("Minion"), entries(5, 5)));
    // All five active: the count drops the "out of" part.
    EXPECT_EQ(row.countLabel()->text(), QStringLiteral("5 polices actives"));
}

TEST_F(AdobeFamilyRowTest, activeFamilyOutsideTheLibraryKeepsTheInterfaceSample)
{
    // Garamond is active but absent from the library, so the row shows the plain sample and the
    // page button, has no reveal button, and activation selects nothing.
    row.setFamily(family(QStringLiteral("Garamond"), entries(2, 1, kMinionPage)));
    EXPECT_TRUE(row.activeBadge()->isVisibleTo(&row));
    EXPECT_TRUE(row.plainSample()->isVisibleTo(&row));
    EXPECT_TRUE(row.adobeButton()->isVisibleTo(&row));
    EXPECT_FALSE(row.revealButton()->isVisibleTo(&row));
    row.activate();
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());

    // A page of another kind than the web opens nothing and is not offered.
    row.setFamily(family(QStringLiteral("Garamond"), entries(2, 1, QUrl(QStringLiteral("file:///etc/passwd")))));
    // With a file: page the page button hides and the menu is empty; a direct click on the hidden
    // button still records no page.
    EXPECT_FALSE(row.adobeButton()->isVisibleTo(&row));
    EXPECT_TRUE(rowActionTexts(*row.makeContextMenu()).isEmpty());
    row.adobeButton()->click();
    EXPECT_TRUE(pages.urls.isEmpty());
}

TEST_F(AdobeFamilyRowTest, shadowedFontsWarnAndLeadToTheDuplicates)
{
    // Ids not indexed from Creative Cloud's cache, active with a local copy; another copy has the style.
    install(library_test::records({ { QStringLiteral("Minion") },
        { QStringLiteral("Minion"), QStringLiteral("Minion-Bold"), QStringLiteral("Bold"), 700, false, FontClass::serif,
            false, false, false, 1, QStringLiteral("/home/u/fonts/MinionBold.otf") } }));
    // Both fonts carry the fourth flag. Only Bold has a library copy with a file, so the warning
    // counts two while the help names just that file's name, without its folder.
    row.setFamily(family(QStringLiteral("Minion"),
        { { QStringLiteral("1"), QStringLiteral("Bold"), true, true },
            { QStringLiteral("2"), QStringLiteral("Italic"), true, true } }));
    ASSERT_TRUE(row.warning()->isVisibleTo(&row));
    EXPECT_EQ(row.warning()->findChild<QLabel*>(QStringLiteral("text"))->text(),
        QStringLiteral("2 remplacées par une copie locale"));
    const HoverAnchor* help = HoverHelp::anchorOf(row.warning());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QStringLiteral("Copie locale"));
    EXPECT_EQ(help->detail(), AdobeFamilyRow::shadowHelp({ QStringLiteral("MinionBold.otf") }));

    // With no page, the menu holds reveal and duplicates; the last action switches the sidebar to
    // the duplicates.
    const std::unique_ptr<QMenu> menu = row.makeContextMenu();
    ASSERT_EQ(rowActionTexts(*menu),
        (QStringList { QStringLiteral("Voir dans Glyphora"), QStringLiteral("Voir les doublons") }));
    menu->actions().last()->trigger();
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::duplicates());
}
