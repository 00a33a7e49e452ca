// The identify sheet's working state: analyses and re-matches, their order, the inputs' failures, the
// Google scope and the way to a matched font.
#include "app/IdentifySession.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/Prompts.h"
#include "google/GoogleSubsets.h"
#include "platform/FileAddresses.h"
#include "platform/Settings.h"
#include "similarity/GoogleIdentifyIndex.h"

#include "Eventually.h"
#include "FakeFontRegistry.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "FakeTextRecognizer.h"
#include "FifoReads.h"
#include "LibraryTestSupport.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <functional>

namespace {

// The whole picture in normalized coordinates, used as the box of a faked reading line.
const QRectF kWhole(0, 0, 1, 1);

// Draws count black bars on white, 80 pixels high. The width is cut into 2*count+1 equal steps so
// that bars and gaps alternate. Example: bars(300) gives a step of 20 and seven bars 20 wide at x
// = 20, 60, … 260, from y = 16 to 64. The width then tells the test pictures apart.
QImage bars(int width, int count = 7)
{
    QImage image(width, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int step = width / (2 * count + 1);
    for (int i = 0; i < count; ++i)
        painter.fillRect(QRect((2 * i + 1) * step, 16, step, 48), Qt::black);
    return image;
}

// The single library record, over the shared fixture file. Its PostScript name is the id the
// library matches report.
FontRecord fixtureRecord()
{
    FontRecord record;
    record.postScriptName = QStringLiteral("GlyphoraFixture-Regular");
    record.family = QStringLiteral("Glyphora Fixture");
    record.style = QStringLiteral("Regular");
    record.filePath = Sandbox::fixture(QStringLiteral("plain-regular.ttf"));
    return record;
}

class IdentifySessionTest : public ::testing::Test {
protected:
    IdentifySessionTest()
    {
        // The HTTP client starts offline. Only the catalogue test turns it on and answers one
        // fixed address.
        client->setOffline(true);
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withRegistries(&userRegistry, &processRegistry)
                    .withHttpClient(client)
                    .build();
        // By default the recognizer reads "Bonjour" across the whole picture.
        AppStateLibraryTestAccess::install(*state, { fixtureRecord() });
        recognizer->setResult(read(QStringLiteral("Bonjour")));
        session = makeSession();
    }

    // The session goes first and then both pools are drained, so no task on a pool thread is still
    // running when the state and fakes below are destroyed.
    ~IdentifySessionTest() override
    {
        session.reset();
        workPool.waitForDone();
        matchPool.waitForDone();
    }

    // Tests can replace the session over the same state, and every new session shares the
    // fixture's recognizer, pools and scheduler.
    std::unique_ptr<IdentifySession> makeSession()
    {
        IdentifySession::Services services;
        services.recognizer = recognizer;
        services.workPool = &workPool;
        services.matchPool = &matchPool;
        services.scheduler = &scheduler;
        return std::make_unique<IdentifySession>(*state, settings, services);
    }

    static TextRecognizer::Result read(const QString& text)
    {
        return FakeTextRecognizer::lines({ FakeTextRecognizer::line(text, { kWhole }) });
    }

    // Results are published by the scheduler once the work has ended: its zero-delay actions run at each turn.
    bool publishes(const std::function<bool()>& condition)
    {
        // Advancing by zero runs the actions already due without moving virtual time, and it is
        // repeated at each poll until the condition holds.
        return QTest::qWaitFor(
            [&] {
                scheduler.advance(std::chrono::milliseconds(0));
                return condition();
            },
            kEventuallyMs);
    }

    bool settle()
    {
        return publishes([&] { return !session->working(); });
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    // Reading and matching run on separate pools, and tests drain each one to know that its work
    // has ended.
    QThreadPool workPool;
    QThreadPool matchPool;
    StateBuilder builder;
    std::unique_ptr<AppState> state;
    std::unique_ptr<IdentifySession> session;
};

} // namespace

// A first analysis moves the content from drop to working to results. The count of 1 is the one
// library face, and the corrected word starts equal to the reading.
TEST_F(IdentifySessionTest, anAnalysisReadsTheWordAndRanksTheLibrary)
{
    EXPECT_EQ(session->content(), IdentifySession::Content::drop);
    session->analyze(bars(300));
    EXPECT_EQ(session->content(), IdentifySession::Content::working);
    EXPECT_EQ(session->comparisonCount(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(session->content(), IdentifySession::Content::results);
    ASSERT_TRUE(session->reading());
    EXPECT_EQ(session->reading()->word, QStringLiteral("Bonjour"));
    EXPECT_EQ(session->correctedWord(), QStringLiteral("Bonjour"));
    EXPECT_TRUE(session->correctionIsReading());
    ASSERT_EQ(session->matches().size(), 1);
    EXPECT_EQ(session->matches().first().source->id(), QStringLiteral("GlyphoraFixture-Regular"));
}

TEST_F(IdentifySessionTest, anEarlierAnalysisFinishingLastNoLongerReplacesTheLaterOne)
{
    // Each picture is held in the recognizer until the test lets it go.
    QSemaphore first;
    QSemaphore second;
    std::atomic<int> finished { 0 };
    // Each picture blocks on the semaphore chosen by its width: 300 on first and 320 on second.
    // The later analysis can thus be finished before the earlier one.
    recognizer->handler = [&](const QImage& image) {
        (image.width() == 300 ? first : second).acquire();
        ++finished;
        return read(image.width() == 300 ? QStringLiteral("Premier") : QStringLiteral("Second"));
    };
    session->analyze(bars(300));
    session->analyze(bars(320));
    second.release();
    ASSERT_TRUE(publishes([&] { return session->reading().has_value(); }));
    EXPECT_EQ(session->reading()->word, QStringLiteral("Second"));
    EXPECT_FALSE(session->working());

    // The earlier analysis is now let go. Draining the pool and giving several turns to the event
    // loop and the scheduler lets any late result reach publication before the checks.
    first.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }, kEventuallyMs));
    workPool.waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    scheduler.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(session->reading()->word, QStringLiteral("Second"));
    EXPECT_EQ(session->reading()->crop.width(), 320);
    EXPECT_EQ(session->image()->width(), 320);
}

TEST_F(IdentifySessionTest, inputsWithoutAUsableImageOnlySetTheMessageHugeImagesIncluded)
{
    struct Case {
        const char* what;
        std::function<void(IdentifySession&)> act;
        QString error;
    };
    // 10001 × 10000 is 100,010,000 pixels, just over the limit. Format_Mono keeps the buffer near
    // 12.5 MB at one bit per pixel.
    const Case cases[] = {
        { "a paste without an image", [](IdentifySession& s) { s.paste(nullptr); },
            QStringLiteral("Le presse-papiers ne contient pas d'image.") },
        { "a null image", [](IdentifySession& s) { s.analyze(QImage()); }, QStringLiteral("Image illisible.") },
        { "more than 100 million pixels",
            [](IdentifySession& s) { s.analyze(QImage(10001, 10000, QImage::Format_Mono)); },
            QStringLiteral("Image illisible.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh session per case, so each input meets an empty sheet.
        session = makeSession();
        c.act(*session);
        EXPECT_EQ(session->error(), c.error);
        EXPECT_FALSE(session->working());
        EXPECT_FALSE(session->image());
        EXPECT_EQ(session->content(), IdentifySession::Content::drop);
    }
    // Over results, the message is set and the results stay; comparing again clears it.
    session->analyze(bars(300));
    ASSERT_TRUE(settle());
    session->paste(nullptr);
    EXPECT_EQ(session->content(), IdentifySession::Content::results);
    EXPECT_TRUE(session->error());
    session->setCorrectedWord(QStringLiteral("Bonsoir"));
    session->rematch();
    EXPECT_FALSE(session->error());
    ASSERT_TRUE(settle());
    session->paste(nullptr);
    EXPECT_TRUE(session->error());
    session->reset();
    EXPECT_EQ(session->content(), IdentifySession::Content::drop);
    EXPECT_FALSE(session->error());
    EXPECT_FALSE(session->image());
}

// A file manager copies a file as its address, no picture: such a paste said the clipboard held no image.
TEST_F(IdentifySessionTest, aFileCopiedInAFileManagerIsPastedAsADroppedFileIsRead)
{
    const QString picture = sandbox.path(QStringLiteral("capture.png"));
    ASSERT_TRUE(bars(280).save(picture));
    const QString notes = sandbox.path(QStringLiteral("notes.txt"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("pas une image") > 0);
    text.close();
    const QString fifo = sandbox.path(QStringLiteral("fifo.png"));
    ASSERT_TRUE(makeFifo(fifo));
    // Strings starting with '/' become local file URLs, and the others are parsed as given.
    const auto addresses = [](const QStringList& texts) {
        QList<QUrl> urls;
        for (const QString& address : texts)
            urls.append(address.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(address) : QUrl(address));
        return urls;
    };
    // The GNOME list is the word "copy" on its own line, then the encoded file URL.
    const QByteArray gnome = "copy\n" + QUrl::fromLocalFile(picture).toEncoded() + "\n";
    const QString noImage = QStringLiteral("Le presse-papiers ne contient pas d'image.");

    struct Case {
        const char* what;
        QList<QUrl> uriList;
        QByteArray gnomeList; // x-special/gnome-copied-files
        QImage image;
        QString text;
        int analysedWidth; // 0: no analysis
        QString error;
    };
    // Only the first address decides: { picture, notes } analyses the 280 picture, while { notes,
    // picture } is unreadable. A web address falls back to the image data if there is any. A path
    // given as plain text is not taken as a file.
    const Case cases[] = {
        { "an image file's address", addresses({ picture, notes }), {}, {}, {}, 280, {} },
        { "GNOME's list alone", {}, gnome, {}, {}, 280, {} },
        { "the address of a file that is no image", addresses({ notes, picture }), {}, {}, {}, 0,
            QStringLiteral("Image illisible.") },
        { "the address of a FIFO, never waited on", addresses({ fifo }), {}, {}, {}, 0,
            QStringLiteral("Image illisible.") },
        { "a web address and its picture", addresses({ QStringLiteral("https://example.org/a.png") }), {}, bars(260),
            {}, 260, {} },
        { "a web address alone", addresses({ QStringLiteral("https://example.org/a.png") }), {}, {}, {}, 0, noImage },
        { "a path as plain text", {}, {}, {}, picture, 0, noImage },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session = makeSession();
        QMimeData data;
        if (!c.uriList.isEmpty())
            data.setUrls(c.uriList);
        if (!c.gnomeList.isEmpty())
            data.setData(QString::fromLatin1(FileAddresses::kGnomeCopiedFiles), c.gnomeList);
        if (!c.image.isNull())
            data.setImageData(c.image);
        if (!c.text.isEmpty())
            data.setText(c.text);
        session->paste(&data);
        // Waits until a message or a reading appears. An analysed width of 0 means no image was
        // taken.
        ASSERT_TRUE(publishes([&] { return session->error() || session->reading(); }));
        EXPECT_EQ(session->error().value_or(QString()), c.error);
        EXPECT_FALSE(session->working());
        EXPECT_EQ(session->image() ? session->image()->width() : 0, c.analysedWidth);
    }
}

// A dropped file that turned out no image during an analysis left the sheet working for ever: the file
// had taken the analysis's turn to publish.
TEST_F(IdentifySessionTest, aFileFoundUnreadableDuringAnAnalysisLeavesItToPublish)
{
    QSemaphore held;
    recognizer->handler = [&](const QImage&) {
        held.acquire();
        return read(QStringLiteral("Bonjour"));
    };
    // The analysis is held in the recognizer while the text file is given. The file's message
    // appears, but the analysis keeps working and then publishes its own 300-wide image.
    session->analyze(bars(300));
    const QString notes = sandbox.path(QStringLiteral("notes.txt"));
    QFile text(notes);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("pas une image") > 0);
    text.close();
    session->analyzeFile(notes);
    ASSERT_TRUE(publishes([&] { return session->error().has_value(); }));
    EXPECT_EQ(session->error(), QStringLiteral("Image illisible."));
    EXPECT_TRUE(session->working());
    held.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(session->content(), IdentifySession::Content::results);
    EXPECT_EQ(session->image()->width(), 300);
}

TEST_F(IdentifySessionTest, aReadingFailureReturnsToTheDropZoneWithItsDescription)
{
    struct Case {
        const char* what;
        TextRecognizer::Result result;
        QString error;
    };
    const Case cases[] = {
        { "nothing read", TextRecognizer::Result {}, QStringLiteral("Aucun texte détecté dans l'image.") },
        { "the recognizer's own failure", TextRecognizer::Result { {}, QStringLiteral("Panne du lecteur") },
            QStringLiteral("Panne du lecteur") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left a failing result, so each case resets the recognizer to a good
        // reading before its first analysis.
        recognizer->setResult(read(QStringLiteral("Bonjour")));
        session = makeSession();
        session->analyze(bars(300));
        ASSERT_TRUE(settle());
        // The second analysis on a 310-wide picture fails. An empty result gives the stock
        // message, and the recognizer's own text is passed through as is.
        recognizer->setResult(c.result);
        session->analyze(bars(310));
        ASSERT_TRUE(settle());
        EXPECT_EQ(session->error(), c.error);
        EXPECT_FALSE(session->reading());
        EXPECT_EQ(session->content(), IdentifySession::Content::drop);
        // The image of the last analysis that could start, and the old matches, stay.
        EXPECT_EQ(session->image()->width(), 310);
        EXPECT_EQ(session->matches().size(), 1);
    }
}

TEST_F(IdentifySessionTest, aRematchComparesTheCorrectedWordAndKeepsWhatWasTyped)
{
    session->analyze(bars(300));
    ASSERT_TRUE(settle());
    // The number of reads is recorded so the test can show that a rematch never calls the
    // recognizer again.
    const int reads = recognizer->calls();

    // Neither the single letter "B" nor blanks alone can be rematched, and rematch then starts
    // nothing.
    session->setCorrectedWord(QStringLiteral("B"));
    EXPECT_FALSE(session->correctionIsReading());
    EXPECT_FALSE(session->canRematch());
    session->rematch();
    EXPECT_FALSE(session->working());
    session->setCorrectedWord(QStringLiteral("  \t "));
    EXPECT_FALSE(session->canRematch());

    // The comparison with the reading ignores surrounding blanks, so " Bonjour\t" still counts as
    // the reading.
    session->setCorrectedWord(QStringLiteral(" Bonjour\t"));
    EXPECT_TRUE(session->correctionIsReading());
    session->setCorrectedWord(QStringLiteral("  Bonsoir "));
    EXPECT_FALSE(session->correctionIsReading());
    EXPECT_TRUE(session->canRematch());
    session->rematch();
    EXPECT_TRUE(session->working());
    ASSERT_TRUE(settle());
    EXPECT_EQ(recognizer->calls(), reads);
    // The new reading takes the trimmed word, while correctedWord keeps the text exactly as typed,
    // blanks included.
    EXPECT_EQ(session->reading()->word, QStringLiteral("Bonsoir"));
    EXPECT_EQ(session->correctedWord(), QStringLiteral("  Bonsoir "));
    EXPECT_TRUE(session->correctionIsReading());
    EXPECT_EQ(session->matches().size(), 1);
}

TEST_F(IdentifySessionTest, workEndingBeforeItIsAwaitedIsNoLongerPublishedInsideTheCallThatStartedIt)
{
    // Whether the work ends before or after the call that started it returns is up to the machine; what
    // the caller sees is not: working, until the scheduler's next turn publishes the outcome.
    const std::function<void()> starts[] = {
        [&] { session->analyze(bars(300)); },
        [&] {
            session->setCorrectedWord(QStringLiteral("Bonsoir"));
            session->rematch();
        },
    };
    for (const std::function<void()>& start : starts) {
        // The pending count is taken before the start, so the wait below ends once the publication
        // has been queued as a new scheduler action.
        const int pending = scheduler.pendingCount();
        start();
        EXPECT_TRUE(session->working());
        workPool.waitForDone();
        matchPool.waitForDone();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return scheduler.pendingCount() > pending || !session->working(); }, kEventuallyMs));
        // The work has ended and its publication is queued, yet the session stays working until
        // the scheduler's zero advance runs it.
        EXPECT_TRUE(session->working());
        EXPECT_EQ(session->content(), IdentifySession::Content::working);
        scheduler.advance(std::chrono::milliseconds(0));
        EXPECT_FALSE(session->working());
        EXPECT_EQ(session->content(), IdentifySession::Content::results);
    }
}

TEST_F(IdentifySessionTest, openingAMatchShowsItWhereItLivesThenAsksToClose)
{
    QSignalSpy dismissed(session.get(), &IdentifySession::dismissRequested);
    QFile font(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    // A match built from the font's bytes in memory under a family name opens the Google list. The
    // library match below, built from a record, opens the whole library.
    const ImageIdentify::Match google {
        std::make_shared<const FontSource>(QStringLiteral("Glyphora Fixture"), *MemoryFont::open(font.readAll())), 0.5f
    };
    session->open(google);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::googleFonts());
    EXPECT_EQ(state->google().googleFocusFamily(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(dismissed.count(), 1);

    const ImageIdentify::Match library { std::make_shared<const FontSource>(fixtureRecord()), 0.5f };
    session->open(library);
    EXPECT_EQ(state->browsing().sidebarSelection(), SidebarSelection::all());
    EXPECT_EQ(state->browsing().selectedFamily(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(state->browsing().selectedFace(), QStringLiteral("GlyphoraFixture-Regular"));
    EXPECT_EQ(state->browsing().scrollTarget(), QStringLiteral("Glyphora Fixture"));
    // Each open asks once to dismiss the sheet, so the count rises by one per open.
    EXPECT_EQ(dismissed.count(), 2);
}

TEST_F(IdentifySessionTest, scoresShowAsWholePercentagesRoundedHalfAwayFromZero)
{
    // Worked roundings: 0.125 is 12.5 and goes to 13, 0.875 is 87.5 and goes to 88, and 0.8749 is
    // 87.49 and stays 87.
    const std::pair<float, int> cases[]
        = { { 1.0f, 100 }, { 0.125f, 13 }, { 0.0f, 0 }, { 0.8749f, 87 }, { 0.875f, 88 } };
    for (const auto& [score, percent] : cases)
        EXPECT_EQ(IdentifySession::percent(score), percent) << score;
    EXPECT_EQ(IdentifySession::whatTheFontAddress(), QUrl(QStringLiteral("https://www.myfonts.com/pages/whatthefont")));
}

TEST_F(IdentifySessionTest, theSheetLoadsTheCatalogueAndItsCachedSubsetsAndTakesThePendingImage)
{
    const QUrl metadata(QStringLiteral("https://fonts.google.com/metadata/fonts"));
    QJsonArray families;
    for (const char* name : { "Cached Sans", "Remote Serif" })
        families.append(QJsonObject { { QStringLiteral("family"), QString::fromLatin1(name) } });
    client->setOffline(false);
    // Two catalogue families are served, but only Cached Sans gets a subset file written below.
    // The ready count of 1 comes from that file.
    client->answer(
        metadata, 200, QJsonDocument(QJsonObject { { QStringLiteral("familyMetadataList"), families } }).toJson());
    // cacheFile returns an optional that is dereferenced here, so this family name must map to a
    // cache path.
    QFile cached(*GoogleSubsets::cacheFile(QStringLiteral("Cached Sans")));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    QFile font(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    cached.write(font.readAll());
    cached.close();

    state->prompts().setPendingIdentifyImage(bars(300));
    // appear takes the pending image out of the prompts and starts analysing it. The catalogue is
    // fetched with a single request.
    session->appear();
    EXPECT_FALSE(state->prompts().pendingIdentifyImage());
    EXPECT_TRUE(session->working());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->google().googleIdentify().readyCount() == 1; }, kEventuallyMs));
    EXPECT_EQ(state->google().googleCatalog().size(), 2);
    EXPECT_EQ(client->requests.size(), 1);

    // Searching Google is off: the ready family is no candidate and is not counted.
    ASSERT_TRUE(settle());
    // With Google search off, the count and the candidates cover only the library face.
    EXPECT_EQ(session->comparisonCount(), 1);
    EXPECT_EQ(session->candidates().size(), 1);
    EXPECT_EQ(session->matches().size(), 1);

    // Turned on (and kept in the defaults), it adds the family, which the next analysis ranks too.
    session->setSearchGoogle(true);
    EXPECT_EQ(settings.boolean(QString::fromLatin1(IdentifySession::kSearchGoogleKey)), true);
    EXPECT_EQ(session->comparisonCount(), 2);
    session->searchGoogleToo();
    ASSERT_TRUE(settle());
    QStringList ids;
    for (const ImageIdentify::Match& match : session->matches())
        ids.append(match.source->id());
    ids.sort();
    EXPECT_EQ(ids, (QStringList { QStringLiteral("GlyphoraFixture-Regular"), QStringLiteral("google:Cached Sans") }));
    // A new session reads the stored setting, so the search stays on.
    EXPECT_TRUE(makeSession()->searchGoogle());
}

TEST_F(IdentifySessionTest, buildingTheGoogleFamiliesAnalysesTheImageAgain)
{
    session->analyze(bars(300));
    ASSERT_TRUE(settle());
    session->setCorrectedWord(QStringLiteral("Bonsoir"));
    const int reads = recognizer->calls();
    // Offline, the build gets nothing, says so, and the image is read again all the same.
    session->buildGoogleIndex();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer->calls() == reads + 1; }, kEventuallyMs));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(state->google().googleIdentify().lastError());
    EXPECT_EQ(session->correctedWord(), QStringLiteral("Bonjour"));
}
