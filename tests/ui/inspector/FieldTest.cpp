/*
 * Tests the inspector's row widgets, Field, Section2 and Badge, by building them directly and
 * driving them with simulated clicks, drags and keys. Results are read through accessors, the
 * system clipboard or an image rendered off screen. A Field built with a FakeScheduler runs its
 * copy feedback on simulated time, so the checkmark's lifetime can be traced to the millisecond.
 * Section2 gathers added widgets under an uppercased title and passes palette changes on to them.
 * Badge is checked pixel by pixel for its translucent rounded fill.
 */
#include "ui/inspector/Field.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/SelectableText.h"
#include "ui/widgets/Styles.h"

#include "FakeScheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

TEST(Field, copyPutsThePlainValueOnTheClipboardAndShowsACheckmarkFor1200ms)
{
    // The Field is given this scheduler, so its checkmark timeout only moves when the test calls
    // advance() or runAll().
    FakeScheduler scheduler;
    // The value holds markup so the test can show it is displayed and copied as literal text. With
    // both flags true the row has a copy button; the next test passes false twice and gets none.
    Field field(scheduler, { "FieldTest", "PostScript" }, QStringLiteral("Inter-<b>Bold</b>"), true, true);
    ASSERT_NE(field.copyButton(), nullptr);
    EXPECT_EQ(field.copyButton()->property("symbol").toString(), QStringLiteral("doc.on.doc"));

    // Seeding the clipboard with HTML and a custom format lets the test prove the copy replaces
    // every format, not just the text. The clipboard takes ownership of this object.
    auto* previous = new QMimeData;
    previous->setHtml(QStringLiteral("<p>ancien</p>"));
    previous->setData(QStringLiteral("application/x-other"), "x");
    QGuiApplication::clipboard()->setMimeData(previous);

    field.copyButton()->click();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("Inter-<b>Bold</b>"));
    EXPECT_FALSE(copied->hasHtml());
    EXPECT_FALSE(copied->hasFormat(QStringLiteral("application/x-other")));
    EXPECT_TRUE(field.isCopied());
    EXPECT_EQ(field.copyButton()->property("symbol").toString(), QStringLiteral("checkmark"));

    // Trace: first copy at 0 ms, second at 500 ms, then 699 ms more gives 1199 ms, so the
    // checkmark is still on. One more millisecond reaches 1200 ms from the first copy and clears
    // it, so the second copy did not restart the timer.
    scheduler.advance(500ms);
    field.copy(); // a second copy does not extend the first checkmark
    scheduler.advance(699ms);
    EXPECT_TRUE(field.isCopied());
    scheduler.advance(1ms);
    EXPECT_FALSE(field.isCopied());
    EXPECT_EQ(field.copyButton()->property("symbol").toString(), QStringLiteral("doc.on.doc"));
    // Draining every task still queued must not turn the checkmark back on.
    scheduler.runAll();
    EXPECT_FALSE(field.isCopied());
}

TEST(Field, rowWithoutCopyHasLabelAndValueOnly)
{
    FakeScheduler scheduler;
    Field field(scheduler, { "FieldTest", "Famille" }, QStringLiteral("<i>Inter</i>"), false, false);
    EXPECT_EQ(field.copyButton(), nullptr);
    // Two items: the label and the value, with no button.
    EXPECT_EQ(field.layout()->count(), 2);
    EXPECT_EQ(field.labelWidget()->text(), QStringLiteral("Famille"));
    EXPECT_EQ(field.labelWidget()->width(), Field::kLabelWidth);
    EXPECT_EQ(field.valueWidget()->text(), QStringLiteral("<i>Inter</i>"));

    // The label keeps its fixed width, and the value starts after it plus the spacing and takes
    // the rest. At 400 wide its width is 400 - kLabelWidth - kSpacing.
    field.resize(400, 40);
    field.show();
    EXPECT_EQ(field.valueWidget()->x(), Field::kLabelWidth + Field::kSpacing);
    EXPECT_EQ(field.valueWidget()->width(), 400 - Field::kLabelWidth - Field::kSpacing);
}

// A long unbroken value wraps over several lines; selected by a drag and copied, it comes out whole,
// without the breaks of its wrapping.
TEST(Field, aWrappedValueIsSelectedAndCopiedAsItIs)
{
    const QString version
        = QStringLiteral("Version 2.042;GOOG;noto-emoji:20231129:7f49a00d523ae5f94e52fd9f9a39bac9cf65f958");
    // This constructor takes no scheduler, since the test only needs layout and selection.
    Field field({ "FieldTest", "Version" }, version, false, false);
    field.resize(260, 200);
    field.show();
    QApplication::processEvents();
    SelectableText* value = field.valueWidget();
    // At 260 wide the value must span at least two lines and stay inside the field, so it wraps
    // instead of overflowing.
    ASSERT_GE(value->height(), 2 * QFontMetrics(value->font()).height());
    EXPECT_LE(value->geometry().right(), field.width());

    // A drag from the top-left corner to the bottom-right covers the whole wrapped text.
    QTest::mousePress(value, Qt::LeftButton, {}, QPoint(0, 2));
    QTest::mouseMove(value, QPoint(value->width() - 1, value->height() - 2));
    QTest::mouseRelease(value, Qt::LeftButton, {}, QPoint(value->width() - 1, value->height() - 2));
    EXPECT_EQ(value->selectedText(), version);
    value->setFocus();
    // Clearing first proves that Ctrl+C itself wrote the clipboard.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), version);

    // A double-click selects the whole value, not one word, even though the value holds spaces.
    QTest::mouseDClick(value, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(value->selectedText(), version);
}

TEST(Field, copyButtonCarriesItsHoverHelp)
{
    FakeScheduler scheduler;
    Field field(scheduler, { "FieldTest", "Chemin" }, QStringLiteral("/tmp/x.ttf"), true, true);
    // A null anchor would mean no hover help is attached to the button.
    HoverAnchor* anchor = HoverHelp::anchorOf(field.copyButton());
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->title(), QStringLiteral("Copier"));
    EXPECT_EQ(anchor->detail(), QStringLiteral("Copie cette valeur dans le presse-papiers."));
}

TEST(Section2, titleIsShownInUpperCase)
{
    // Keys with accented and lowercase first letters check that uppercasing handles more than
    // ASCII.
    const struct {
        const char* key;
        const char* shown;
    } cases[] = { { "Identité", "IDENTITÉ" }, { "métriques", "MÉTRIQUES" }, { "Fichier", "FICHIER" } };
    for (const auto& row : cases) {
        Section2 section({ "Section2Test", row.key });
        EXPECT_EQ(section.title(), QString::fromUtf8(row.shown));
    }
    Section2 section({ "Section2Test", "Identité" });
    section.addWidget(new QLabel(QStringLiteral("un")));
    section.addWidget(new QLabel(QStringLiteral("deux")));
    // Three items: the title plus the two added labels.
    EXPECT_EQ(section.layout()->count(), 3);
    EXPECT_EQ(section.layout()->spacing(), Section2::kSpacing);
}

TEST(Section2, captionAndFieldColoursFollowAPaletteChange)
{
    Section2 section({ "Section2Test", "Fichier" });
    auto* field = new Field({ "FieldTest", "Chemin" }, QStringLiteral("/tmp/a.otf"), true, true);
    section.addWidget(field);
    // Changing the section's palette must reach both its title and the label of the Field inside
    // it, each recoloured from the new palette.
    QPalette dark = section.palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    section.setPalette(dark);
    EXPECT_EQ(section.titleLabel()->palette().color(QPalette::WindowText), Styles::secondaryLabel(dark));
    EXPECT_EQ(field->labelWidget()->palette().color(QPalette::WindowText), Styles::secondaryLabel(dark));
}

TEST(Badge, drawsItsTextColourOnTheSameColourAtLowOpacity)
{
    const QColor purple = Styles::purple();
    Badge badge({ "BadgeTest", "Variable" }, purple);
    EXPECT_EQ(badge.text(), QStringLiteral("Variable"));
    EXPECT_EQ(badge.color(), purple);
    badge.resize(badge.sizeHint());
    ASSERT_GT(badge.width(), 10);

    // Starting from a transparent ARGB image, the alpha of each pixel shows what the badge
    // painted.
    QImage image(badge.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    badge.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Just inside the left edge, mid height: background only.
    const QColor fill = image.pixelColor(2, badge.height() / 2);
    // The tolerances allow for rounding in the blended fill.
    EXPECT_NEAR(fill.alphaF(), Badge::kFillOpacity, 0.02);
    EXPECT_NEAR(fill.redF(), purple.redF(), 0.03);
    EXPECT_NEAR(fill.blueF(), purple.blueF(), 0.03);
    // The corner is rounded away.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), fill.alpha());
}

} // namespace
