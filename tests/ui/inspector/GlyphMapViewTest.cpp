// The glyph map sheet over the glyph-map-scan fixture: the header while the list is read and after, the
// cells (tooltips, sizes, selection, realised near the viewport only), the detail strip, copying, the
// keys that close it, and closing while the list is still being read.
#include "ui/inspector/GlyphMapView.h"

#include "platform/WorkPools.h"
#include "render/FaceRenderer.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/DoubleSlider.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// The glyph count of 163 is the figure the header shows after the character count.
FontRecord gridFace()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraGrid-Regular");
    record.family = QStringLiteral("Glyphora Grid");
    record.filePath = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/glyph-map-scan.ttf");
    record.glyphCount = 163;
    return record;
}

// Clicking through the window handle at the mapped point sends the event through the window's own
// hit testing, as a real click would, instead of straight to the widget.
void leftClick(QWidget* widget, QPoint at)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

class GlyphMapViewTest : public ::testing::Test {
protected:
    // Replaces any previous sheet with a new one using the test's renderer and the given scanner,
    // then waits until it is exposed. Tests pass a scanner of their own to hold the list in its
    // loading state.
    GlyphMapView& open(FontRecord record = gridFace(), GlyphMapView::Scanner scanner = &GlyphMapScan::scan)
    {
        view = std::make_unique<GlyphMapView>(std::move(record), renderer, nullptr, std::move(scanner));
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }
    void waitForList()
    {
        // Polls until the sheet stops loading, failing after kEventuallyMs.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view->loading(); }, kEventuallyMs));
    }

    // The view is declared after the renderer, so it is destroyed first and never outlives the
    // renderer it was given.
    FaceRenderer renderer;
    std::unique_ptr<GlyphMapView> view;
};

TEST_F(GlyphMapViewTest, headerCountsZeroWhileReadingThenTheListedCharacters)
{
    QSemaphore release;
    // The scan blocks on the semaphore, so the header can be checked while the sheet is still
    // loading.
    GlyphMapView& sheet = open(gridFace(), [&release](const FontRecord& record) {
        release.acquire();
        return GlyphMapScan::scan(record);
    });
    EXPECT_EQ(sheet.size(), QSize(GlyphMapView::kWidth, GlyphMapView::kHeight));
    EXPECT_EQ(sheet.familyLabel()->text(), QStringLiteral("Glyphora Grid"));
    EXPECT_TRUE(sheet.loading());
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 caractère · 163 glyphes"));
    EXPECT_TRUE(sheet.progress()->isVisible());
    EXPECT_FALSE(sheet.grid()->isVisible());

    // Lets the blocked scan finish.
    release.release();
    waitForList();
    EXPECT_EQ(sheet.scalars().size(), 6000);
    // The face maps 6005 characters of the range: the header says the list stops before the last five.
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("6000 premiers caractères sur 6005 · 163 glyphes"));
    EXPECT_FALSE(sheet.progress()->isVisible());
    EXPECT_TRUE(sheet.grid()->isVisible());
    EXPECT_FALSE(sheet.detail()->isVisible());
    // Only the cells near the viewport exist.
    EXPECT_GT(sheet.grid()->realisedCount(), 0);
    // Far fewer cells than the 6000 in the list exist at once.
    EXPECT_LT(sheet.grid()->realisedCount(), 600);
}

// A face its file no longer holds (the file rewritten with another font) lists nothing and says why, in
// place of the count of an empty face.
TEST_F(GlyphMapViewTest, aFaceThatCannotBeOpenedListsNothing)
{
    FontRecord missing = gridFace();
    missing.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf")); // holds another face
    GlyphMapView& sheet = open(missing);
    waitForList();
    EXPECT_TRUE(sheet.scalars().isEmpty());
    // The message names the file instead of reporting an empty count.
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("Le fichier « plain-regular.ttf » ne se lit plus."));
    EXPECT_EQ(sheet.grid()->itemCount(), 0);
}

TEST_F(GlyphMapViewTest, cellsCarryTheirCodePointAndDrawTheGlyphAtTheCellSize)
{
    GlyphMapView& sheet = open();
    waitForList();
    QWidget* letter = sheet.cellWidget(U'A');
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->toolTip(), QStringLiteral("U+0041"));
    // U+1F600 lies far down the list, so the grid scrolls there first so that its cell exists
    // before the lookup.
    ASSERT_TRUE(sheet.grid()->scrollToKey(QStringLiteral("U+1F600"), VirtualItemView::ScrollHint::center));
    QApplication::processEvents();
    QWidget* face = sheet.cellWidget(U'\U0001F600');
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->toolTip(), QStringLiteral("U+1F600"));

    struct Case {
        double slider; // the thumb's position, 0…1
        double cell;
        double glyph;
    };
    // The glyph is 0.52 of the cell in every case: 30 × 0.52 = 15.6, 84 × 0.52 = 43.68, and for
    // the initial 46, 46 × 0.52 = 23.92.
    const Case cases[] = { { 0, 30, 15.6 }, { 1, 84, 43.68 } };
    EXPECT_EQ(sheet.cellSize(), 46);
    EXPECT_DOUBLE_EQ(sheet.cellRequest(U'A', sheet.cellSize()).pixelSize, 23.92);
    for (const Case& c : cases) {
        // The slider works in integer steps, so the thumb fraction is scaled by kSteps.
        sheet.slider()->setValue(static_cast<int>(c.slider * DoubleSlider::kSteps));
        EXPECT_DOUBLE_EQ(sheet.cellSize(), c.cell);
        EXPECT_DOUBLE_EQ(sheet.cellRequest(U'A', sheet.cellSize()).pixelSize, c.glyph);
        QApplication::processEvents();
        // A realised row is exactly one cell high, while its width may exceed the cell because
        // columns can be wider.
        const int row = sheet.grid()->realisedRows().front();
        EXPECT_EQ(sheet.grid()->itemRect(row).height(), static_cast<int>(c.cell));
        EXPECT_GE(sheet.grid()->itemRect(row).width(), static_cast<int>(c.cell));
    }
}

TEST_F(GlyphMapViewTest, selectingShowsTheCharacterWithItsNameAndCopiesIt)
{
    GlyphMapView& sheet = open();
    waitForList();
    QWidget* letter = sheet.cellWidget(U'A');
    ASSERT_NE(letter, nullptr);
    // Beside the square (the column is wider than the cell) nothing is hit.
    if (letter->width() > GlyphMapView::kInitialCellSize + 4) {
        leftClick(letter, QPoint(1, letter->height() / 2));
        EXPECT_FALSE(sheet.selected().has_value());
    }
    leftClick(letter, letter->rect().center());
    ASSERT_EQ(sheet.selected(), U'A');
    EXPECT_TRUE(sheet.detail()->isVisible());
    EXPECT_EQ(sheet.codePointLabel()->text(), QStringLiteral("U+0041"));
    EXPECT_TRUE(sheet.nameLabel()->isVisible());
    EXPECT_EQ(sheet.nameLabel()->text(), QStringLiteral("LATIN CAPITAL LETTER A"));
    EXPECT_EQ(sheet.detailGlyph()->text(), QStringLiteral("A"));
    EXPECT_EQ(sheet.detailGlyph()->pixelSize(), GlyphMapView::kDetailGlyphSize);

    struct Case {
        char32_t character;
        const char* codePoint;
        std::optional<QString> name;
    };
    // U+E000 is a private-use character with no Unicode name, so the name label must be hidden for
    // it.
    const Case cases[] = {
        { 0x4E00, "U+4E00", QStringLiteral("CJK UNIFIED IDEOGRAPH-4E00") },
        { 0xE000, "U+E000", std::nullopt },
        { 0x1F600, "U+1F600", QStringLiteral("GRINNING FACE") },
    };
    for (const Case& c : cases) {
        sheet.select(c.character);
        EXPECT_EQ(sheet.codePointLabel()->text(), QLatin1String(c.codePoint));
        EXPECT_EQ(sheet.nameLabel()->isVisible(), c.name.has_value());
        if (c.name) {
            EXPECT_EQ(sheet.nameLabel()->text(), *c.name);
        }
    }

    // The copy replaces every format the clipboard held with the one character as plain text.
    auto* previous = new QMimeData;
    previous->setHtml(QStringLiteral("<b>avant</b>"));
    previous->setText(QStringLiteral("avant"));
    QGuiApplication::clipboard()->setMimeData(previous);
    sheet.select(U'A');
    QTest::mouseClick(sheet.copyButton(), Qt::LeftButton);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("A"));
    EXPECT_FALSE(copied->hasHtml());
}

TEST_F(GlyphMapViewTest, ctrlEscapeAndFermerCloseButEscapeAloneDoesNot)
{
    GlyphMapView& sheet = open();
    waitForList();
    // Counts each time the dialog finishes, which is how the test sees the sheet close.
    QSignalSpy finished(&sheet, &QDialog::finished);
    // Escape, Return and Enter alone must leave the sheet open, unlike a plain QDialog, which
    // closes on Escape.
    for (const int key : { Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter }) {
        QTest::keyClick(&sheet, static_cast<Qt::Key>(key));
        EXPECT_EQ(finished.size(), 0) << key;
        EXPECT_TRUE(sheet.isVisible());
    }
    QTest::keyClick(&sheet, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(sheet.isVisible());

    // The sheet is shown again so the close button can be checked as a second way out.
    sheet.show();
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    EXPECT_EQ(finished.size(), 2);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(GlyphMapViewTest, closingWhileTheListIsReadIsSafe)
{
    // The first semaphore signals that the scan has started on the worker; the second holds it
    // there.
    QSemaphore started;
    QSemaphore release;
    // The QPointer becomes null once the sheet is destroyed, which shows the reset really deleted
    // it.
    QPointer<GlyphMapView> sheet = &open(gridFace(), [&](const FontRecord& record) {
        started.release();
        release.acquire();
        return GlyphMapScan::scan(record);
    });
    ASSERT_TRUE(started.tryAcquire(1, kEventuallyMs));
    view.reset();
    EXPECT_TRUE(sheet.isNull());
    // Releases the scan and waits for the worker pool, so the result can only arrive after the
    // sheet is gone.
    release.release();
    WorkPools::userInitiated().waitForDone();
    // The list arrives for a sheet that no longer exists and changes nothing.
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace
