/*
 * Checks WaterfallView through its static helpers and as a live widget driven by a FaceRenderer.
 * The pure checks cover the default size ladder, how normalizedSizes drops invalid and repeated
 * sizes, how sizeLabel prints whole numbers, and which text sampleText picks. The widget checks
 * first show the placeholder, then call setFace to build one line widget per size and wait until
 * every line reports its ready property. The tests then rebuild the renderer request for the
 * largest line and read that sample back from the renderer's cache. Changing the preview text
 * afterwards must reset the lines to not ready until the new samples arrive.
 */
#include "ui/panes/WaterfallView.h"
#include "ui/widgets/Styles.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Maps each size through sizeLabel in order, so the result has one label per input size, repeats
// included.
QStringList labels(const QList<double>& sizes)
{
    QStringList result;
    for (double size : sizes)
        result.append(WaterfallView::sizeLabel(size));
    return result;
}

// True only when every line widget has its ready property set; with no line widgets the loop never
// runs and the result is true, so callers use it after setFace has built the lines.
bool allReady(const WaterfallView& view)
{
    for (QWidget* line : view.lineWidgets()) {
        if (!line->property("ready").toBool())
            return false;
    }
    return true;
}

} // namespace

TEST(WaterfallView, defaultLadderAndItsLabels)
{
    const QList<double> sizes = WaterfallView::defaultSizes();
    EXPECT_EQ(sizes, (QList<double> { 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 30, 36, 48, 60, 72, 96 }));
    // Whole sizes print with no decimal part, so the sixteen joined labels read exactly like the
    // list of sizes.
    EXPECT_EQ(labels(sizes).join(QLatin1Char(' ')), QStringLiteral("8 9 10 11 12 14 16 18 21 24 30 36 48 60 72 96"));
}

TEST(WaterfallView, sizesAndTextsFollowTheirRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Going by the expected result: the first 12 is kept; NaN, infinity, -3 and 0 are dropped; the
    // later 12 and 9.5 are dropped as repeats. What remains keeps first-seen order, 12, 9.5, 10,
    // with no sorting.
    EXPECT_EQ(
        WaterfallView::normalizedSizes({ 12, nan, 12, 9.5, inf, -3, 0, 9.5, 10 }), (QList<double> { 12, 9.5, 10 }));
    // Labels truncate rather than round: 9.5 gives 9 and 10.99 gives 10, and a size past the
    // ladder such as 120 still prints.
    EXPECT_EQ(labels({ 9.5, 10.99, 120 }),
        (QStringList { QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("120") }));

    struct Case {
        QString preview;
        QString expected;
    };
    // An empty preview falls back to the family name, while a preview of only spaces, or one with
    // surrounding whitespace, comes back unchanged rather than trimmed or replaced.
    const Case cases[] = {
        { QString(), QStringLiteral("Glyphora Fixture") },
        { QStringLiteral("   "), QStringLiteral("   ") }, // spaces are shown as they are
        { QStringLiteral(" Abc\n"), QStringLiteral(" Abc\n") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaterfallView::sampleText(c.preview, QStringLiteral("Glyphora Fixture")), c.expected);
}

TEST(WaterfallView, placeholderUntilAFaceIsChosen)
{
    FaceRenderer renderer;
    WaterfallView view(renderer);
    view.resize(700, 500);
    view.show();
    // Lets the show and layout events run, so the placeholder's visibility reflects the shown
    // window.
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.placeholder()->isVisible());
    EXPECT_EQ(view.placeholder()->findChild<QLabel*>(QStringLiteral("title"))->text(),
        QStringLiteral("Choisissez une police"));
    EXPECT_EQ(view.placeholder()->findChild<QLabel*>(QStringLiteral("description"))->text(),
        QStringLiteral("La cascade affiche une police à toutes les tailles."));
    EXPECT_EQ(view.placeholder()->findChild<QLabel*>(QStringLiteral("symbol"))->property("symbol").toString(),
        QStringLiteral("arrow.up.and.down.text.horizontal"));

    view.setFace({ Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 },
        QStringLiteral("GlyphoraFixture-Regular"), QStringLiteral("Glyphora Fixture"));
    EXPECT_FALSE(view.placeholder()->isVisible());
    // One line per size of the default ladder, sixteen in all.
    EXPECT_EQ(view.lineWidgets().size(), 16);
    view.clearFace();
    EXPECT_TRUE(view.placeholder()->isVisible());
}

TEST(WaterfallView, everyLineGetsItsSampleAndLongTextIsCutAtTheEnd)
{
    FaceRenderer renderer;
    WaterfallView view(renderer);
    view.resize(600, 800);
    view.show();
    view.setPreviewText(QStringLiteral("Portez ce vieux whisky au juge blond qui fume"));
    view.setFace({ Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 },
        QStringLiteral("GlyphoraFixture-Regular"), QStringLiteral("Glyphora Fixture"));
    // Samples arrive asynchronously; qWaitFor polls the ready flags until all lines have them or
    // kEventuallyMs runs out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allReady(view); }, kEventuallyMs));

    const QList<QWidget*> lines = view.lineWidgets();
    // Lines stack with no gap, each starting where the one above ends; the minus one lets two
    // neighbouring lines have equal heights.
    for (int i = 1; i < lines.size(); ++i) {
        EXPECT_GT(lines[i]->height(), lines[i - 1]->height() - 1) << "taller sizes get taller lines";
        EXPECT_EQ(lines[i]->y(), lines[i - 1]->y() + lines[i - 1]->height());
    }
    // The first line starts 10 pixels below the top of the view.
    EXPECT_EQ(lines.first()->y(), 10);
    EXPECT_EQ(lines.last()->property("label").toString(), QStringLiteral("96"));

    // At 96 px the text is far wider than the view: one line, elided to fit beside the label column.
    FaceRenderer::Request biggest;
    biggest.face = { Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 };
    biggest.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    biggest.text = QStringLiteral("Portez ce vieux whisky au juge blond qui fume");
    biggest.pixelSize = 96;
    // Rebuilds the text width the view gives the last line: its width minus 20, 26, 14 and 20
    // pixels beside the label column, so cached() is asked for the same request the view made.
    biggest.maxWidth = lines.last()->width() - 20 - 26 - 14 - 20;
    biggest.color = Styles::primaryLabel(view.palette());
    biggest.devicePixelRatio = view.devicePixelRatioF();
    const std::optional<FaceRenderer::Sample> sample = renderer.cached(biggest);
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->metrics.lineCount, 1);
    EXPECT_TRUE(sample->metrics.truncated);
    EXPECT_LE(sample->metrics.advance, biggest.maxWidth);

    // Another text replaces every sample.
    view.setPreviewText(QString());
    // Checked at once, before any event runs, so setPreviewText itself must have cleared the ready
    // flags.
    EXPECT_FALSE(allReady(view)) << "placeholders while the family name renders";
    ASSERT_TRUE(QTest::qWaitFor([&] { return allReady(view); }, kEventuallyMs));
    // The empty preview now renders the family name, as sampleText gives, at the same size, width
    // and colour.
    biggest.text = QStringLiteral("Glyphora Fixture");
    EXPECT_TRUE(renderer.cached(biggest).has_value());
}
