/*
 * Tests FontCard, the grid card that shows a family's sample, name, face count, markers and hover
 * buttons, over a real AppState, FaceRenderer and SampleRenderQueue. The fixture points the
 * renderer at sandbox fixture files by PostScript name, and then builds and shows one card through
 * BoundItems. Each test binds a family with items->bind. Rendered samples arrive asynchronously
 * through the queue, so tests either wait with QTest::qWaitFor or call renderer.render directly.
 * The tests cover the static size and text helpers, the request the card sends, shrinking to fit,
 * footer and hover states, the buttons, rebinding, label colours, and chrome painted over the
 * grid's background.
 */
#include "ui/browser/FontCard.h"
#include "app/Browsing.h"
#include "app/UserLists.h"

#include "render/FaceRenderer.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/SampleLabel.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"

#include "../../app/LibraryTestSupport.h"
#include "BoundItems.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using library_test::Face;

namespace {

// Members are destroyed in reverse order of declaration. So the card goes before the BoundItems
// and the queue it was made from, and the queue goes before the renderer it holds.
class FontCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state must exist before BoundItems, which is built over it.
        state = fixture.make();
        // Fixture faces by PostScript name, as the font enumeration would find them.
        renderer.setResolver([](const QString& name) -> std::optional<FaceLocation> {
            // The table is static, so it is built on the first resolve and shared by later calls.
            // Names not listed resolve to nothing.
            static const QHash<QString, QString> files {
                { QStringLiteral("GlyphoraFixture-Regular"), QStringLiteral("plain-regular.ttf") },
                { QStringLiteral("GlyphoraFixture-Bold"), QStringLiteral("plain-bold.ttf") },
                { QStringLiteral("GlyphoraFixture-Italic"), QStringLiteral("plain-italic.ttf") },
            };
            if (!files.contains(name))
                return std::nullopt;
            return FaceLocation { Sandbox::fixture(files.value(name)), 0 };
        });
        items = std::make_unique<BoundItems>(*state);
        card = items->card(queue);
        // The width of 260 is what later tests use to check maxWidth as 260 minus twice the
        // horizontal padding. The height is the one a card gets at the current preview size.
        card->resize(260, FontCard::heightFor(state->browsing().previewSize()));
        card->show();
    }

    // Delivers the enter or leave event synchronously to the card, so hover state changes without
    // moving a real mouse. The point (5, 5) lies inside the card.
    void hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(card.get(), &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(card.get(), &leave);
        }
    }

    // Reads each marker's "marker" property in the given order, so the expectations check both
    // which markers are shown and their order.
    static QStringList kinds(const QList<QWidget*>& markers)
    {
        QStringList result;
        for (QWidget* marker : markers)
            result.append(marker->property("marker").toString());
        return result;
    }

    library_test::StateFixture fixture;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
    SampleRenderQueue queue { renderer };
    std::unique_ptr<BoundItems> items;
    std::unique_ptr<FontCard> card;
};

// Trimming removes spaces and tabs only. Line breaks stay, and text left empty falls back to the
// family name.
TEST_F(FontCardTest, sampleTextAndSizesFollowThePreview)
{
    const struct {
        const char* preview;
        const char* expected;
    } texts[] = {
        { "", "Famille" },
        { " \t \t", "Famille" },
        { "\tAbc  ", "Abc" },
        { " Un\nDeux\n", "Un\nDeux\n" }, // line breaks stay
        { "\n", "\n" },
    };
    for (const auto& t : texts)
        EXPECT_EQ(FontCard::sampleText(QString::fromUtf8(t.preview), QStringLiteral("Famille")),
            QString::fromUtf8(t.expected));

    // The expected values fit font = max(13, 0.8 × preview) and frame = max(84, 1.9 × font). For
    // example, 60 gives 48 and then 91.2, while 34 gives 27.2, whose 51.68 frame is raised to 84.
    const struct {
        double previewSize;
        double fontSize;
        double frame;
    } sizes[] = { { 12, 13, 84 }, { 34, 27.2, 84 }, { 60, 48, 91.2 }, { 110, 88, 167.2 } };
    for (const auto& s : sizes) {
        EXPECT_DOUBLE_EQ(FontCard::sampleFontSize(s.previewSize), s.fontSize);
        EXPECT_DOUBLE_EQ(FontCard::sampleFrameHeight(s.previewSize), s.frame);
    }
}

TEST_F(FontCardTest, sampleIsSetInTheRepresentativeFace)
{
    // The bold face comes first in the family, the regular one is the representative.
    const FontFamily family { QStringLiteral("Glyphora Fixture"),
        library_test::records(
            { Face { .family = QStringLiteral("Glyphora Fixture"), .style = QStringLiteral("Bold"), .cssWeight = 700 },
                Face {
                    .family = QStringLiteral("Glyphora Fixture"), .style = QStringLiteral("Italic"), .italic = true },
                Face { .family = QStringLiteral("Glyphora Fixture") } }) };
    // The surrounding spaces must be trimmed away in the request.
    state->browsing().setPreviewText(QStringLiteral("  Hamburg  "));
    items->bind(*card, family);
    ASSERT_TRUE(card->requestedSample().has_value());
    const FaceRenderer::Request request = *card->requestedSample();
    EXPECT_EQ(request.postScriptName, QStringLiteral("GlyphoraFixture-Regular"));
    EXPECT_EQ(request.text, QStringLiteral("Hamburg"));
    // 27.2 is sampleFontSize(34) from the table above, the size the card was set up at.
    EXPECT_DOUBLE_EQ(request.pixelSize, 27.2);
    EXPECT_EQ(request.maxWidth, 260 - 2 * FontCard::kSamplePaddingH);

    // A placeholder until the worker's sample arrives, then the sample of that face.
    EXPECT_FALSE(card->sampleLabel()->hasSample());
    // The sample comes back from the queue's worker, so the test waits for it instead of checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->sampleLabel()->hasSample(); }, kEventuallyMs));
    const FaceRenderer::Sample shown = *card->sampleLabel()->sample();
    EXPECT_FALSE(shown.metrics.usedFallback);
    // Rendering the same request by file location instead of by name checks the pixels without
    // relying on the resolver.
    FaceRenderer::Request regular = request;
    regular.postScriptName.clear();
    regular.face = { Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 };
    // The italic fixture's outlines are slanted, so its sample differs from the upright one.
    FaceRenderer::Request italic = regular;
    italic.face = { Sandbox::fixture(QStringLiteral("plain-italic.ttf")), 0 };
    EXPECT_EQ(shown.image, renderer.render(regular).image);
    EXPECT_NE(shown.image, renderer.render(italic).image);

    // Clicking the sample selects the family, then its representative face.
    QStringList order;
    // The card is the context object, so these connections end when the card is destroyed.
    QObject::connect(&state->browsing(), &Browsing::selectedFamilyChanged, card.get(), [&] { order.append("family"); });
    QObject::connect(&state->browsing(), &Browsing::selectedFaceChanged, card.get(), [&] { order.append("face"); });
    // A click on the name label must not select anything.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, card->nameLabel()->mapTo(card.get(), QPoint(2, 2)));
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());
    // A point inside the sample area, away from the name label.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_EQ(order, (QStringList { "family", "face" }));
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Regular"));
    EXPECT_TRUE(card->isSelected());
}

// Cards cut a sample after two lines and broke a one-word sample mid-word ("Hamburgefonsti / v"): at most
// three lines, measured in the face, the text shrinking down to 0.4 of its size with its words whole
// before anything is cut, and the block never taller than the sample's frame.
TEST_F(FontCardTest, theSampleShrinksToFitThreeLinesWithItsWordsWholeBeforeItIsCut)
{
    const FontFamily family { QStringLiteral("Glyphora Fixture"),
        library_test::records({ Face { .family = QStringLiteral("Glyphora Fixture") } }) };
    struct Case {
        const char* preview;
        double previewSize;
        int lines;
        bool shrunk;
        bool truncated;
    };
    const Case cases[] = {
        { "Glyphora", 34, 1, false, false }, { "Hamburgefonstivxyzw", 34, 1, true, false }, // one word: smaller, whole
        { "Un\nDeux\nTrois", 60, 3, true, false }, // three lines too tall: smaller rather than cut
        { "Un\nDeux\nTrois", 12, 3, false, false },
        { "Un\nDeux\nTrois\nQuatre", 34, 3, true, true }, // a fourth line: cut at the smallest size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preview);
        state->browsing().setPreviewSize(c.previewSize);
        state->browsing().setPreviewText(QString::fromUtf8(c.preview));
        // The frame height depends on the preview size, so each case sizes the card as a grid
        // would for that size.
        card->resize(260, FontCard::heightFor(c.previewSize));
        items->bind(*card, family);
        ASSERT_TRUE(card->sampleRequest().has_value());
        const FaceRenderer::Request request = *card->sampleRequest();
        EXPECT_EQ(request.maxLines, FontCard::kMaximumLines);
        EXPECT_DOUBLE_EQ(request.minScale, FontCard::kMinimumScale);
        // Rendered synchronously here, since only the layout metrics are checked, not what the
        // label shows.
        const FaceRenderer::Sample sample = renderer.render(request);
        ASSERT_FALSE(sample.metrics.usedFallback);
        EXPECT_EQ(sample.metrics.lineCount, c.lines);
        EXPECT_EQ(sample.metrics.truncated, c.truncated);
        // The half-pixel slack allows for rounding in the measured height and advance.
        EXPECT_LE(sample.metrics.height(), FontCard::sampleFrameHeight(c.previewSize) + 0.5);
        EXPECT_LE(sample.metrics.advance, request.maxWidth + 0.5);
        // With minScale at 1, the measurement is taken at full size. The sample counts as shrunk
        // only when its ascent is more than half a pixel below that.
        FaceRenderer::Request fullSize = request;
        fullSize.minScale = 1;
        const double fullAscent = renderer.measure(fullSize).ascent;
        EXPECT_EQ(sample.metrics.ascent < fullAscent - 0.5, c.shrunk) << sample.metrics.ascent << " " << fullAscent;
    }
}

// Between 12 and about 55 points the card keeps its height and the grid its columns, so nothing rebinds
// the card: it followed the size only when its height changed, and kept a sample of the old size.
TEST_F(FontCardTest, theSampleFollowsThePreviewSizeWhileTheCardKeepsItsHeight)
{
    const FontFamily family { QStringLiteral("Glyphora Fixture"),
        library_test::records({ Face { .family = QStringLiteral("Glyphora Fixture") } }) };
    state->browsing().setPreviewText(QStringLiteral("Hamburg"));
    state->browsing().setPreviewSize(12);
    card->resize(260, FontCard::heightFor(12));
    items->bind(*card, family);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->sampleLabel()->hasSample(); }, kEventuallyMs));
    const FaceRenderer::Sample small = *card->sampleLabel()->sample();

    for (const double size : { 24.0, 40.0 }) {
        SCOPED_TRACE(size);
        // The assertion guarantees the card's height does not change, so only the size change
        // itself can refresh the sample, not a rebind.
        ASSERT_EQ(FontCard::heightFor(size), card->height()) << "the card's height stays";
        // Kept so that the wait below ends on a new image, not on the sample already shown.
        const FaceRenderer::Sample before = *card->sampleLabel()->sample();
        state->browsing().setPreviewSize(size);
        ASSERT_TRUE(card->requestedSample().has_value());
        EXPECT_DOUBLE_EQ(card->requestedSample()->pixelSize, FontCard::sampleFontSize(size));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return card->sampleLabel()->hasSample() && card->sampleLabel()->sample()->image != before.image; },
            kEventuallyMs));
        const FaceRenderer::Sample shown = *card->sampleLabel()->sample();
        // The more-than-one-pixel margin shows that the new sample really uses the larger size.
        EXPECT_GT(shown.metrics.ascent, before.metrics.ascent + 1) << "drawn larger";
        EXPECT_EQ(shown.image, renderer.render(*card->requestedSample()).image);
    }
    EXPECT_GT(card->sampleLabel()->sample()->image.height(), small.image.height());
}

TEST_F(FontCardTest, footerShowsCountButtonsOrMarkers)
{
    struct Case {
        const char* name;
        QList<Face> faces;
        bool favorite;
        bool countShown;
        QStringList markers;
    };
    const QString family = QStringLiteral("Famille");
    const Case cases[] = {
        { "one plain face", { Face { .family = family } }, false, false, {} },
        { "two faces, a favourite",
            { Face { .family = family }, Face { .family = family, .style = "Bold", .cssWeight = 700 } }, true, true,
            { "favorite" } },
        { "monospace only in a face that is not the representative",
            { Face { .family = family },
                Face { .family = family, .style = "Bold", .cssWeight = 700, .monospace = true } },
            false, true, {} },
        { "variable and colour in a face that is not the representative",
            { Face { .family = family },
                Face { .family = family, .style = "Bold", .cssWeight = 700, .variable = true, .color = true } },
            false, true, { "variable", "color" } },
        { "everything", { Face { .family = family, .variable = true, .color = true, .monospace = true, .fsType = 2 } },
            true, false, { "favorite", "variable", "color", "monospace", "license" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Card and items are dropped before the state they refer to. A fresh state per case keeps
        // a favourite from one case out of the next.
        card.reset();
        items.reset();
        state = fixture.make();
        items = std::make_unique<BoundItems>(*state);
        card = items->card(queue);
        // A fixed height is enough here, since only the footer is checked.
        card->resize(260, 140);
        card->show();
        // The favourite is set before binding, so the card must read it at bind time.
        if (c.favorite)
            state->userLists().toggleFavorite(family);
        items->bind(*card, FontFamily { family, library_test::records(c.faces) });
        // The count is expected only for families with more than one face. Monospace counts only
        // on the representative face, while variable and colour show from any face.
        EXPECT_EQ(!card->countLabel()->isHidden(), c.countShown);
        if (c.countShown) {
            EXPECT_EQ(card->countLabel()->text(), QString::number(c.faces.size()));
        }
        EXPECT_EQ(kinds(card->visibleMarkers()), c.markers);
        EXPECT_TRUE(card->favoriteButton()->isHidden());
        EXPECT_TRUE(card->compareButton()->isHidden());

        // Hovering swaps the markers for the favourite and compare buttons. Leaving restores the
        // same markers in the same order.
        hover(true);
        EXPECT_TRUE(card->isHovering());
        EXPECT_TRUE(card->visibleMarkers().isEmpty());
        EXPECT_FALSE(card->favoriteButton()->isHidden());
        EXPECT_FALSE(card->compareButton()->isHidden());
        EXPECT_EQ(card->favoriteButton()->property("symbol").toString(), c.favorite ? "star.fill" : "star");
        HoverAnchor* favoriteHelp = HoverHelp::anchorOf(card->favoriteButton());
        ASSERT_NE(favoriteHelp, nullptr);
        EXPECT_EQ(favoriteHelp->title(), QStringLiteral("Favori"));
        EXPECT_EQ(favoriteHelp->detail(), c.favorite ? "Retirer des favoris." : "Ajouter aux favoris.");
        hover(false);
        EXPECT_EQ(kinds(card->visibleMarkers()), c.markers);
    }
}

TEST_F(FontCardTest, buttonsToggleFavouriteAndComparisonUpToFour)
{
    const FontFamily family { QStringLiteral("Famille"), library_test::records({ Face { .family = "Famille" } }) };
    items->bind(*card, family);
    hover(true);
    HoverAnchor* compareHelp = HoverHelp::anchorOf(card->compareButton());
    ASSERT_NE(compareHelp, nullptr);
    EXPECT_EQ(compareHelp->title(), QStringLiteral("Comparer"));
    EXPECT_EQ(
        compareHelp->detail(), QStringLiteral("Ajouter à la comparaison ou l'en retirer (jusqu'à quatre polices)."));

    QTest::mouseClick(card->favoriteButton(), Qt::LeftButton);
    EXPECT_TRUE(state->userLists().favorites().contains(QStringLiteral("Famille")));
    EXPECT_EQ(card->favoriteButton()->property("symbol").toString(), QStringLiteral("star.fill"));
    QTest::mouseClick(card->favoriteButton(), Qt::LeftButton);
    EXPECT_FALSE(state->userLists().favorites().contains(QStringLiteral("Famille")));

    QTest::mouseClick(card->compareButton(), Qt::LeftButton);
    // The compare button adds the representative face's PostScript name, not the family name.
    EXPECT_EQ(state->browsing().comparisonSet(), QStringList { QStringLiteral("Famille-Regular") });
    EXPECT_EQ(card->compareButton()->property("symbol").toString(), QStringLiteral("rectangle.split.1x2.fill"));
    QTest::mouseClick(card->compareButton(), Qt::LeftButton);
    EXPECT_TRUE(state->browsing().comparisonSet().isEmpty());
    EXPECT_EQ(card->compareButton()->property("symbol").toString(), QStringLiteral("rectangle.split.1x2"));

    // A full comparison refuses a fifth face; the symbol stays outlined.
    const QStringList full { "A-Regular", "B-Regular", "C-Regular", "D-Regular" };
    // Four entries fill the comparison, so the next click is refused and the set is left
    // unchanged.
    state->browsing().setComparisonSet(full);
    QTest::mouseClick(card->compareButton(), Qt::LeftButton);
    EXPECT_EQ(state->browsing().comparisonSet(), full);
    EXPECT_EQ(card->compareButton()->property("symbol").toString(), QStringLiteral("rectangle.split.1x2"));
    // Nothing but the buttons took a click: no selection.
    EXPECT_FALSE(state->browsing().selectedFamily().has_value());
}

TEST_F(FontCardTest, reboundCardForgetsHoverAndThePreviousFamilysSample)
{
    state->browsing().setPreviewText(QStringLiteral("Abc"));
    items->bind(*card,
        FontFamily { QStringLiteral("Glyphora Fixture"),
            library_test::records({ Face { .family = QStringLiteral("Glyphora Fixture") } }) });
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->sampleLabel()->hasSample(); }, kEventuallyMs));
    hover(true);
    // The feed is unbound before the family is cleared, the same order a view uses when it
    // recycles a card.
    items->feed.unbind(*card);
    card->clearFamily();
    EXPECT_FALSE(card->isHovering());
    EXPECT_FALSE(card->sampleLabel()->hasSample());
    items->bind(*card, FontFamily { QStringLiteral("Autre"), library_test::records({ Face { .family = "Autre" } }) });
    // The new request names the new family's face, so nothing of the earlier family is kept.
    EXPECT_EQ(card->requestedSample()->postScriptName, QStringLiteral("Autre-Regular"));
    EXPECT_TRUE(card->visibleMarkers().isEmpty());
    EXPECT_TRUE(card->favoriteButton()->isHidden());
}

TEST_F(FontCardTest, footerTextKeepsItsLabelColoursOnAScrollAreasBackground)
{
    // A grid's viewport has the base background, whose foreground role is Text, not WindowText.
    QAbstractScrollArea area;
    // Parenting to a scroll area's viewport puts the card on a background whose foreground role is
    // Text. Both labels must still use the secondary label colour.
    const std::unique_ptr<FontCard> inGrid = items->card(queue, area.viewport());
    items->bind(*inGrid,
        FontFamily { QStringLiteral("Famille"),
            library_test::records({ Face { .family = "Famille" }, Face { .family = "Famille", .style = "Bold" } }) });
    for (const auto& [label, colour] : { std::pair { inGrid->nameLabel(), Styles::secondaryLabel(inGrid->palette()) },
             std::pair { inGrid->countLabel(), Styles::secondaryLabel(inGrid->palette()) } }) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->palette().color(label->foregroundRole()), colour);
    }
}

// On the grid's plain background the card's chrome is drawn over that colour ahead of time; it must
// look as the chrome blended over the same colour at each paint does, in each look of the card.
TEST_F(FontCardTest, chromeOverTheGridsBackgroundLooksAsBlendedOverIt)
{
    QAbstractScrollArea area;
    area.resize(300, 300);
    QWidget* grid = area.viewport();
    const QColor base = grid->palette().color(grid->backgroundRole());
    // Paints the base colour on every paint with autoFillBackground off. A card over it therefore
    // blends its chrome at paint time, unlike the card in the grid.
    struct PaintedBackdrop final : QWidget {
        QColor colour;
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    } painted;
    painted.colour = base;
    painted.resize(300, 300);
    // These assertions guarantee the two backgrounds take different paths, or the comparison would
    // prove nothing.
    ASSERT_TRUE(grid->autoFillBackground());
    ASSERT_FALSE(painted.autoFillBackground());

    const FontFamily family { QStringLiteral("Autre"), library_test::records({ Face { .family = "Autre" } }) };
    // Each card takes its samples from a queue of its own, as cards of two views do: in one queue the
    // second card's request for the same family would take the first one's place.
    SampleRenderQueue blendedQueue { renderer };
    const std::unique_ptr<FontCard> inGrid = items->card(queue, grid);
    const std::unique_ptr<FontCard> blended = items->card(blendedQueue, &painted);
    for (FontCard* each : { inGrid.get(), blended.get() }) {
        // The 4-pixel offset leaves a margin of background around each card inside the grabbed
        // cell.
        each->setGeometry(4, 4, 260, FontCard::heightFor(state->browsing().previewSize()));
        items->bind(*each, family);
    }
    area.show();
    painted.show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return inGrid->sampleLabel()->hasSample() && blended->sampleLabel()->hasSample(); }, kEventuallyMs));
    // Allows one unit per colour channel for blending round-off. Alpha is ignored, since both
    // images are converted to RGB32.
    const auto differs = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return true;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                    || std::abs(qBlue(p) - qBlue(q)) > 1)
                    return true;
            }
        }
        return false;
    };
    for (const bool selected : { false, true }) {
        SCOPED_TRACE(selected ? "selected" : "at rest");
        state->browsing().setSelectedFamily(selected ? std::optional<QString>(QStringLiteral("Autre")) : std::nullopt);
        // 268 is the card's 260 plus the 4-pixel margin on each side, and the height likewise adds
        // 8.
        const QRect cell(0, 0, 268, FontCard::heightFor(state->browsing().previewSize()) + 8);
        const QImage shown = grid->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage reference = painted.grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(differs(shown, reference));
        // The chrome is there at all: the border differs from the background.
        EXPECT_NE(shown.pixel(4, 60), QColor(base).rgb());
    }
}

} // namespace
