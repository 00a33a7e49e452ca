/*
 * Tests DetailArea in two ways. First it checks the static contentFor choice over the indexing,
 * building, rebuilding, families and load-error inputs. Then it checks a shown widget built on the
 * fixture's library, notices and prompts. The widget tests change that state or send drag events,
 * then check which content shows, what the identify prompt receives, and what the toast and drop
 * highlight display. A dropped file can be read after the drop returns, so those tests wait on the
 * prompt's showIdentifyChanged signal instead of checking at once.
 */
#include "ui/shell/DetailArea.h"
#include "app/Browsing.h"

#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Prompts.h"
#include "platform/WorkPools.h"
#include "ui/shell/ApplyToast.h"
#include "ui/shell/ImageDropHighlight.h"
#include "ui/shell/IndexingView.h"
#include "ui/widgets/ContentUnavailableView.h"

#include "Eventually.h"
#include "ShellFixture.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

namespace {

using Content = DetailArea::Content;

// The table fixes the order of precedence. A requested rebuild always gives indexing. Building
// with no families gives indexing even with an error. Indexing without building and without
// families gives loading. Any error otherwise gives unavailable. Everything else gives browser,
// including no families with no error.
TEST(DetailAreaChoice, indexingScreenWhileThereIsNothingToBrowseOrARebuildWasAsked)
{
    struct Case {
        bool isIndexing;
        bool isBuilding;
        bool isRebuilding;
        bool hasFamilies;
        // nullopt means no error, while an engaged but empty QString still counts as one: the row
        // with QString() expects unavailable.
        std::optional<QString> loadError;
        Content expected;
    };
    const Case cases[] = {
        { true, true, false, false, std::nullopt, Content::indexing },
        { true, true, false, false, QStringLiteral("disque plein"), Content::indexing },
        // Reading a stored index: no indexing screen and its "first launch only" note.
        { true, false, false, false, std::nullopt, Content::loading },
        { true, true, false, true, std::nullopt, Content::browser },
        { true, false, false, true, std::nullopt, Content::browser },
        { true, true, false, true, QStringLiteral("disque plein"), Content::unavailable },
        { false, false, false, false, QStringLiteral("disque plein"), Content::unavailable },
        { false, false, false, false, QString(), Content::unavailable },
        { false, false, false, false, std::nullopt, Content::browser },
        { false, false, false, true, std::nullopt, Content::browser },
        // A rebuild the user asked for is seen from its request (waiting for a running load) to its end.
        { true, false, true, true, std::nullopt, Content::indexing },
        { true, true, true, true, std::nullopt, Content::indexing },
        { false, false, true, true, std::nullopt, Content::indexing },
    };
    for (const Case& c : cases) {
        // Only whether an error is set is traced, so the two rows that differ only in their error
        // text print the same trace.
        SCOPED_TRACE(testing::Message() << c.isIndexing << c.isBuilding << c.isRebuilding << c.hasFamilies
                                        << c.loadError.has_value());
        EXPECT_EQ(
            DetailArea::contentFor(c.isIndexing, c.isBuilding, c.isRebuilding, c.hasFamilies, c.loadError), c.expected);
    }
}

// Each test gets a fresh area over the ShellFixture's state, shown at 900×600 so visibility and
// geometry checks run on a real widget.
class DetailAreaTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The area is the context of the connections tests make, so those connections end when the
        // unique_ptr destroys it.
        area = std::make_unique<DetailArea>(state->library(), state->notices(), state->prompts());
        area->resize(900, 600);
        area->show();
    }

    QString writeImage(const QString& name, QSize size, Qt::GlobalColor colour) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = sandbox.path(name);
        // EXPECT rather than ASSERT because this helper returns a value; a failed save still
        // returns the path and lets the later checks fail.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The caller owns the returned QMimeData, because the synthetic drag events only point at it;
    // tests hold it in a unique_ptr.
    static QMimeData* filesData(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }

    // Sends a drag entering the area and then the drop, as the window system would; true when both
    // were accepted.
    bool dragAndDrop(const QMimeData* data)
    {
        const QPoint centre = area->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &enter);
        // Acceptance is read right after the synchronous sendEvent, when the event still carries
        // the handler's decision.
        const bool entered = enter.isAccepted();
        QDropEvent drop(QPointF(centre), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area.get(), &drop);
        return entered && drop.isAccepted();
    }

    // Records, when the identify sheet is asked for, the image it will open on.
    struct SheetWatch {
        int opened = 0;
        // Stays empty when the sheet opens with no pending image, which the tests tell apart with
        // ASSERT_TRUE before comparing sizes.
        std::optional<QSize> imageAtOpening;
    };
    void watchSheet(SheetWatch& watch)
    {
        // Fires on every change of showIdentify but counts only the changes to shown. It reads the
        // pending image at that moment, so a test can tell whether the image was stored before the
        // sheet opened.
        QObject::connect(&state->prompts(), &Prompts::showIdentifyChanged, area.get(), [this, &watch] {
            if (!state->prompts().showIdentify())
                return;
            ++watch.opened;
            if (const auto& image = state->prompts().pendingIdentifyImage())
                watch.imageAtOpening = image->size();
        });
    }

    std::unique_ptr<DetailArea> area;
};

// A rebuild asked over a loaded library ran unseen behind the browser. It now shows the indexing screen,
// without its first-launch note, until its result replaces it.
TEST_F(DetailAreaTest, anAskedRebuildShowsTheIndexingScreenUntilItsResult)
{
    // Loading first gives the library families, so the area starts on the browser with the
    // first-launch note present.
    QCoro::waitFor(state->library().load());
    ASSERT_EQ(area->content(), Content::browser);
    EXPECT_TRUE(area->indexingView()->isFirstLaunchNoteShown());
    // What the area shows at each change, noted after its own connections: a rebuild whose work ends as
    // soon as it is handed over runs to its end before rebuildIndex() returns.
    using Shown = std::pair<Content, bool>; // and whether the first-launch note is shown
    QList<Shown> shown;
    // Records a state only when it differs from the last one, so repeated signals with nothing new
    // collapse into one entry.
    const auto note = [&] {
        const Shown now { area->content(), area->indexingView()->isFirstLaunchNoteShown() };
        if (shown.isEmpty() || shown.last() != now)
            shown.append(now);
    };
    for (const auto signal : { &LibraryState::isIndexingChanged, &LibraryState::isBuildingIndexChanged,
             &LibraryState::isRebuildingIndexChanged, &LibraryState::familiesChanged })
        QObject::connect(&state->library(), signal, area.get(), note);
    QCoro::waitFor(state->library().rebuildIndex());
    // A rebuild over a loaded library shows indexing without the note, then returns to the browser
    // with the note back.
    EXPECT_EQ(shown, (QList<Shown> { { Content::indexing, false }, { Content::browser, true } }));
}

TEST_F(DetailAreaTest, loadErrorShowsTheStoreErrorUnchanged)
{
    EXPECT_EQ(area->content(), Content::browser);
    EXPECT_EQ(area->browserSlot()->objectName(), QStringLiteral("BrowserSlot"));
    // The switch is synchronous: content and the unavailable view are checked on the next line
    // without processing events.
    state->library().setLoadError(QStringLiteral("unable to open database file (code 14)"));
    EXPECT_EQ(area->content(), Content::unavailable);
    EXPECT_TRUE(area->unavailableView()->isVisible());
    EXPECT_EQ(area->unavailableView()->title(), QStringLiteral("Index indisponible"));
    // The description is the store's text exactly as set, with no rewording.
    EXPECT_EQ(area->unavailableView()->description(), QStringLiteral("unable to open database file (code 14)"));
    state->library().setLoadError(std::nullopt);
    EXPECT_EQ(area->content(), Content::browser);
    EXPECT_TRUE(area->browserSlot()->isVisible());
}

TEST_F(DetailAreaTest, droppedImageFileIsStoredBeforeTheSheetOpens)
{
    SheetWatch watch;
    watchSheet(watch);
    // The spy is made before the drop, so an emission during the drop itself is still recorded.
    QSignalSpy opened(&state->prompts(), &Prompts::showIdentifyChanged);
    const std::unique_ptr<QMimeData> data(filesData({ writeImage(QStringLiteral("shot.png"), { 7, 3 }, Qt::red) }));
    EXPECT_TRUE(dragAndDrop(data.get()));
    // A small image can be read before the drop returns, so the signal may already be in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kEventuallyMs));
    EXPECT_EQ(watch.opened, 1);
    ASSERT_TRUE(watch.imageAtOpening);
    // 7×3 at opening shows the image was pending before showIdentify turned on, not stored
    // afterwards.
    EXPECT_EQ(*watch.imageAtOpening, QSize(7, 3));
    EXPECT_EQ(state->prompts().pendingIdentifyImage()->pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(DetailAreaTest, dropOfSeveralImagesTakesTheFirstImageOnly)
{
    const QString text = sandbox.path(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pas une image\n");
    file.close();
    // The text file comes first and two images follow, so the expected result is the first
    // readable image (3×3), not the first URL and not the last image.
    const std::unique_ptr<QMimeData> data(filesData({ text, writeImage(QStringLiteral("a.png"), { 3, 3 }, Qt::red),
        writeImage(QStringLiteral("b.png"), { 5, 5 }, Qt::blue) }));
    QSignalSpy opened(&state->prompts(), &Prompts::showIdentifyChanged);
    EXPECT_TRUE(dragAndDrop(data.get()));
    // A small image can be read before the drop returns, so the signal may already be in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kEventuallyMs));
    EXPECT_EQ(state->prompts().pendingIdentifyImage()->size(), QSize(3, 3));
}

// Image data carried in the drag needs no file read, so the sheet is checked right after the drop
// without waiting.
TEST_F(DetailAreaTest, imageCarriedByTheDragOpensTheSheetOnIt)
{
    SheetWatch watch;
    watchSheet(watch);
    QMimeData data;
    QImage image(4, 9, QImage::Format_ARGB32);
    image.fill(Qt::green);
    data.setImageData(image);
    EXPECT_TRUE(dragAndDrop(&data));
    EXPECT_EQ(watch.opened, 1);
    ASSERT_TRUE(watch.imageAtOpening);
    EXPECT_EQ(*watch.imageAtOpening, QSize(4, 9));
}

TEST_F(DetailAreaTest, dropWithoutImageIsRefused)
{
    const QString text = sandbox.path(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pas une image\n");
    file.close();
    QMimeData plain;
    plain.setText(QStringLiteral("Helvetica"));
    const std::unique_ptr<QMimeData> textFile(filesData({ text }));
    QMimeData remote;
    remote.setUrls({ QUrl(QStringLiteral("https://example.com/shot.png")) });
    // Three refused kinds are sent in turn: plain text, a local file that is not an image, and a
    // non-local URL.
    const QList<const QMimeData*> drops = { &plain, textFile.get(), &remote };
    for (const QMimeData* data : drops) {
        EXPECT_FALSE(dragAndDrop(data));
        // A refused enter must not leave the highlight on for the next drag.
        EXPECT_FALSE(area->imageDropTargeted());
    }
    // Lets any queued work from the drops run before checking that nothing reached the prompt.
    QApplication::processEvents();
    EXPECT_FALSE(state->prompts().showIdentify());
    EXPECT_FALSE(state->prompts().pendingIdentifyImage());
}

// A dropped file that gave no picture was dropped without a word; the identify sheet now opens on its
// unreadable-image text, as it does for a file chosen in it.
TEST_F(DetailAreaTest, unreadableImageIsAcceptedAndOpensTheSheetOnItsUnreadableText)
{
    const QString broken = sandbox.path(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the PNG signature followed by junk, so the file is taken as an image but cannot be
    // decoded.
    file.write("\x89PNG\r\n\x1a\n but nothing more");
    file.close();
    const std::unique_ptr<QMimeData> data(filesData({ broken }));
    EXPECT_TRUE(dragAndDrop(data.get()));
    // Waits for the pool that reads the file, then processes events twice so the result posted
    // back, and anything it posts in turn, is delivered.
    WorkPools::userInitiated().waitForDone();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(state->prompts().showIdentify());
    ASSERT_TRUE(state->prompts().pendingIdentifyImage());
    // The unreadable file still opens the sheet, with a null QImage as its pending image.
    EXPECT_TRUE(state->prompts().pendingIdentifyImage()->isNull());
}

TEST_F(DetailAreaTest, highlightShowsWhileAnImageHovers)
{
    const std::unique_ptr<QMimeData> data(filesData({ writeImage(QStringLiteral("a.png"), { 2, 2 }, Qt::red) }));
    QDragEnterEvent enter(area->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area.get(), &enter);
    EXPECT_TRUE(area->imageDropTargeted());
    EXPECT_TRUE(area->dropHighlight()->isVisible());
    EXPECT_EQ(area->dropHighlight()->geometry(), area->rect());
    EXPECT_EQ(area->dropHighlight()->text(), QStringLiteral("Déposez l'image pour identifier la police"));
    // The overlay lets mouse events through to the area beneath, so covering the whole rect does
    // not block the drop.
    EXPECT_TRUE(area->dropHighlight()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QDragLeaveEvent leave;
    QApplication::sendEvent(area.get(), &leave);
    // A leave clears both the targeted flag and the highlight's visibility.
    EXPECT_FALSE(area->imageDropTargeted());
    EXPECT_FALSE(area->dropHighlight()->isVisible());
}

TEST_F(DetailAreaTest, toastShowsTheApplyResultBeforeTheNotice)
{
    // message() is empty when there is neither a notice nor apply feedback.
    EXPECT_FALSE(area->toast()->message());
    state->notices().setNotice(Notices::Notice { QStringLiteral("Dossier ajouté"), false });
    ASSERT_TRUE(area->toast()->message());
    EXPECT_EQ(area->toast()->text(), QStringLiteral("Dossier ajouté"));
    EXPECT_TRUE(area->toast()->isOk());
    // Centred on the bottom edge.
    const QRect toast = area->toast()->geometry();
    EXPECT_EQ(toast.bottom(), area->rect().bottom());
    // Allows 1 pixel because integer centres round differently for odd widths.
    EXPECT_NEAR(toast.center().x(), area->rect().center().x(), 1);

    const auto failure = HostBridge::ApplyResult::failed(QStringLiteral("Aucun texte sélectionné"));
    // Apply feedback replaces the notice while it is set.
    state->notices().setApplyFeedback(failure);
    EXPECT_EQ(area->toast()->text(), failure.message());
    EXPECT_FALSE(area->toast()->isOk());

    state->notices().setApplyFeedback(std::nullopt);
    // Clearing the feedback falls back to the notice that is still set, not to an empty toast.
    EXPECT_EQ(area->toast()->text(), QStringLiteral("Dossier ajouté"));
    state->notices().setNotice(std::nullopt);
    EXPECT_FALSE(area->toast()->message());
}

} // namespace
