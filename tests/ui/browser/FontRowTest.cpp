/*
 * Checks the family badges and the family row of the browser list against a state loaded with
 * fixture faces. The first test feeds hand-built faces straight to FamilyBadges::of. Every other
 * test builds a FontRow through BoundItems, most of them inside a shown window (ShownRow). The
 * tests click, hover and send events the way the pointer would, then read the row's widgets and
 * the Browsing and UserLists state. Those readings cover selection, expansion, the hover buttons,
 * favourites, sample fallbacks and sizes, and rebinding.
 */
#include "ui/browser/FontRow.h"
#include "app/Browsing.h"
#include "app/FamilyBadges.h"
#include "app/UserLists.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include "BoundItems.h"
#include "Eventually.h"
#include "RowsFixture.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rows_test;
using library_test::Face;
using library_test::record;

namespace {

// Turns badge kinds into their display texts through Badge::textKey, so the pure FamilyBadges
// result can be compared with the same string lists used for a row's widgets.
QStringList badgeTexts(const QList<FamilyBadges::Kind>& kinds)
{
    QStringList texts;
    for (FamilyBadges::Kind kind : kinds)
        texts.append(Badge::textKey(kind).text());
    return texts;
}

// Reads the texts of the badge widgets the row actually shows, in the order row.badges() returns
// them.
QStringList badgeTexts(const FontRow& row)
{
    QStringList texts;
    for (const Badge* badge : row.badges())
        texts.append(badge->text());
    return texts;
}

// A row alone in a shown window, as wide as a list column, bound through a feed over the state's parts.
struct ShownRow {
    // The window and the row are created here and destroyed in reverse order of the fields, so the
    // window, and the row parented to it, go before items.
    ShownRow(AppState& state, SampleRenderQueue& queue, const FontFamily& family)
        : items(state)
    {
        // Away from the pointer, so that only the tests' own hover events count.
        QCursor::setPos(0, 0);
        // The window is placed away from the origin, so the cursor parked at (0, 0) stays outside
        // it.
        window.setGeometry(300, 300, 700, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        row = items.row(queue, &window);
        items.bind(*row, family);
        layout->addWidget(row);
        layout->addStretch(1);
        window.show();
        // Lets the show and the layout take effect, so visibility checks right after construction
        // see the real state.
        QCoreApplication::processEvents();
    }
    BoundItems items;
    QWidget window;
    FontRow* row;
};

} // namespace

// Each case lists the faces in an order that differs from the expected badges, so the expected
// list also pins the fixed order: Adobe, Google, Variable, Couleur, Mono, Licence.
TEST(FamilyBadges, badgesComeInTheirFixedOrderFromTheirOwnFaces)
{
    const QString google = QStringLiteral("/home/u/.local/share/Glyphora/Google Fonts");
    const QString adobe = QStringLiteral("/home/u/.local/share/Adobe/CoreSync/plugins/livetype/.r/.123.otf");
    struct Case {
        const char* name;
        QList<Face> faces;
        QStringList expected;
    };
    // The second case checks that the folder match stops at a folder boundary: a path starting
    // with the Google folder's name plus " Old" gets no badge. The third and fourth cases show
    // that Mono follows only the Regular (representative) face, not any monospaced face. In the
    // fsType case, 0x0004 and 0x0008 give no Licence badge, while the last case's 0x0002 does.
    const Case cases[] = {
        { "Google face listed first still shows Adobe first",
            { { .family = "A", .style = "Regular", .filePath = google + "/A/A-Regular.ttf" },
                { .family = "A", .style = "Bold", .cssWeight = 700, .filePath = adobe } },
            { "Adobe Fonts", "Google Fonts" } },
        { "a sibling folder of the Google folder is not the Google folder",
            { { .family = "B", .filePath = google + " Old/B/B-Regular.ttf" } }, {} },
        { "a monospaced face that is not the representative shows no Mono",
            { { .family = "C", .style = "Bold", .cssWeight = 700, .monospace = true },
                { .family = "C", .style = "Regular" } },
            {} },
        { "a monospaced representative shows Mono",
            { { .family = "D", .style = "Bold", .cssWeight = 700 },
                { .family = "D", .style = "Regular", .monospace = true } },
            { "Mono" } },
        { "one variable face among static ones",
            { { .family = "E", .style = "Regular" }, { .family = "E", .style = "Light", .variable = true } },
            { "Variable" } },
        { "only the restricted-licence bit counts",
            { { .family = "F", .fsType = 0x0004 }, { .family = "F", .style = "Bold", .fsType = 0x0008 } }, {} },
        { "everything at once",
            { { .family = "G",
                  .variable = true,
                  .color = true,
                  .monospace = true,
                  .filePath = adobe,
                  .fsType = 0x0002 },
                { .family = "G", .style = "Bold", .cssWeight = 700, .filePath = google + "/G/G-Bold.ttf" } },
            { "Adobe Fonts", "Google Fonts", "Variable", "Couleur", "Mono", "Licence" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Google folder is passed in as a path, so the source badges come from each face's
        // file path compared against it.
        EXPECT_EQ(badgeTexts(FamilyBadges::of(familyOf(library_test::records(c.faces)), google)), c.expected);
    }
}

// Runs on the real fixture fonts rather than hand-built records, so the badges come from what the
// indexer extracts.
TEST_F(RowsFixture, fixtureFamiliesShowTheirBadgesAndTheLicenceBadgeExplainsItself)
{
    struct Case {
        const char* file;
        QStringList expected;
    };
    const Case cases[] = {
        { "plain-regular.ttf", {} },
        { "fstype-restricted.ttf", { "Licence" } },
        { "variable-named-instances.ttf", { "Variable" } },
        { "color.ttf", { "Couleur" } },
        { "mono.ttf", { "Mono" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FontRecord face = fixtureRecord(QString::fromLatin1(c.file));
        // An empty PostScript name means the fixture could not be read, and the case would then
        // pass vacuously.
        ASSERT_FALSE(face.postScriptName.isEmpty());
        BoundItems items(*state);
        QWidget parent;
        FontRow& row = *items.row(queue, &parent);
        items.bind(row, familyOf({ face }));
        EXPECT_EQ(badgeTexts(row), c.expected);
        // Only the Licence badge carries hover help and the orange colour; any other badge with a
        // help anchor fails the test.
        for (Badge* badge : row.badges()) {
            const HoverAnchor* help = HoverHelp::anchorOf(badge);
            if (badge->text() != QStringLiteral("Licence")) {
                EXPECT_EQ(help, nullptr) << badge->text().toStdString();
                continue;
            }
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(help->title(), QStringLiteral("Licence restrictive"));
            EXPECT_EQ(help->detail(),
                QStringLiteral("Intégration interdite par la licence : attention en usage commercial."));
            EXPECT_EQ(badge->color(), Styles::orange());
        }
    }
}

TEST_F(RowsFixture, clickSelectsTheFamilyThenItsRepresentativeAndOpensTheFacesInTheirOrder)
{
    // Listed italic first, so that the faces' own order and the sorted order differ.
    const FontFamily family = familyOf({ fixtureRecord(QStringLiteral("plain-italic.ttf")),
        fixtureRecord(QStringLiteral("plain-bold.ttf")), fixtureRecord(QStringLiteral("plain-regular.ttf")) });
    // All three files must merge into one family, or the order checks below mean nothing.
    ASSERT_EQ(family.faces.size(), 3);
    install(family.faces);
    ShownRow shown(*state, queue, family);
    FontRow& row = *shown.row;
    // A family with more than one face shows its face count and an enabled chevron.
    EXPECT_EQ(row.countLabel()->property("text").toString(), QStringLiteral("3"));
    EXPECT_TRUE(row.countLabel()->isVisible());
    EXPECT_TRUE(row.disclosureButton()->isEnabled());

    QStringList steps;
    // Records the selection signals in order, with the selection as each signal sees it. The first
    // click should give the family change before any face is chosen ("face -"), then the
    // representative's face change.
    QObject::connect(&state->browsing(), &Browsing::selectedFamilyChanged, [&] {
        steps.append(QStringLiteral("family %1, face %2")
                         .arg(state->browsing().selectedFamily().value_or(QString()),
                             state->browsing().selectedFace().value_or("-")));
    });
    QObject::connect(&state->browsing(), &Browsing::selectedFaceChanged,
        [&] { steps.append(QStringLiteral("face %1").arg(state->browsing().selectedFace().value_or("-"))); });
    QSignalSpy expansions(&row, &FontRow::expandedChanged);

    click(row.sampleLabel());
    EXPECT_EQ(steps, (QStringList { "family Glyphora Fixture, face -", "face GlyphoraFixture-Regular" }));
    ASSERT_TRUE(row.isExpanded());
    ASSERT_EQ(expansions.size(), 1);
    // expandedChanged carries the family name and the new expanded state.
    EXPECT_EQ(expansions.first(), (QVariantList { "Glyphora Fixture", true }));
    QStringList shownFaces;
    for (const FaceRow* face : row.faceRows())
        shownFaces.append(face->postScriptName());
    // The open list follows the sorted order (Regular, Bold, Italic), not the order the faces were
    // listed in.
    EXPECT_EQ(
        shownFaces, (QStringList { "GlyphoraFixture-Regular", "GlyphoraFixture-Bold", "GlyphoraFixture-Italic" }));
    EXPECT_EQ(shownFaces, postScriptNames(family.sortedFaces()));
    // The row's height hint matches the static heightFor for the expanded state at the current
    // preview size, and an open row is taller than a closed one at 34.
    EXPECT_EQ(row.sizeHint().height(), FontRow::heightFor(family, true, state->browsing().previewSize()));
    EXPECT_GT(FontRow::heightFor(family, true, state->browsing().previewSize()), FontRow::heightFor(family, false, 34));
    EXPECT_TRUE(row.isSelected());
    // The chevron turns by 90 when the faces are open.
    EXPECT_EQ(row.disclosureButton()->property("rotation").toInt(), 90);

    // A click on a face selects it and its family, and leaves the list open.
    QCoreApplication::processEvents();
    // Index 1 is Bold in the sorted order checked above.
    FaceRow* bold = row.faceRows().at(1);
    ASSERT_TRUE(bold->isVisible());
    steps.clear();
    click(bold);
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Bold"));
    // Only the face signal fires, because the family was already selected.
    EXPECT_EQ(steps, (QStringList { "face GlyphoraFixture-Bold" }));
    EXPECT_TRUE(row.isExpanded());
    EXPECT_TRUE(bold->isSelected());
    EXPECT_FALSE(row.faceRows().at(0)->isSelected());

    // A secondary click on a face is the family's: the row asks for the family's menu there.
    QSignalSpy menus(&row, &FontRow::contextMenuRequested);
    // The event is sent straight to the face row, at local (5, 5) with its global equivalent. The
    // signal must carry the family name and that global point.
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, QPoint(5, 5), bold->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(bold, &secondary);
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus.first().at(0).toString(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(menus.first().at(1).toPoint(), bold->mapToGlobal(QPoint(5, 5)));

    // The second click on the row closes the faces and selects the representative again.
    click(row.nameLabel());
    EXPECT_FALSE(row.isExpanded());
    EXPECT_FALSE(bold->isVisible());
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Regular"));
    EXPECT_EQ(row.sizeHint().height(), FontRow::heightFor(family, false, state->browsing().previewSize()));
    // One emission for opening and one for closing.
    EXPECT_EQ(expansions.size(), 2);
}

TEST_F(RowsFixture, aOneFaceFamilyIsSelectedAndNeverOpens)
{
    const FontFamily family = familyOf({ fixtureRecord(QStringLiteral("mono.ttf")) });
    install(family.faces);
    ShownRow shown(*state, queue, family);
    FontRow& row = *shown.row;
    EXPECT_FALSE(row.countLabel()->isVisible());
    EXPECT_FALSE(row.disclosureButton()->isEnabled());
    QSignalSpy expansions(&row, &FontRow::expandedChanged);

    // The invisible chevron's place belongs to the row.
    click(row.disclosureButton());
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Fixed"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixed-Regular"));
    // A second click on an already selected one-face row neither opens it nor creates face rows.
    click(row.sampleLabel());
    EXPECT_FALSE(row.isExpanded());
    EXPECT_TRUE(row.faceRows().isEmpty());
    EXPECT_EQ(expansions.size(), 0);
}

// Hover is simulated with sent Enter and Leave events; the cursor was parked away by ShownRow.
TEST_F(RowsFixture, hoverActionsShowForTheSelectedOrHoveredRowAndActOnTheRepresentative)
{
    const FontFamily family = familyOf(
        { fixtureRecord(QStringLiteral("plain-bold.ttf")), fixtureRecord(QStringLiteral("plain-regular.ttf")) });
    install(family.faces);
    ShownRow shown(*state, queue, family);
    FontRow& row = *shown.row;
    EXPECT_FALSE(row.hoverActions()->isVisible());
    EXPECT_FALSE(row.favoriteStar()->isVisible());

    hover(&row, true);
    EXPECT_TRUE(row.hoverActions()->isVisible());
    hover(&row, false);
    EXPECT_FALSE(row.hoverActions()->isVisible());
    // Selecting the family through Browsing alone, with no pointer, is enough to show the actions.
    state->browsing().setSelectedFamily(QStringLiteral("Glyphora Fixture"));
    EXPECT_TRUE(row.hoverActions()->isVisible()) << "the selected row shows them without the pointer";

    // The favourite button's symbol and help text flip with the UserLists state after the click.
    EXPECT_EQ(row.favoriteButton()->property("symbol").toString(), QStringLiteral("star"));
    EXPECT_EQ(HoverHelp::anchorOf(row.favoriteButton())->detail(), QStringLiteral("Ajouter aux favoris."));
    click(row.favoriteButton());
    EXPECT_TRUE(state->userLists().favorites().contains(QStringLiteral("Glyphora Fixture")));
    EXPECT_EQ(row.favoriteButton()->property("symbol").toString(), QStringLiteral("star.fill"));
    EXPECT_EQ(HoverHelp::anchorOf(row.favoriteButton())->detail(), QStringLiteral("Retirer des favoris."));
    // Clearing the selection hides the hover actions, but the standalone star stays visible
    // because the family is a favourite.
    state->browsing().setSelectedFamily(std::nullopt);
    EXPECT_FALSE(row.hoverActions()->isVisible());
    EXPECT_TRUE(row.favoriteStar()->isVisible()) << "the star shows whether or not the row is hovered";
    EXPECT_EQ(row.favoriteStar()->property("symbol").toString(), QStringLiteral("star.fill"));

    hover(&row, true);
    EXPECT_EQ(row.compareButton()->property("symbol").toString(), QStringLiteral("rectangle.split.1x2"));
    click(row.compareButton());
    // The compare button acts on the representative (Regular), although Bold was listed first. A
    // second click removes it again.
    EXPECT_EQ(state->browsing().comparisonSet(), (QStringList { "GlyphoraFixture-Regular" }));
    EXPECT_EQ(row.compareButton()->property("symbol").toString(), QStringLiteral("rectangle.split.1x2.fill"));
    click(row.compareButton());
    EXPECT_TRUE(state->browsing().comparisonSet().isEmpty());
    EXPECT_FALSE(state->browsing().selectedFamily()) << "the buttons do not select the row";
}

TEST_F(RowsFixture, favouritesAreFoundWhateverTheNormalFormOfTheNames)
{
    // A family named in decomposed form ("e" + U+0301) once showed the empty star although favourite.
    const QString composed = QStringLiteral("Caf\u00E9 Sans");
    const QString decomposed = QStringLiteral("Cafe\u0301 Sans");
    struct Case {
        QString familyName;
        QString favourite;
    };
    // Three mixes of composed and decomposed forms, between the family name and the stored
    // favourite, which each must count as the same name.
    const Case cases[] = { { decomposed, decomposed }, { decomposed, composed }, { composed, decomposed } };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.familyName + QLatin1String(" / ") + c.favourite).toStdString());
        FontRecord face = fixtureRecord(QStringLiteral("plain-regular.ttf"));
        face.family = c.familyName;
        install({ face });
        // Each case ends by removing its favourite, so the list is empty here and this toggle adds
        // the entry in the case's form.
        if (!state->userLists().isFavorite(c.favourite))
            state->userLists().toggleFavorite(c.favourite);
        ShownRow shown(*state, queue, familyOf({ face }));
        EXPECT_EQ(shown.row->favoriteButton()->property("symbol").toString(), QStringLiteral("star.fill"));
        EXPECT_EQ(HoverHelp::anchorOf(shown.row->favoriteButton())->detail(), QStringLiteral("Retirer des favoris."));
        EXPECT_TRUE(shown.row->favoriteStar()->isVisible());
        // The toggle uses the family's form, which in two of the cases differs from the stored
        // one. It must still find and remove that entry, leaving the list empty for the next case.
        state->userLists().toggleFavorite(face.family);
        EXPECT_TRUE(state->userLists().favorites().isEmpty()) << "the favourite is found and removed in either form";
    }
}

// The empty preview text makes the row sample fall back to the family name and each face sample to
// its style name.
TEST_F(RowsFixture, samplesFallBackToTheNamesAndFollowThePreviewSize)
{
    FontRecord unnamedStyle = fixtureRecord(QStringLiteral("plain-bold.ttf"));
    // A face with no style name is expected to show "Regular" both as its style label and as its
    // fallback sample.
    unnamedStyle.style.clear();
    const FontFamily family = familyOf({ fixtureRecord(QStringLiteral("plain-regular.ttf")), unnamedStyle });
    install(family.faces);
    state->browsing().setPreviewText(QString());
    state->browsing().setPreviewSize(12);
    ShownRow shown(*state, queue, family);
    FontRow& row = *shown.row;
    // Opened directly rather than by a click, so the face rows exist for the size checks.
    row.setExpanded(true);
    QCoreApplication::processEvents();

    struct Case {
        double previewSize;
        double faceSize;
    };
    // The row sample takes the preview size exactly. Face samples are expected at 0.72 of it with
    // a floor: 34 gives 24.48 and 110 gives 79.2, while 12 would give 8.64 and is held at 11.
    for (const Case& c : { Case { 12, 11 }, Case { 34, 24.48 }, Case { 110, 79.2 } }) {
        SCOPED_TRACE(c.previewSize);
        state->browsing().setPreviewSize(c.previewSize);
        EXPECT_EQ(row.sampleLabel()->pixelSize(), c.previewSize);
        EXPECT_EQ(row.sampleLabel()->text(), QStringLiteral("Glyphora Fixture"));
        EXPECT_EQ(row.sampleLabel()->postScriptName(), QStringLiteral("GlyphoraFixture-Regular"));
        ASSERT_EQ(row.faceRows().size(), 2);
        for (const FaceRow* face : row.faceRows())
            EXPECT_NEAR(face->sampleLabel()->pixelSize(), c.faceSize, 1e-9);
    }
    EXPECT_EQ(row.faceRows().at(0)->sampleLabel()->text(), QStringLiteral("Regular"));
    EXPECT_EQ(row.faceRows().at(1)->styleLabel()->text(), QStringLiteral("Regular"));
    EXPECT_EQ(row.faceRows().at(1)->sampleLabel()->text(), QStringLiteral("Regular"));

    // Text made only of spaces counts as given text, not as empty, so no fallback applies.
    state->browsing().setPreviewText(QStringLiteral("   "));
    EXPECT_EQ(row.sampleLabel()->text(), QStringLiteral("   ")) << "spaces are shown as they are";
    EXPECT_EQ(row.faceRows().at(1)->sampleLabel()->text(), QStringLiteral("   "));

    // The sample arrives from the queue, in the representative face.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row.sampleLabel()->hasSample(); }, kEventuallyMs));
    // usedFallback false means the sample was drawn in the fixture face itself.
    EXPECT_FALSE(row.sampleLabel()->sample()->metrics.usedFallback);
}

TEST_F(RowsFixture, aReboundRowShowsOnlyItsNewFamily)
{
    const FontFamily three = familyOf({ fixtureRecord(QStringLiteral("plain-regular.ttf")),
        fixtureRecord(QStringLiteral("plain-bold.ttf")), fixtureRecord(QStringLiteral("plain-italic.ttf")) });
    const FontFamily restricted = familyOf({ fixtureRecord(QStringLiteral("fstype-restricted.ttf")) });
    install(three.faces + restricted.faces);
    ShownRow shown(*state, queue, three);
    FontRow& row = *shown.row;
    // activate() opens the three-face family, so the rebind below starts from an expanded row.
    row.activate();
    ASSERT_EQ(row.faceRows().size(), 3);

    // The rebind must drop the expansion, the selection, the old badges and the face count. The
    // sample keys must hold only the new family's name.
    shown.items.rebind(row, restricted);
    EXPECT_EQ(row.nameLabel()->text(), QStringLiteral("Glyphora Restricted"));
    EXPECT_FALSE(row.isExpanded());
    EXPECT_FALSE(row.isSelected());
    EXPECT_EQ(badgeTexts(row), (QStringList { "Licence" }));
    EXPECT_FALSE(row.countLabel()->isVisible());
    EXPECT_EQ(row.sampleKeys(), (QStringList { "Glyphora Restricted" }));
    EXPECT_EQ(row.sampleLabel()->postScriptName(), QStringLiteral("GlyphoraRestricted-Regular"));
}
