// The identify sheet: how it opens from the main window, what each state shows and where a result leads.
#include "ui/identify/IdentifyView.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/Prompts.h"
#include "google/GoogleSubsets.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "similarity/GoogleIdentifyIndex.h"
#include "ui/identify/IdentifyResultsPanel.h"
#include "ui/panes/SampleLabel.h"
#include "ui/shell/DetailArea.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/ProminentButton.h"
#include "ui/widgets/Styles.h"

#include "../../app/LibraryTestSupport.h"
#include "../shell/ShellFixture.h"
#include "Eventually.h"
#include "FakeTextRecognizer.h"

#include <QCoro/QCoroTask>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>

namespace {

// Draws count black bars 48 pixels high on a white image 80 pixels high, with bars and gaps each
// step wide: with the defaults, step is 300 / 15 = 20, so bars start at x = 20, 60, ..., 260;
// bars(260, 5) gives step 23. Different widths give distinct images for successive pastes.
QImage bars(int width = 300, int count = 7)
{
    QImage image(width, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int step = width / (2 * count + 1);
    for (int i = 0; i < count; ++i)
        painter.fillRect(QRect((2 * i + 1) * step, 16, step, 48), Qt::black);
    return image;
}

// A library record backed by a real fixture font file, so the face can be rendered and matched,
// not only listed.
FontRecord fixtureRecord()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    record.family = QStringLiteral("Glyphora Fixture");
    record.style = QStringLiteral("Regular");
    record.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    return record;
}

// Every descendant of root of type T with that object name; the list is empty when none exists, so
// callers taking first() depend on the widget being there.
template <typename T> QList<T*> named(QWidget* root, const char* name)
{
    return root->findChildren<T*>(QString::fromLatin1(name));
}

class IdentifyViewTest : public ShellFixture {
protected:
    IdentifyViewTest()
    {
        // One library face, and a recognizer that reads the single word "Bonjour" from any image
        // until a test sets another result.
        AppStateLibraryTestAccess::install(*state, { fixtureRecord() });
        recognizer->setResult(
            FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Bonjour"), { QRectF(0, 0, 1, 1) }) }));
    }

    // The view goes first, then both pools are drained, so no recognition or matching task is
    // still running when the state and the fake recognizer it uses are torn down.
    ~IdentifyViewTest() override
    {
        view.reset();
        workPool.waitForDone();
        matchPool.waitForDone();
    }

    // Builds a fresh session on the fake recognizer and the fixture's own pools; web links go to
    // the state's page opener. Tests call it before touching view.
    void open()
    {
        IdentifySession::Services services;
        services.recognizer = recognizer;
        services.workPool = &workPool;
        services.matchPool = &matchPool;
        view = std::make_unique<IdentifyView>(
            std::make_unique<IdentifySession>(*state, settings, services), state->google(),
            [this](const QUrl& url) { state->openWebPage(url); }, renderer);
        view->show();
    }

    // A Google family drawn as the fixture (by default of its name too), ready from the subset cache.
    void cacheGoogleFamily(const QString& name = QStringLiteral("Glyphora Fixture"))
    {
        // Writes the fixture font's bytes as the cached subset for that name, then loads the one
        // family from the cache; the assertion checks that exactly one Google family is ready for
        // matching.
        QFile cached(*GoogleSubsets::cacheFile(name));
        QFile font(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
        ASSERT_TRUE(cached.open(QIODevice::WriteOnly) && font.open(QIODevice::ReadOnly));
        cached.write(font.readAll());
        cached.close();
        GoogleFontFamily family;
        family.family = name;
        QCoro::waitFor(state->google().googleIdentify().loadFromCache({ family }));
        ASSERT_EQ(state->google().googleIdentify().readyCount(), 1);
    }

    // Pastes the bar image and waits for the results page; it returns false on timeout, so callers
    // assert on it.
    bool showResults()
    {
        QGuiApplication::clipboard()->setImage(bars());
        view->pasteFromClipboard();
        return QTest::qWaitFor(
            [&] { return view->content()->currentWidget()->objectName() == QLatin1String("resultsScroll"); },
            kEventuallyMs);
    }

    FaceRenderer renderer;
    // Shared because the session's services hold it too; tests change its result or handler while
    // the view is open.
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    QThreadPool workPool;
    QThreadPool matchPool;
    std::unique_ptr<IdentifyView> view;
};

} // namespace

// Two rounds check that the close button clears the prompt flag and removes the sheet, so the same
// command can open it again.
TEST_F(IdentifyViewTest, theMenuCommandOpensTheSheetAndClosingItLetsTheCommandOpenItAgain)
{
    SystemColorScheme system;
    MainWindow window(*state, settings, system, renderer);
    window.show();
    QAction* command = window.findChild<QAction*>(QStringLiteral("IdentifyAction"));
    ASSERT_TRUE(command);
    EXPECT_EQ(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        command->trigger();
        EXPECT_TRUE(state->prompts().showIdentify());
        IdentifyView* sheet = window.identifyView();
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->size(), QSize(IdentifyView::kWidth, IdentifyView::kHeight));
        QPushButton* close = sheet->findChild<QPushButton*>(QStringLiteral("closeButton"));
        EXPECT_EQ(close->shortcut(), QKeySequence(QStringLiteral("Ctrl+Esc")));
        close->click();
        EXPECT_FALSE(state->prompts().showIdentify());
        EXPECT_FALSE(window.identifyView());
    }
    // Clearing the flag closes the sheet too.
    state->prompts().setShowIdentify(true);
    // Setting the flag alone is enough to create the sheet.
    ASSERT_TRUE(window.identifyView());
    state->prompts().setShowIdentify(false);
    EXPECT_FALSE(window.identifyView());
}

TEST_F(IdentifyViewTest, anImageDroppedOnTheMainWindowIsAnalysedWhenTheSheetShows)
{
    // The image waits in the prompts before the view exists; opening the sheet takes it, which
    // empties the pending slot, and starts on the working page.
    state->prompts().setPendingIdentifyImage(bars());
    open();
    EXPECT_FALSE(state->prompts().pendingIdentifyImage());
    ASSERT_TRUE(view->session().image());
    EXPECT_EQ(view->content()->currentWidget()->objectName(), QStringLiteral("workingView"));
    // A reading appears once recognition has finished on the worker pool.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->session().reading().has_value(); }, kEventuallyMs));
}

TEST_F(IdentifyViewTest, anImageDroppedOnTheWindowOpensTheSheetOnThatImage)
{
    SystemColorScheme system;
    MainWindow window(*state, settings, system, renderer);
    window.show();
    auto* area = window.findChild<DetailArea*>();
    ASSERT_TRUE(area);
    const QImage image = bars(240);
    QMimeData data;
    data.setImageData(image);
    const QPoint centre = area->rect().center();
    // An enter event comes before the drop, in the order a real drag delivers them.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_TRUE(drop.isAccepted());

    IdentifyView* sheet = window.identifyView();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(state->prompts().pendingIdentifyImage());
    ASSERT_TRUE(sheet->session().image());
    // The session holds the dropped image at its own size, 240 by 80.
    EXPECT_EQ(sheet->session().image()->size(), image.size());
    EXPECT_TRUE(sheet->session().working());
    // The program's own recognizer reads it; the test ends once the sheet has its outcome.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->session().working(); }, kEventuallyMs));
}

TEST_F(IdentifyViewTest, aPasteShowsTheWordItsCropConfidenceAndTheRankedFonts)
{
    // The focus family is cleared first, so finding "Cached Sans" there after the click proves the
    // click set it.
    state->google().setGoogleFocusFamily(std::nullopt);
    // Google search is switched on in the settings before open, so the session starts with it.
    settings.setValue(QString::fromLatin1(IdentifySession::kSearchGoogleKey), true);
    // The library lacks this name, so the Google family stays a row of its own beside the
    // library's face.
    cacheGoogleFamily(QStringLiteral("Cached Sans"));
    open();
    ASSERT_TRUE(showResults());
    IdentifyResultsPanel* panel = view->resultsPanel();
    EXPECT_EQ(panel->correctionField()->text(), QStringLiteral("Bonjour"));
    EXPECT_TRUE(panel->confidenceLabel()->isVisibleTo(panel));
    EXPECT_EQ(panel->confidenceLabel()->text(), QStringLiteral("Bonne confiance"));
    EXPECT_FALSE(panel->rematchButton()->isVisibleTo(panel));
    EXPECT_EQ(named<QWidget>(panel, "crop").size(), 1);
    EXPECT_EQ(named<QLabel>(panel, "matchCount").first()->text(), QStringLiteral("2 polices les plus proches"));
    // The setting is on: no button to turn it on.
    EXPECT_TRUE(named<QPushButton>(panel, "searchGoogleButton").isEmpty());

    // A library row and a Google row, only the Google one badged, each with its own help.
    ASSERT_EQ(panel->rows().size(), 2);
    QStringList help;
    QStringList families;
    int badges = 0;
    for (QWidget* row : panel->rows()) {
        // Every score ends with " %". Families and help are gathered into lists and sorted below,
        // since row order follows the ranking.
        EXPECT_TRUE(named<QLabel>(row, "percent").first()->text().endsWith(QStringLiteral(" %")));
        families.append(named<QLabel>(row, "family").first()->text());
        badges += named<QLabel>(row, "googleBadge").size();
        help.append(HoverHelp::anchorOf(row)->title());
    }
    families.sort();
    EXPECT_EQ(families, (QStringList { QStringLiteral("Cached Sans"), QStringLiteral("Glyphora Fixture") }));
    EXPECT_EQ(badges, 1);
    // Only the first score is in the tint colour, as the labels inside a row actually draw it.
    const auto drawnColour = [](QLabel* label) { return label->palette().color(label->foregroundRole()); };
    const QColor tint = Styles::accent(panel->palette());
    EXPECT_EQ(drawnColour(named<QLabel>(panel->rows().at(0), "percent").first()), tint);
    EXPECT_NE(drawnColour(named<QLabel>(panel->rows().at(1), "percent").first()), tint);
    EXPECT_EQ(
        drawnColour(named<QLabel>(panel->rows().at(1), "family").first()), Styles::secondaryLabel(panel->palette()));
    help.sort();
    EXPECT_EQ(help,
        (QStringList { QStringLiteral("Voir dans le catalogue Google Fonts, où vous pouvez l'installer"),
            QStringLiteral("Voir dans votre bibliothèque") }));
    // Each row draws the word in its own face, off the main thread.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Samples are drawn off the main thread, so the wait lasts until every row's label has
            // one.
            for (QWidget* row : panel->rows()) {
                auto* sample = row->findChild<SampleLabel*>(QStringLiteral("sample"));
                if (!sample || !sample->hasSample())
                    return false;
            }
            return true;
        },
        kEventuallyMs));

    // The Google row leads to the Google Fonts pane and closes the sheet.
    QWidget* googleRow = nullptr;
    // The badged row is the Google one; the loop picks it whatever its rank.
    for (QWidget* row : panel->rows()) {
        if (!named<QLabel>(row, "googleBadge").isEmpty())
            googleRow = row;
    }
    ASSERT_TRUE(googleRow);
    // Clicked at a fixed point inside the row, 40 pixels from its left edge and halfway down.
    QTest::mouseClick(googleRow, Qt::LeftButton, {}, QPoint(40, googleRow->height() / 2));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::googleFonts());
    EXPECT_EQ(state->google().googleFocusFamily(), QStringLiteral("Cached Sans"));
    EXPECT_FALSE(view->isVisible());
}

// An installed Google family was listed twice: as the library's and as Google's.
TEST_F(IdentifyViewTest, aGoogleFamilyTheLibraryHasIsOneRowThatLeadsToTheLibrary)
{
    settings.setValue(QString::fromLatin1(IdentifySession::kSearchGoogleKey), true);
    // The default name equals the library family, so the Google match and the library face end up
    // as one unbadged row that leads to the library.
    cacheGoogleFamily();
    open();
    ASSERT_TRUE(showResults());
    IdentifyResultsPanel* panel = view->resultsPanel();
    ASSERT_EQ(panel->rows().size(), 1);
    QWidget* row = panel->rows().first();
    EXPECT_EQ(named<QLabel>(row, "family").first()->text(), QStringLiteral("Glyphora Fixture"));
    EXPECT_TRUE(named<QLabel>(row, "googleBadge").isEmpty());
    EXPECT_EQ(HoverHelp::anchorOf(row)->title(), QStringLiteral("Voir dans votre bibliothèque"));
}

TEST_F(IdentifyViewTest, correctingTheWordOffersToCompareAgain)
{
    open();
    ASSERT_TRUE(showResults());
    IdentifyResultsPanel* panel = view->resultsPanel();
    QLineEdit* field = panel->correctionField();
    // Selecting all and then typing "B" replaces the read word. A single letter shows the compare
    // button but leaves it disabled; the full word "Bonsoir" enables it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("B"));
    // The one action of the row, in the prominent style.
    EXPECT_STREQ(panel->rematchButton()->metaObject()->className(), "ProminentButton");
    EXPECT_TRUE(panel->rematchButton()->isVisibleTo(panel));
    EXPECT_FALSE(panel->rematchButton()->isEnabled());
    EXPECT_FALSE(panel->confidenceLabel()->isVisibleTo(panel));
    QTest::keyClicks(field, QStringLiteral("onsoir"));
    EXPECT_TRUE(panel->rematchButton()->isEnabled());
    // Return in the field starts the new comparison.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->session().reading() && view->session().reading()->word == QLatin1String("Bonsoir"); },
        kEventuallyMs));
    // The reading changes to the corrected word first; working ends once the new ranking is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->session().working(); }, kEventuallyMs));
    // The panel is looked up again after the comparison rather than through the earlier pointer.
    panel = view->resultsPanel();
    EXPECT_EQ(panel->correctionField()->text(), QStringLiteral("Bonsoir"));
    EXPECT_TRUE(panel->confidenceLabel()->isVisibleTo(panel));
    EXPECT_FALSE(panel->rematchButton()->isVisibleTo(panel));

    // The library row reveals its face in the whole library.
    ASSERT_EQ(panel->rows().size(), 1);
    // Only the library row comes back here; clicking it selects the face and the whole-library
    // sidebar entry, and closes the sheet.
    QTest::mouseClick(panel->rows().first(), Qt::LeftButton, {}, QPoint(40, panel->rows().first()->height() / 2));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Regular"));
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(IdentifyViewTest, whatTheFontGetsTheCropOnTheClipboardAndItsPageOpened)
{
    open();
    ASSERT_TRUE(showResults());
    QList<QUrl> opened;
    // The opener records links instead of opening them, and it reports success.
    view->resultsPanel()->setUrlOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    named<QPushButton>(view.get(), "whatTheFontButton").first()->click();
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://www.myfonts.com/pages/whatthefont")) });
    // The clipboard now holds the crop of the read word, the same size as the reading's crop, and
    // the sheet stays open.
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), view->session().reading()->crop.size());
    EXPECT_EQ(view->isVisible(), true);
}

TEST_F(IdentifyViewTest, theDropZoneShowsFailuresAndTheGoogleChoice)
{
    open();
    QWidget* zone = view->content()->currentWidget();
    EXPECT_EQ(zone->objectName(), QStringLiteral("dropScroll"));
    // Text without an image on the clipboard gives the error at once, on the drop zone.
    QGuiApplication::clipboard()->setText(QStringLiteral("du texte"));
    view->pasteFromClipboard();
    QLabel* error = named<QLabel>(view.get(), "error").first();
    EXPECT_TRUE(error->isVisibleTo(view.get()));
    EXPECT_EQ(error->text(), QStringLiteral("Le presse-papiers ne contient pas d'image."));

    // Turning the switch on with an empty catalogue offers to prepare it, not yet possible.
    EXPECT_EQ(named<QLabel>(view.get(), "catalogueCount").first()->text(),
        QStringLiteral("0 famille que vous n'avez pas forcément."));
    // The switch sets the session's Google search; with a catalogue of zero families, the prepare
    // button appears disabled.
    named<QAbstractButton>(view.get(), "googleSwitch").first()->click();
    EXPECT_TRUE(view->session().searchGoogle());
    QPushButton* prepare = named<QPushButton>(view.get(), "prepareButton").value(0);
    ASSERT_TRUE(prepare);
    EXPECT_FALSE(prepare->isEnabled());

    // With families ready, the choice says how many are.
    cacheGoogleFamily();
    // With one family cached, neither the prepare button nor the complete button is offered.
    EXPECT_TRUE(named<QPushButton>(view.get(), "prepareButton").isEmpty());
    EXPECT_TRUE(named<QPushButton>(view.get(), "completeButton").isEmpty());

    // A drop of something that is no image is taken and ignored.
    QMimeData text;
    text.setText(QStringLiteral("rien"));
    // load takes the mime data directly; text alone starts no analysis.
    view->load(&text);
    EXPECT_FALSE(view->session().working());
}

TEST_F(IdentifyViewTest, chooseAFileStartsInPicturesAndSaysWhyAFileGivesNoPicture)
{
    open();
    // Opens the chooser, records the folder it starts in, and simulates picking path by emitting
    // fileSelected; it then rejects the dialog to close it. An empty string means no dialog was
    // found.
    const auto choose = [this](const QString& path) {
        view->openFile();
        auto* dialog = view->findChild<QFileDialog*>();
        EXPECT_TRUE(dialog);
        if (!dialog)
            return QString();
        const QString startedIn = dialog->directory().absolutePath();
        emit dialog->fileSelected(path);
        dialog->reject();
        return startedIn;
    };
    // Without a Pictures folder the chooser starts at home, never in the working folder.
    const QString text = sandbox.path(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pas une image");
    file.close();
    EXPECT_EQ(choose(text), QDir(sandbox.home()).absolutePath());
    QLabel* error = named<QLabel>(view.get(), "error").first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->isVisibleTo(view.get()); }, kEventuallyMs));
    EXPECT_EQ(error->text(), QStringLiteral("Image illisible."));
    EXPECT_FALSE(view->session().working());

    // Once a Pictures folder exists, the chooser starts there instead of at home.
    ASSERT_TRUE(QDir().mkpath(sandbox.home() + QStringLiteral("/Pictures")));
    // 10001 by 10000 is 100,010,000 pixels, just over the hundred million the message states; a
    // one-bit image filled with zero keeps the saved file small.
    QImage picture(10001, 10000, QImage::Format_Mono);
    picture.fill(0);
    const QString large = sandbox.path(QStringLiteral("large.png"));
    ASSERT_TRUE(picture.save(large));
    EXPECT_EQ(choose(large), QDir(sandbox.home() + QStringLiteral("/Pictures")).absolutePath());
    // The error label is the same widget, so the wait is for its text to change from the previous
    // error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return error->text() != QStringLiteral("Image illisible."); }, kEventuallyMs));
    EXPECT_EQ(
        error->text(), QStringLiteral("Image trop grande : Glyphora lit les images jusqu'à 100 millions de pixels."));
    EXPECT_FALSE(view->session().working());
}

// Pasting an image file copied in a file manager (its address on the clipboard) said there was no image.
TEST_F(IdentifyViewTest, anImageFileCopiedInAFileManagerIsPasted)
{
    open();
    const QString picture = sandbox.path(QStringLiteral("capture.png"));
    ASSERT_TRUE(bars(260).save(picture));
    // The clipboard takes ownership of this mime data. It carries the file only as a URL list and
    // a file-manager "copy" entry, with no image data.
    auto* data = new QMimeData;
    data->setUrls({ QUrl::fromLocalFile(picture) });
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + QUrl::fromLocalFile(picture).toEncoded());
    QGuiApplication::clipboard()->setMimeData(data);
    named<QPushButton>(view.get(), "pasteButton").first()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->content()->currentWidget()->objectName() == QLatin1String("resultsScroll"); },
        kEventuallyMs));
    ASSERT_TRUE(view->session().image());
    // A width of 260 shows the image was read from the file.
    EXPECT_EQ(view->session().image()->width(), 260);
    EXPECT_FALSE(view->session().error());
}

// Once a result was shown, a paste that failed showed nothing at all: the message waited for the drop zone.
TEST_F(IdentifyViewTest, aFailedPasteIsSaidWhateverTheSheetShows)
{
    const QString message = QStringLiteral("Le presse-papiers ne contient pas d'image.");
    // The labels the user sees that hold the message.
    const auto shown = [&] {
        // Counts the visible labels holding exactly the message: 1 means it is said once, 0 that
        // it is not shown.
        int count = 0;
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->isVisibleTo(view.get()) && label->text() == message)
                ++count;
        }
        return count;
    };
    const auto failedPaste = [&] {
        QGuiApplication::clipboard()->setText(QStringLiteral("du texte"));
        view->pasteFromClipboard();
    };

    // The drop zone, empty, then showing another failure.
    open();
    failedPaste();
    EXPECT_EQ(shown(), 1);
    // An empty recognizer result makes the next analysis end with no text detected, a different
    // failure on the drop zone.
    recognizer->setResult(TextRecognizer::Result {});
    QGuiApplication::clipboard()->setImage(bars());
    view->pasteFromClipboard();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->session().error() == QStringLiteral("Aucun texte détecté dans l'image."); }, kEventuallyMs));
    // The failed paste replaces that failure, and the message is still shown once.
    failedPaste();
    EXPECT_EQ(shown(), 1);

    // A result shown.
    recognizer->setResult(
        FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Bonjour"), { QRectF(0, 0, 1, 1) }) }));
    ASSERT_TRUE(showResults());
    EXPECT_EQ(shown(), 0);
    // After a result, a failed paste keeps the results page and shows the message on it.
    failedPaste();
    EXPECT_EQ(view->content()->currentWidget()->objectName(), QStringLiteral("resultsScroll"));
    EXPECT_EQ(shown(), 1);

    // An analysis under way, which still ends on its result; a new one clears the message.
    QSemaphore held;
    // The handler blocks the worker thread on the semaphore until release, holding the sheet on
    // its working page while the failed paste is tried.
    recognizer->handler = [&](const QImage&) {
        held.acquire();
        return FakeTextRecognizer::lines(
            { FakeTextRecognizer::line(QStringLiteral("Bonsoir"), { QRectF(0, 0, 1, 1) }) });
    };
    QGuiApplication::clipboard()->setImage(bars(280));
    view->pasteFromClipboard();
    // While the held analysis keeps the working page up, no label shows the message.
    EXPECT_EQ(view->content()->currentWidget()->objectName(), QStringLiteral("workingView"));
    EXPECT_EQ(shown(), 0);
    failedPaste();
    EXPECT_EQ(shown(), 1);
    // Released only after the failed paste, so that paste happened while the analysis was under
    // way.
    held.release();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->session().reading() && view->session().reading()->word == QLatin1String("Bonsoir"); },
        kEventuallyMs));
    // Cleared so the recognizer goes back to its set result.
    recognizer->handler = nullptr;
}

// The chooser offered every format Qt reads, drawings included, which identification then refused.
TEST(IdentifyViewFilter, theChooserOffersOnlyThePicturesIdentificationReads)
{
    // Static, so the chooser's filter is checked without a view.
    const QString filter = IdentifyView::imageFileFilter();
    for (const char* pattern : { "*.png", "*.jpg", "*.jpeg", "*.gif", "*.bmp" })
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    for (const char* pattern : { "*.svg", "*.svgz", "*.ico", "*.xpm", "*.pbm" })
        EXPECT_FALSE(filter.contains(QLatin1String(pattern))) << pattern;
}

// A second image once showed its ranks 7 to 12 first: the list came while the results page was hidden
// behind the working page, whose scroll area kept the first list's position.
TEST_F(IdentifyViewTest, aNewResultListStartsAtItsTopWhereverThePreviousOneWasScrolled)
{
    // Twelve fixture faces, each drawable as itself: a list longer than the sheet.
    struct Face {
        const char* file;
        const char* postScriptName;
        const char* family;
    };
    const Face faces[] = {
        { "plain-regular.ttf", "GlyphoraFixture-Regular", "Glyphora Fixture" },
        { "plain-bold.ttf", "GlyphoraFixture-Bold", "Glyphora Fixture" },
        { "plain-italic.ttf", "GlyphoraFixture-Italic", "Glyphora Fixture" },
        { "fstype-restricted.ttf", "GlyphoraRestricted-Regular", "Glyphora Restricted" },
        { "measure-serif.ttf", "ProbeAlpha-Regular", "Probe Alpha" },
        { "measure-slab.ttf", "ProbeBeta-Regular", "Probe Beta" },
        { "measure-sans.ttf", "ProbeGamma-Regular", "Probe Gamma" },
        { "no-capital-i.ttf", "ProbeDelta-Regular", "Probe Delta" },
        { "mono.ttf", "GlyphoraFixed-Regular", "Glyphora Fixed" },
        { "color.ttf", "GlyphoraColour-Regular", "Glyphora Colour" },
        { "french-cyrillic.ttf", "GlyphoraMulti-Regular", "Glyphora Multi" },
        { "variable-named-instances.ttf", "GlyphoraVariable-Regular", "Glyphora Variable" },
    };
    QList<FontRecord> records;
    for (const Face& face : faces) {
        FontRecord record;
        record.postScriptName = QString::fromLatin1(face.postScriptName);
        record.family = QString::fromLatin1(face.family);
        // The style is the text after the dash: "GlyphoraFixture-Bold" gives "Bold".
        record.style = record.postScriptName.section(QLatin1Char('-'), 1);
        record.filePath = Sandbox::fixture(QString::fromLatin1(face.file));
        records.append(record);
    }
    AppStateLibraryTestAccess::install(*state, records);
    open();
    ASSERT_TRUE(showResults());
    // More than six rows make a list taller than the sheet, so it can scroll.
    ASSERT_GT(view->resultsPanel()->rows().size(), 6);
    auto* scroll = view->content()->findChild<QScrollArea*>(QStringLiteral("resultsScroll"));
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    // The scroll bar's maximum becomes non-zero only after the rows are laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, kEventuallyMs));
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);

    // A second image, then a corrected word: each new list shows its first rank first.
    recognizer->setResult(
        FakeTextRecognizer::lines({ FakeTextRecognizer::line(QStringLiteral("Salut"), { QRectF(0, 0, 1, 1) }) }));
    // Five bars on an image 260 wide give another image, and so another analysis and another list.
    QGuiApplication::clipboard()->setImage(bars(260, 5));
    view->pasteFromClipboard();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !view->session().working() && view->session().reading()->word == QLatin1String("Salut"); },
        kEventuallyMs));
    // Delivers posted events so that any queued layout or scroll change has landed before the
    // position is read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar->value(), 0);

    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 0);
    // Correcting and rematching through the session directly, with no panel input, must also bring
    // the list back to its top.
    view->session().setCorrectedWord(QStringLiteral("Salue"));
    view->session().rematch();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !view->session().working() && view->session().reading()->word == QLatin1String("Salue"); },
        kEventuallyMs));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(bar->value(), 0);
}
