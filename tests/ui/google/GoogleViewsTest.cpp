// The Google waterfall, comparison and family inspector.
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "ui/google/GoogleCompare.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GoogleInspector.h"
#include "ui/google/GooglePreviewLabel.h"
#include "ui/google/GoogleWaterfall.h"
#include "ui/inspector/Field.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/InstallProgressBar.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/ProminentButton.h"

#include "../adobe/AdobeUiFixture.h"
#include "GooglePaneFixture.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace google_ui_test;

namespace {

// An empty subclass, so each test below gets a fresh fixture: its own sandbox, fake web client,
// application state and renderer.
class GoogleViewsTest : public GooglePaneFixture { };

// Builds one family per name, in the given order, with the Family defaults: "Sans Serif" category,
// unranked, the single "400" style and not variable. For example, { "A", "B" } gives two one-style
// families, A then B.
QList<GoogleFontFamily> families(const QStringList& names)
{
    QList<GoogleFontFamily> result;
    for (const QString& name : names)
        result.append(make({ .family = name }));
    return result;
}

TEST_F(GoogleViewsTest, waterfallShowsTheSelectedOrFirstFamilyAtSixteenSizes)
{
    GoogleWaterfall waterfall(state->google(), state->browsing(), renderer);
    waterfall.resize(800, 600);
    waterfall.show();
    // With no families set, only the empty state shows, with its title and its symbol.
    EXPECT_TRUE(waterfall.emptyState()->isVisible());
    EXPECT_EQ(waterfall.emptyState()->title(), QStringLiteral("Aucune famille"));
    EXPECT_EQ(waterfall.emptyState()->findChild<QLabel*>()->property("symbol").toString(),
        QStringLiteral("arrow.up.and.down.text.horizontal"));

    // The size lines exist before any family is set. The test checks them as the sixteen label
    // strings, from 8 up to 96.
    QStringList labels;
    for (QWidget* line : waterfall.lineWidgets())
        labels.append(line->property("label").toString());
    EXPECT_EQ(labels,
        (QStringList { "8", "9", "10", "11", "12", "14", "16", "18", "21", "24", "30", "36", "48", "60", "72", "96" }));
    // Sizes are labelled without their fraction, and 10.9 becomes "10", not "11".
    EXPECT_EQ(GoogleWaterfall::sizeLabel(10.9), QStringLiteral("10"));

    QList<GoogleFontFamily> shown = families({ QStringLiteral("First"), QStringLiteral("Second") });
    // Second gets a Handwriting category and 18 styles, so its detail line can read "Manuscrite ·
    // 18 styles" below.
    shown[1].category = QStringLiteral("Handwriting");
    shown[1].variants = QStringList(18, QStringLiteral("400"));
    // The cached subset lets Second's preview font load later without any request to the fake
    // client.
    cacheSubset(QStringLiteral("Second"));
    waterfall.setFamilies(shown);
    // With nothing selected, the first family in the list is shown.
    EXPECT_EQ(waterfall.shownFamily()->family, QStringLiteral("First"));
    // Selecting a name that is not in the list leaves the first family shown.
    state->google().setGoogleSelectedFamily(QStringLiteral("Elsewhere"));
    EXPECT_EQ(waterfall.shownFamily()->family, QStringLiteral("First"));

    // Stepping to a family while the waterfall is on screen shows it without asking for its font.
    state->browsing().setPreviewText(QStringLiteral(" Bonjour "));
    state->google().setGoogleSelectedFamily(QStringLiteral("Second"));
    EXPECT_EQ(waterfall.shownFamily()->family, QStringLiteral("Second"));
    EXPECT_EQ(waterfall.nameLabel()->text(), QStringLiteral("Second"));
    EXPECT_EQ(waterfall.detailLabel()->text(), QStringLiteral("Manuscrite · 18 styles"));
    EXPECT_FALSE(state->google().googlePreviews().isPending(QStringLiteral("Second")));
    for (QWidget* line : waterfall.lineWidgets()) {
        // The preview text " Bonjour " is trimmed, so each line reads "Bonjour".
        EXPECT_EQ(line->property("text").toString(), QStringLiteral("Bonjour"));
        EXPECT_FALSE(line->property("inPreviewFont").toBool());
    }
    // Coming on screen asks for it; the lines then draw in it.
    waterfall.hide();
    waterfall.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return waterfall.lineWidgets().last()->property("inPreviewFont").toBool(); }, kEventuallyMs));
    state->browsing().setPreviewText(QStringLiteral("Grüße"));
    // After "Grüße" is set, the test expects the first line to read the family name "Second"
    // rather than the typed text.
    EXPECT_EQ(waterfall.lineWidgets().first()->property("text").toString(), QStringLiteral("Second"));
}

TEST_F(GoogleViewsTest, comparisonShowsTheChosenFamiliesInTheirOrder)
{
    const QList<GoogleFontFamily> ten = families({ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J" });
    // compared is the compare setting, families is the list shown, and chosen is the expected
    // result of GoogleCompare::chosen, in order.
    struct Case {
        const char* name;
        QStringList compared;
        QList<GoogleFontFamily> families;
        QStringList chosen;
    };
    const Case cases[] = {
        { "none chosen, three shown", {}, ten.mid(0, 3), { "A", "B", "C" } },
        { "none chosen, ten shown", {}, ten, { "A", "B", "C", "D" } },
        { "in the order chosen", { "B", "A" }, ten, { "B", "A" } },
        { "names not shown are skipped", { "Z", "C" }, ten, { "C" } },
        { "none shown: the first ones", { "Y", "Z" }, ten, { "A", "B", "C", "D" } },
        { "nothing at all", { "A" }, {}, {} },
    };
    // SCOPED_TRACE labels each failure with its case name, because all cases run in one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(namesOf(GoogleCompare::chosen(c.compared, c.families)), c.chosen);
    }
    // The comparison sample has a floor of 16. A preview size of 12 gives 16, and 40 stays 40.
    EXPECT_DOUBLE_EQ(GoogleCompare::sampleSize(12), 16);
    EXPECT_DOUBLE_EQ(GoogleCompare::sampleSize(40), 40);

    // B is installed before the view is built, so its block should hide "Installer".
    markInstalled(QStringLiteral("B"));
    GoogleCompare compare(state->google(), state->browsing(), renderer);
    compare.resize(800, 600);
    compare.setFamilies(ten);
    compare.show();
    EXPECT_EQ(compare.headerLabel()->text(),
        QStringLiteral("Les quatre premières familles de la liste. Clic droit sur une famille : « Comparer » pour "
                       "choisir vous-même."));
    // The compare setting names C, Z and B. The header counts all three, but Z is not in the list,
    // so only C and B get blocks, in that order.
    state->google().setGoogleCompare({ QStringLiteral("C"), QStringLiteral("Z"), QStringLiteral("B") });
    EXPECT_EQ(compare.headerLabel()->text(),
        QStringLiteral("3 familles comparées. Clic droit : « Comparer » pour en retirer une."));
    QStringList shown;
    for (QWidget* block : compare.blocks())
        shown.append(block->property("family").toString());
    EXPECT_EQ(shown, (QStringList { "C", "B" }));
    // Only the family not installed offers "Installer"; a block asks for its preview font on screen.
    EXPECT_TRUE(compare.blocks().at(0)->findChild<QToolButton*>(QStringLiteral("installButton"))->isVisible());
    EXPECT_FALSE(compare.blocks().at(1)->findChild<QToolButton*>(QStringLiteral("installButton"))->isVisible());
    // Either outcome shows that C's block asked the store for its preview font once it came on
    // screen.
    EXPECT_TRUE(state->google().googlePreviews().isPending(QStringLiteral("C"))
        || state->google().googlePreviews().hasFailed(QStringLiteral("C")));
    // A preview size of 12 is raised to the comparison floor of 16 in the sample label.
    state->browsing().setPreviewSize(12);
    auto* sample = compare.blocks().at(0)->findChild<GooglePreviewLabel*>();
    ASSERT_NE(sample, nullptr);
    EXPECT_DOUBLE_EQ(sample->pixelSize(), 16);
}

TEST_F(GoogleViewsTest, inspectorRowsDescribeTheFamily)
{
    // Lora has two designers, a date, three styles and axes, so every identity row has a value,
    // including "Type".
    GoogleFontFamily lora = make({ .family = QStringLiteral("Lora"),
        .category = QStringLiteral("Serif"),
        .dateAdded = QStringLiteral("2011-06-08"),
        .designers = { QStringLiteral("Cyreal"), QStringLiteral("Olga Karpushina") },
        .variants = { QStringLiteral("400"), QStringLiteral("400i"), QStringLiteral("700") },
        .isVariable = true });
    // Flattens each identity row into "label: value", so a whole row list can be compared at once.
    const auto rows = [](const GoogleFontFamily& family) {
        QStringList result;
        for (const GoogleInspector::Row& row : GoogleInspector::identityRows(family))
            result.append(row.label.text() + QStringLiteral(": ") + row.value);
        return result;
    };
    EXPECT_EQ(rows(lora),
        (QStringList { "Famille: Lora", "Catégorie: Serif", "Dessinée par: Cyreal, Olga Karpushina",
            "Ajoutée le: 2011-06-08", "Styles: 3", "Type: Police variable" }));
    // Plain has no designers and is not variable, so it has no "Dessinée par" row and no "Type"
    // row. Its empty date still keeps its row, and the default "Sans Serif" is shown as "Sans
    // serif".
    GoogleFontFamily plain = make({ .family = QStringLiteral("Plain"), .displayName = QString() });
    EXPECT_EQ(rows(plain), (QStringList { "Famille: Plain", "Catégorie: Sans serif", "Ajoutée le: ", "Styles: 1" }));
    // Styles are joined with " · ", and a trailing "i" reads as "italique": "400i" becomes "400
    // italique".
    EXPECT_EQ(GoogleInspector::weightsLine(lora), QStringLiteral("400 · 400 italique · 700"));
    // The inspector's floor is 20, higher than the comparison's 16. 12 gives 20, and 48 stays 48.
    EXPECT_DOUBLE_EQ(GoogleInspector::sampleSize(12), 20);
    EXPECT_DOUBLE_EQ(GoogleInspector::sampleSize(48), 48);

    // Catches the pages the program opens through its own desktop, so the specimen link can be
    // checked without a browser.
    OpenedPages pages;
    cacheSubset(lora.family);
    // The preview text is trimmed: "  Été  " becomes "Été".
    state->browsing().setPreviewText(QStringLiteral("  Été  "));
    GoogleInspector inspector(GoogleParts::of(*state), renderer, lora);
    inspector.resize(300, 800);
    EXPECT_EQ(inspector.sectionTitles(),
        (QStringList { "IDENTITÉ", "GRAISSES DISPONIBLES", "SUR CET ORDINATEUR", "LICENCE" }));
    // One identity field for each of Lora's six rows.
    EXPECT_EQ(inspector.identityFields().size(), 6);
    EXPECT_EQ(inspector.weightsLabel()->text(), QStringLiteral("400 · 400 italique · 700"));
    // Until the inspector is on screen it asks for no preview font, so the specimen uses a
    // fallback.
    EXPECT_FALSE(inspector.specimen()->inPreviewFont());
    inspector.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector.specimen()->inPreviewFont(); }, kEventuallyMs));
    EXPECT_EQ(inspector.specimen()->text(), QStringLiteral("Été"));
    EXPECT_DOUBLE_EQ(inspector.specimen()->pixelSize(), 34);
    EXPECT_EQ(inspector.nameLabel()->text(), QStringLiteral("Lora"));

    // Not installed: "Installer"; installed without a library family: the label alone; with one: "Voir".
    EXPECT_TRUE(inspector.installButton()->isVisible());
    EXPECT_TRUE(inspector.installNote()->isVisible());
    EXPECT_FALSE(inspector.installedLabel()->isVisible());
    markInstalled(lora.family);
    EXPECT_FALSE(inspector.installButton()->isVisible());
    EXPECT_TRUE(inspector.installedLabel()->isVisible());
    EXPECT_FALSE(inspector.revealButton()->isVisible());
    // Adding Lora to the library makes "Voir" appear beside the installed label.
    installLibrary({ lora.family });
    EXPECT_TRUE(inspector.revealButton()->isVisible());
    // "Voir" selects the family in the library browser.
    QTest::mouseClick(inspector.revealButton(), Qt::LeftButton);
    EXPECT_EQ(state->browsing().selectedFamily(), lora.family);

    ASSERT_NE(inspector.pageButton(), nullptr);
    QTest::mouseClick(inspector.pageButton(), Qt::LeftButton);
    // The page button opens the family's specimen page on the site, with the family name in the
    // path.
    EXPECT_EQ(pages.urls, QList<QUrl> { QUrl(QStringLiteral("https://fonts.google.com/specimen/Lora")) });
}

// The inspector offered "Installer" for a family whose card said "Déjà sur cet ordinateur": it follows the
// card's rule, state for state.
TEST_F(GoogleViewsTest, theInspectorOffersWhatTheCardOffers)
{
    const GoogleFontFamily lora = make({ .family = QStringLiteral("Lora") });
    GoogleInspector inspector(GoogleParts::of(*state), renderer, lora);
    inspector.resize(300, 800);
    inspector.show();
    // Lists the visible parts in a fixed order, so one string compare checks exactly which parts
    // show, and no others.
    const auto shown = [&] {
        QStringList parts;
        for (const auto& [name, widget] : std::initializer_list<std::pair<const char*, QWidget*>> {
                 { "installing", inspector.installingProgress() }, { "installed", inspector.installedLabel() },
                 { "inactive", inspector.inactiveLabel() }, { "inLibrary", inspector.inLibraryLabel() },
                 { "reveal", inspector.revealButton() }, { "remove", inspector.removeButton() },
                 { "folder", inspector.folderButton() }, { "install", inspector.installButton() } }) {
            if (widget->isVisible())
                parts.append(QLatin1String(name));
        }
        return parts.join(QLatin1Char(' '));
    };
    using Action = GoogleFontCard::Action;
    // At each state below, the card's action is checked first and the inspector's visible parts
    // are checked after it, so the two rules must agree.
    EXPECT_EQ(GoogleFontCard::action(state->google(), state->library(), lora), Action::install);
    EXPECT_EQ(shown(), QStringLiteral("install"));

    // A family only in the library, not installed from the site, shows the "Déjà sur cet
    // ordinateur" label and "Voir".
    installLibrary(QStringList { lora.family });
    EXPECT_EQ(GoogleFontCard::action(state->google(), state->library(), lora), Action::inLibrary);
    EXPECT_EQ(shown(), QStringLiteral("inLibrary reveal"));
    EXPECT_EQ(
        inspector.inLibraryLabel()->findChildren<QLabel*>().last()->text(), QStringLiteral("Déjà sur cet ordinateur"));
    QTest::mouseClick(inspector.revealButton(), Qt::LeftButton);
    EXPECT_EQ(state->browsing().selectedFamily(), lora.family);

    // While an install is in progress, the progress bar hides every other part.
    state->google().setGoogleInstallProgress(GoogleFontsState::ProgressMap { { lora.family, 0.5 } });
    EXPECT_EQ(shown(), QStringLiteral("installing"));
    // Just started, the bar is the card's thin track, not the style's empty white box that read as a text
    // field.
    state->google().setGoogleInstallProgress(GoogleFontsState::ProgressMap { { lora.family, 0.0 } });
    auto* bar = inspector.installingProgress()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    QApplication::processEvents();
    // At 0 % the bar keeps the fixed thin height of InstallProgressBar.
    EXPECT_EQ(bar->height(), InstallProgressBar::kHeight);
    const QImage drawn = bar->grab().toImage();
    const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    // The middle pixel must differ from the palette's Base colour and be darker than the window,
    // so the empty track does not look like a white box.
    EXPECT_NE(middle.rgb(), bar->palette().color(QPalette::Base).rgb()) << middle.name().toStdString();
    EXPECT_LT(middle.lightness(), bar->palette().color(QPalette::Window).lightness());
    // Clearing the progress before the install lets the installed state show.
    state->google().setGoogleInstallProgress({});
    markInstalled(lora.family);
    EXPECT_EQ(shown(), QStringLiteral("installed reveal"));
    // Its files deactivated and left in place, as a removal the Trash refused leaves them.
    QCoro::waitFor(state->activation().deactivate(GoogleFontsCatalog::installedFontFiles(lora.family)));
    // Inactive files still in place offer "remove" and "folder" as well as "Voir".
    EXPECT_EQ(shown(), QStringLiteral("inactive reveal remove folder"));
    EXPECT_EQ(inspector.inactiveLabel()->findChildren<QLabel*>().last()->text(), QStringLiteral("Inactive"));
}

} // namespace
