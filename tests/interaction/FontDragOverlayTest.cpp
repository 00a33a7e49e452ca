// The drag source laid over samples: a click against a drag, what a dragged face offers outside and over
// a host application's window, where a drop applies it, the image that follows the pointer; and the
// family card and row that carry it.
#include "interaction/FontDragOverlay.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"

#include "../ui/browser/BoundItems.h"
#include "../ui/host/HostFixture.h"
#include "app/Notices.h"

#include "interaction/FontDragData.h"
#include "render/SampleRenderQueue.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/FontRow.h"
#include "ui/panes/QueuedSampleLabel.h"

#include "AdobeTestSupport.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QTest>

using namespace host_test;

namespace {

constexpr qint64 kPhotoshopPid = 41;
// The same process id appears in the running list and in the window list, so the window at
// kPhotoshopWindow belongs to the Photoshop entry.
const QRect kPhotoshopWindow(0, 0, 1000, 1000);
// Our window (0,0)–(500,500) lies inside the Photoshop window, which spans x and y from 0 to 999.
// The editor occupies x 1000–1499. A point such as (100,100) is in both our window and
// Photoshop's, (600,600) is in Photoshop's alone, (1200,y) is in the editor's alone, and
// (3000,100) is in none.
const QRect kOwnWindow(0, 0, 500, 500);
const QRect kEditorWindow(1000, 0, 500, 500);

class FontDragOverlayTest : public HostFixture {
protected:
    // Installs one family and fakes three applications with their windows. The drag runner stands
    // in for a real drag: it records the formats offered at its start, hands each point of `moves`
    // to followPointer and counts each true answer, then returns `end` as the drop point. Tests
    // therefore set `moves` and `end` before pressing.
    FontDragOverlayTest()
    {
        install({ { .family = QStringLiteral("Glyphora Plain") } });
        workspace.running = { FakeWorkspace::app(kPhotoshopPid, kPhotoshopID),
            FakeWorkspace::app(50, QStringLiteral("org.example.Editor")) };
        workspace.windowList
            = { { Workspace::kNormalLayer, FakeWorkspace::kOwnPid, kOwnWindow, QStringLiteral("Glyphora") },
                  { Workspace::kNormalLayer, kPhotoshopPid, kPhotoshopWindow, QStringLiteral("Photoshop") },
                  { Workspace::kNormalLayer, 50, kEditorWindow, QStringLiteral("Editor") } };
        window.resize(300, 100);
        sample = new QWidget(&window);
        sample->setGeometry(20, 20, 200, 50);
        // Parented to the sample, the overlay is expected to cover the sample's rect, even after a
        // resize.
        overlay = new FontDragOverlay(state->hostBridge(), renderer, sample);
        overlay->setRecord(record(QStringLiteral("GlyphoraPlain-Regular")));
        overlay->setPreviewText(QStringLiteral("Été"));
        overlay->setOnClick([this] { ++clicks; });
        overlay->setOnApplied([this](const HostBridgeApplyResult& result) { applied.append(result); });
        overlay->setDragRunner([this](QDrag& drag, FontDragOverlay& source) {
            ++drags;
            formatsAtStart = drag.mimeData()->formats();
            for (const QPoint& point : std::as_const(moves))
                rewrites += source.followPointer(point) ? 1 : 0;
            return end;
        });
        window.show();
    }

    // `at` is in overlay coordinates. The window position adds the sample's offset inside the
    // window. Qt::LeftButton is the button that caused the event, and `buttons` is the set held
    // after it. The event is delivered synchronously.
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        const QPointF scene = sample->mapTo(&window, QPoint()) + at;
        QMouseEvent event(type, at, scene, overlay->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(overlay, &event);
    }
    // A press at one point, a move to another, a release there.
    void pressMoveRelease(QPointF from, QPointF to)
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    QWidget window;
    QWidget* sample;
    FontDragOverlay* overlay;
    int clicks = 0;
    int drags = 0;
    int rewrites = 0;
    QStringList formatsAtStart;
    QList<QPoint> moves;
    // Lies outside every window of the fake list, so a test that leaves it unchanged drops on no
    // window.
    QPoint end { 2000, 2000 };
    QList<HostBridgeApplyResult> applied;
};

} // namespace

TEST_F(FontDragOverlayTest, coversItsSampleAndTellsAClickFromADrag)
{
    EXPECT_EQ(overlay->geometry(), sample->rect());
    sample->resize(240, 60);
    EXPECT_EQ(overlay->geometry(), sample->rect());

    // A move of exactly 4 pixels stays a click. Only a move beyond 4 pixels, 14.1 − 10 = 4.1 here,
    // starts a drag.
    pressMoveRelease({ 10, 10 }, { 14, 10 }); // exactly 4: a click
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drags, 0);
    pressMoveRelease({ 10, 10 }, { 14.1, 10 }); // just over 4: a drag, and no click at the release
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 1);
    // The runner returns at once, so the drag has ended by the time the release is sent.
    EXPECT_FALSE(overlay->isDragging());
    // Without a face the press stays a click.
    overlay->setRecord(std::nullopt);
    // A 20-pixel move, far past the threshold, still gives a click once the record is cleared.
    pressMoveRelease({ 10, 10 }, { 30, 10 });
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(FontDragOverlayTest, aDraggedFaceOffersTextOutsideHostsAndItsNameAloneOverThem)
{
    FontDragData data(record(QStringLiteral("GlyphoraPlain-Regular")), QStringLiteral("Été 😀"));
    // The plain text is the PostScript name, not the sample.
    EXPECT_EQ(data.formats(), (QStringList { "com.sablewick.glyphora.fontref", "text/rtf", "text/plain" }));
    EXPECT_EQ(data.data(QStringLiteral("com.sablewick.glyphora.fontref")), QByteArray("GlyphoraPlain-Regular"));
    EXPECT_EQ(data.text(), QStringLiteral("GlyphoraPlain-Regular"));
    const QByteArray rtf = data.data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Glyphora Plain;}}")) << rtf.constData();
    // \fs48 is 24 points in RTF's half-points. É and é go out as their code points, 201 and 233.
    // The emoji goes out as its UTF-16 pair D83D DE00 read as signed 16-bit values: 55357 − 65536
    // = −10179 and 56832 − 65536 = −8704.
    EXPECT_TRUE(rtf.contains("\\fs48 \\u201?t\\u233? \\u-10179?\\u-8704?}")) << rtf.constData();

    // Over a host, only the font reference is offered. The rich and plain text formats disappear
    // from both hasFormat and data.
    data.setOverHost(true);
    EXPECT_TRUE(data.hasFormat(QStringLiteral("com.sablewick.glyphora.fontref")));
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/rtf")));
    EXPECT_FALSE(data.hasFormat(QStringLiteral("text/plain")));
    EXPECT_TRUE(data.data(QStringLiteral("text/rtf")).isEmpty());
    EXPECT_TRUE(data.text().isEmpty());
    EXPECT_EQ(data.data(QStringLiteral("com.sablewick.glyphora.fontref")), QByteArray("GlyphoraPlain-Regular"));

    // An empty sample gives the family name; RTF's own characters are escaped.
    EXPECT_EQ(FontDragData(record(QStringLiteral("GlyphoraPlain-Regular")), QString()).richTextContent(),
        QStringLiteral("Glyphora Plain"));
    // Braces and backslashes in the sample get a backslash, and a newline becomes \line. The ';'
    // that would end the font-table entry is dropped from the name, so "F;x" becomes "Fx". Size 24
    // gives \fs48.
    EXPECT_EQ(FontDragData::rtf(QStringLiteral("a{b}\\c\nd"), QStringLiteral("F;x"), 24),
        QByteArray(
            "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fnil Fx;}}\n\\f0\\fs48 a\\{b\\}\\\\c\\line d}"));
}

TEST_F(FontDragOverlayTest, crossingIntoAHostWindowAndBackOutRewritesTheOfferTwice)
{
    // The first point lies over the editor, which is no host. (1300,10) stays there. (600,600)
    // enters Photoshop's window, (700,700) stays in it, and (1200,10) leaves it. Only the first
    // point, the entry and the exit change the offer.
    moves = { { 1200, 10 }, { 1300, 10 }, { 600, 600 }, { 700, 700 }, { 1200, 10 } };
    pressMoveRelease({ 10, 10 }, { 30, 10 });
    ASSERT_EQ(drags, 1);
    // Before the pointer has been seen over a host, the full set of formats is offered.
    EXPECT_EQ(formatsAtStart, (QStringList { "com.sablewick.glyphora.fontref", "text/rtf", "text/plain" }));
    // The first look at the pointer, then into the host and back out.
    EXPECT_EQ(rewrites, 3);
}

TEST_F(FontDragOverlayTest, whereTheDragEndsDecidesWhatIsApplied)
{
    struct Case {
        const char* name;
        QPoint end;
        bool applies;
    };
    const Case cases[] = {
        // The host's window refused the drop (the runner reports nothing): the end point alone decides.
        { "over a host window", { 600, 600 }, true },
        { "over our own window lying on a host window", { 100, 100 }, true },
        { "over another application", { 1200, 100 }, false },
        { "over nothing", { 3000, 100 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applied.clear();
        // The count of scripts the fixture's runner holds before this drag. A drop that applies
        // nothing must leave it unchanged.
        const int scripts = static_cast<int>(runner.sources().size());
        end = c.end;
        pressMoveRelease({ 10, 10 }, { 30, 10 });
        if (!c.applies) {
            // Gives any queued apply a chance to arrive before asserting that none did.
            QCoreApplication::processEvents();
            EXPECT_TRUE(applied.isEmpty());
            EXPECT_EQ(runner.sources().size(), scripts);
            continue;
        }
        // The apply result arrives asynchronously, so the test waits up to kEventuallyMs for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !applied.isEmpty(); }, kEventuallyMs));
        EXPECT_TRUE(applied.first().isApplied());
        EXPECT_EQ(applied.first().target(), HostApp(HostApp::photoshop));
        // The script sent for the drop names the dragged face's PostScript name.
        EXPECT_TRUE(runner.sources().last().contains(QLatin1String("GlyphoraPlain-Regular")));
    }
    // A drop applies; it records nothing as used.
    EXPECT_TRUE(state->userLists().recents().isEmpty());
}

TEST_F(FontDragOverlayTest, theDragImageIsAtMost356PixelsWide)
{
    FontRecord face = record(QStringLiteral("GlyphoraPlain-Regular"));
    const QPixmap shortName = FontDragOverlay::dragImage(renderer, face, window.palette());
    // Width is measured in device-independent pixels: a short name stays between 36 and 356.
    EXPECT_LT(shortName.deviceIndependentSize().width(), 356);
    EXPECT_GT(shortName.deviceIndependentSize().width(), 36);
    face.family = QString(80, QLatin1Char('W'));
    // Eighty 'W's would be wider than the limit, so the image is clamped to exactly 356.
    EXPECT_EQ(FontDragOverlay::dragImage(renderer, face, window.palette()).deviceIndependentSize().width(), 356);
    // At a ratio of 2, the pixel width doubles: 356 × 2 = 712.
    EXPECT_EQ(FontDragOverlay::dragImage(renderer, face, window.palette(), 2).width(), 712);
}

namespace {

// The share of the text's place that is solidly inked.
double inkedShare(const QPixmap& pixmap)
{
    // Counts the pixels darker than gray 96 inside the padding and divides by that inner area. For
    // example, 1,200 dark pixels out of 3,000 inner ones give 0.4.
    const QImage image = pixmap.toImage();
    int inked = 0;
    for (int y = FontDragOverlay::kImagePaddingV; y < image.height() - FontDragOverlay::kImagePaddingV; ++y) {
        for (int x = FontDragOverlay::kImagePaddingH; x < image.width() - FontDragOverlay::kImagePaddingH; ++x)
            inked += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    }
    return double(inked)
        / ((image.width() - 2 * FontDragOverlay::kImagePaddingH)
            * (image.height() - 2 * FontDragOverlay::kImagePaddingV));
}

} // namespace

// Qt knows only the system's fonts: the name of a font of the user's folder was drawn in the interface's
// font. Its own face (the fixture's glyphs are solid boxes) now inks most of the text's place.
TEST_F(FontDragOverlayTest, mendedTheDragImageOfAUsersFontIsDrawnInItsOwnFace_itWasInTheInterfaceFont)
{
    // Copies a fixture font into the sandbox's user font folder, so the face is reachable only by
    // its file path.
    const QString folder
        = sandbox.copyFixtures(QStringLiteral("home/.local/share/fonts"), { QStringLiteral("plain-regular.ttf") });
    FontRecord face;
    face.family = QStringLiteral("Glyphora Fixture");
    face.style = QStringLiteral("Regular");
    face.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    face.filePath = folder + QStringLiteral("/plain-regular.ttf");
    // A copy with no file and an uninstalled PostScript name can only be drawn in a fallback face.
    FontRecord unknown = face;
    unknown.postScriptName = QStringLiteral("Nowhere-Regular");
    unknown.filePath.clear();
    QPalette palette = window.palette();
    // White background and black text make the gray-96 threshold separate ink from paper.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    const double own = inkedShare(FontDragOverlay::dragImage(renderer, face, palette));
    const double fallback = inkedShare(FontDragOverlay::dragImage(renderer, unknown, palette));
    EXPECT_GT(own, 2 * fallback);
}

TEST_F(FontDragOverlayTest, cardsAndRowsCarryTheirRepresentativeFaceAndTheUntrimmedSample)
{
    // Two faces of one family. The card and row are expected to carry the Regular face, not the
    // Bold one.
    install({ { .family = QStringLiteral("Glyphora Plain") },
        { .family = QStringLiteral("Glyphora Plain"), .style = QStringLiteral("Bold"), .cssWeight = 700 } });
    // Leading and trailing spaces check that the overlays receive the sample untrimmed.
    state->browsing().setPreviewText(QStringLiteral("  Sample  "));
    const FontFamily family = *state->library().familyNamed(QStringLiteral("Glyphora Plain"));
    SampleRenderQueue queue(renderer);

    BoundItems items(*state);
    const std::unique_ptr<FontCard> bound = items.card(queue);
    FontCard& card = *bound;
    card.resize(240, FontCard::heightFor(state->browsing().previewSize()));
    items.bind(card, family);
    card.show();
    FontDragOverlay* cardOverlay = card.dragOverlay();
    // The card's overlay covers its sample area only, not the whole card.
    EXPECT_EQ(cardOverlay->geometry(), card.sampleArea());
    EXPECT_EQ(cardOverlay->record()->postScriptName, QStringLiteral("GlyphoraPlain-Regular"));
    EXPECT_EQ(cardOverlay->previewText(), QStringLiteral("  Sample  "));
    QTest::mouseClick(cardOverlay, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Plain"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraPlain-Regular"));
    // Clearing the card's family also clears the overlay's record.
    card.clearFamily();
    EXPECT_FALSE(cardOverlay->record());

    // Clearing the selection first means the later check can show that the row's click selected
    // the family.
    state->browsing().setSelectedFamily(std::nullopt);
    const std::unique_ptr<FontRow> boundRow(items.row(queue, nullptr));
    FontRow& row = *boundRow;
    items.bind(row, family);
    row.resize(400, row.sizeHint().height());
    row.show();
    FontDragOverlay* rowOverlay = row.dragOverlay();
    EXPECT_EQ(rowOverlay->parentWidget(), row.sampleLabel());
    EXPECT_EQ(rowOverlay->geometry(), row.sampleLabel()->rect());
    EXPECT_EQ(rowOverlay->record()->postScriptName, QStringLiteral("GlyphoraPlain-Regular"));
    state->browsing().setPreviewText(QString());
    EXPECT_EQ(rowOverlay->previewText(), QString());
    // The card's overlay still follows the preview text after its family was cleared.
    EXPECT_EQ(cardOverlay->previewText(), QString());
    QTest::mouseClick(rowOverlay, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Plain"));
    EXPECT_TRUE(row.isExpanded());

    // Both hand the result of a drop to the toast.
    end = { 600, 600 };
    // No moves: the runner returns a point inside Photoshop's window straight away.
    rowOverlay->setDragRunner([this](QDrag&, FontDragOverlay&) { return end; });
    QTest::mousePress(rowOverlay, Qt::LeftButton, {}, QPoint(5, 5));
    // The move is 35 pixels from the press with the left button held, well past the drag
    // threshold. The drag ends inside the runner, so no release is needed.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), rowOverlay->mapTo(rowOverlay->window(), QPointF(40, 5)),
        rowOverlay->mapToGlobal(QPointF(40, 5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rowOverlay, &move);
    // The apply runs asynchronously, so the test waits for the notice's feedback.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->notices().applyFeedback().has_value(); }, kEventuallyMs));
    EXPECT_TRUE(state->notices().applyFeedback()->isApplied());
}

TEST_F(FontDragOverlayTest, adobeRowsCarryTheirLibraryFamilyAndOnlyThen)
{
    state->browsing().setPreviewText(QStringLiteral("  Sample  "));
    SampleRenderQueue queue(renderer);
    AdobeFamilyRow row(AdobeParts::of(*state), queue);
    row.resize(600, 200);
    // "Glyphora Plain" is installed by the fixture, so the row can take its face from the library.
    row.setFamily(adobe_test::family(QStringLiteral("Glyphora Plain"), { { QStringLiteral("7"), {}, true } }));
    row.show();
    FontDragOverlay* rowOverlay = row.dragOverlay();
    ASSERT_TRUE(rowOverlay->isVisible());
    EXPECT_EQ(rowOverlay->geometry(), row.sampleLabel()->rect());
    ASSERT_TRUE(rowOverlay->record());
    EXPECT_EQ(rowOverlay->record()->postScriptName, QStringLiteral("GlyphoraPlain-Regular"));
    EXPECT_EQ(rowOverlay->previewText(), QStringLiteral("  Sample  "));
    state->browsing().setPreviewText(QString());
    EXPECT_EQ(rowOverlay->previewText(), QString());

    // A click on the sample is a click on the row.
    QTest::mouseClick(rowOverlay, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Plain"));
    EXPECT_TRUE(row.isExpanded());

    // A drop on a host's window applies there and hands the result to the toast.
    end = { 600, 600 };
    rowOverlay->setDragRunner([this](QDrag&, FontDragOverlay&) { return end; });
    QTest::mousePress(rowOverlay, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 5), rowOverlay->mapTo(rowOverlay->window(), QPointF(40, 5)),
        rowOverlay->mapToGlobal(QPointF(40, 5)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rowOverlay, &move);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->notices().applyFeedback().has_value(); }, kEventuallyMs));
    EXPECT_TRUE(state->notices().applyFeedback()->isApplied());
    // Releases the button pressed before the drag, before the row is given another family.
    QTest::mouseRelease(rowOverlay, Qt::LeftButton, {}, QPoint(40, 5));

    // A family the library does not hold has a plain sample and nothing to drag.
    row.setFamily(adobe_test::family(QStringLiteral("Elsewhere"), { { QStringLiteral("8"), {}, true } }));
    EXPECT_FALSE(rowOverlay->isVisibleTo(&row));
    EXPECT_FALSE(rowOverlay->record());
}
