#include "google/GooglePreviewStore.h"
#include "google/GoogleSubsets.h"

#include "platform/Paths.h"

#include "Eventually.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "GoogleTestSupport.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

using namespace google_test;

namespace {

const QUrl kFontURL(QStringLiteral("https://fonts.gstatic.com/l/font?kit=preview"));

struct StoreFixture {
    Sandbox sandbox;
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    QThreadPool pool;

    StoreFixture()
    {
        // Every stylesheet names the one font, which is a real one.
        client->handler = [](const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
            if (request.url.path() == QLatin1String("/css2"))
                return HttpClient::Response::answered(200, "src: url(" + kFontURL.toEncoded() + ");");
            return std::nullopt;
        };
        client->answer(kFontURL, 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
    }

    QList<QUrlQuery> stylesheetQueries() const
    {
        QList<QUrlQuery> queries;
        for (const HttpClient::Request& request : std::as_const(client->requests)) {
            if (request.url.path() == QLatin1String("/css2"))
                queries.append(QUrlQuery(request.url));
        }
        return queries;
    }
};

bool settled(const GooglePreviewStore& store, const QString& family)
{
    return QTest::qWaitFor([&] { return !store.isPending(family); }, kEventuallyMs);
}

} // namespace

TEST(GooglePreviewStore, aFamilyIsFetchedOnceHowEverManyViewsAskForIt)
{
    StoreFixture fixture;
    GooglePreviewStore store(fixture.client, &fixture.pool);
    QSignalSpy added(&store, &GooglePreviewStore::descriptorAdded);
    const int familiesBefore = QFontDatabase::families().size();
    const GoogleFontFamily probe = family(QStringLiteral("Probe"));

    fixture.client->hold();
    store.request(probe);
    store.request(probe);
    EXPECT_TRUE(store.isPending(QStringLiteral("Probe")));
    EXPECT_FALSE(store.descriptor(QStringLiteral("Probe")));
    fixture.client->release();
    ASSERT_TRUE(settled(store, QStringLiteral("Probe")));

    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().toString(), QStringLiteral("Probe"));
    const std::optional<MemoryFont> font = store.descriptor(QStringLiteral("Probe"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(store.descriptors().size(), 1);
    EXPECT_EQ(fixture.client->requests.size(), 2);

    store.request(probe);
    EXPECT_FALSE(store.isPending(QStringLiteral("Probe")));
    EXPECT_EQ(fixture.client->requests.size(), 2);
    // Held in memory only: no font list of the program or the system sees it.
    EXPECT_EQ(QFontDatabase::families().size(), familiesBefore);
}

// On a slow server the queued previews ran out of time and stayed "Aperçu indisponible" for the whole
// session, even once the server answered again: a failed family waits, longer after each failure but never
// more than the longest wait, and is then fetched again on the next request; the store says at once that a
// fetch failed, and when the wait is over.
TEST(GooglePreviewStore, aFamilyThatFailedIsFetchedAgainAfterABoundedWait_mendedFailedForTheSession)
{
    StoreFixture fixture;
    FakeScheduler scheduler;
    fixture.client->answer(kFontURL, 200, "<!DOCTYPE html><html></html>");
    GooglePreviewStore store(fixture.client, &fixture.pool, &scheduler);
    QSignalSpy failed(&store, &GooglePreviewStore::previewFailed);
    QSignalSpy due(&store, &GooglePreviewStore::retryDue);
    const GoogleFontFamily probe = family(QStringLiteral("Probe"));
    const auto fontRequests = [&] {
        return std::count_if(fixture.client->requests.cbegin(), fixture.client->requests.cend(),
            [](const HttpClient::Request& request) { return request.url == kFontURL; });
    };

    // Each failure waits twice as long as the one before, up to the longest wait.
    const std::chrono::milliseconds waits[] = { GooglePreviewStore::kFirstRetry, 2 * GooglePreviewStore::kFirstRetry,
        4 * GooglePreviewStore::kFirstRetry, 8 * GooglePreviewStore::kFirstRetry, 16 * GooglePreviewStore::kFirstRetry,
        GooglePreviewStore::kLongestRetry, GooglePreviewStore::kLongestRetry };
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        SCOPED_TRACE(i);
        store.request(probe);
        ASSERT_TRUE(settled(store, QStringLiteral("Probe")));
        EXPECT_TRUE(store.hasFailed(QStringLiteral("Probe")));
        EXPECT_EQ(failed.size(), static_cast<qsizetype>(i + 1)) << "said at once";
        EXPECT_EQ(store.retryDelay(QStringLiteral("Probe")), waits[i]);
        const qsizetype fetched = fontRequests();

        // Asked again during the wait (every redraw of a card): nothing starts.
        scheduler.advance(waits[i] - std::chrono::milliseconds(1));
        store.request(probe);
        EXPECT_FALSE(store.isPending(QStringLiteral("Probe")));
        EXPECT_EQ(fontRequests(), fetched);
        EXPECT_EQ(due.size(), static_cast<qsizetype>(i));
        scheduler.advance(std::chrono::milliseconds(1));
        ASSERT_EQ(due.size(), static_cast<qsizetype>(i + 1));
        EXPECT_EQ(due.last().first().toString(), QStringLiteral("Probe"));
        EXPECT_TRUE(store.hasFailed(QStringLiteral("Probe"))) << "until a view asks again";
    }

    // The server recovers: the next request brings the font.
    fixture.client->answer(kFontURL, 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
    QSignalSpy added(&store, &GooglePreviewStore::descriptorAdded);
    store.request(probe);
    ASSERT_TRUE(settled(store, QStringLiteral("Probe")));
    EXPECT_FALSE(store.hasFailed(QStringLiteral("Probe")));
    EXPECT_EQ(added.size(), 1);
    EXPECT_TRUE(store.descriptor(QStringLiteral("Probe")));
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// A refresh the user asks for ends the waits at once and starts the count of failures over.
TEST(GooglePreviewStore, retryFailedEndsEveryWaitAtOnce)
{
    StoreFixture fixture;
    FakeScheduler scheduler;
    fixture.client->answer(kFontURL, 200, "<!DOCTYPE html><html></html>");
    GooglePreviewStore store(fixture.client, &fixture.pool, &scheduler);
    for (const QString& name : { QStringLiteral("One"), QStringLiteral("Two") }) {
        store.request(family(name));
        store.request(family(name));
        ASSERT_TRUE(settled(store, name));
        store.request(family(name));
    }
    ASSERT_TRUE(settled(store, QStringLiteral("One")) && settled(store, QStringLiteral("Two")));
    EXPECT_EQ(scheduler.pendingCount(), 2);

    QSignalSpy due(&store, &GooglePreviewStore::retryDue);
    store.retryFailed();
    EXPECT_EQ(due.size(), 2);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    fixture.client->answer(kFontURL, 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
    store.request(family(QStringLiteral("One")));
    EXPECT_TRUE(store.isPending(QStringLiteral("One")));
    ASSERT_TRUE(settled(store, QStringLiteral("One")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("One")));

    fixture.client->answer(kFontURL, 200, "<!DOCTYPE html><html></html>");
    store.request(family(QStringLiteral("Two")));
    ASSERT_TRUE(settled(store, QStringLiteral("Two")));
    EXPECT_EQ(store.retryDelay(QStringLiteral("Two")), GooglePreviewStore::kFirstRetry) << "counted from one again";
}

TEST(GooglePreviewStore, asksForTheAlphabetAndTheShownNameInTheRegularOrNearestWeight)
{
    StoreFixture fixture;
    GooglePreviewStore store(fixture.client, &fixture.pool);
    GoogleFontFamily light = family(QStringLiteral("Light Probe"), { QStringLiteral("300"), QStringLiteral("700") });
    light.displayName = QString();
    GoogleFontFamily named = family(QStringLiteral("Noto Sans JP"));
    named.displayName = QStringLiteral("Noto Sans Japanese");
    store.request(light);
    ASSERT_TRUE(settled(store, light.family));
    store.request(named);
    ASSERT_TRUE(settled(store, named.family));

    const QList<QUrlQuery> queries = fixture.stylesheetQueries();
    ASSERT_EQ(queries.size(), 2);
    const QString& alphabet = GoogleSubsets::identificationAlphabet();
    EXPECT_EQ(queries.at(0).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded),
        QStringLiteral("Light Probe:wght@300"));
    EXPECT_EQ(queries.at(0).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), alphabet + light.family);
    EXPECT_EQ(queries.at(1).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded), named.family);
    EXPECT_EQ(queries.at(1).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
        alphabet + QStringLiteral("Noto Sans Japanese"));
    EXPECT_EQ(store.descriptors().size(), 2);
}

TEST(GooglePreviewStore, servesACachedSubsetOfflineAndDropsTheOldPreviewsFolder)
{
    StoreFixture fixture;
    const QString old = GooglePreviewStore::oldPreviewsFolder();
    EXPECT_EQ(old, Paths::cacheHome() + QStringLiteral("/Glyphora/GooglePreviews"));
    QDir().mkpath(old + QStringLiteral("/inner"));
    writeBytes(old + QStringLiteral("/inner/Probe.ttf"), "old");
    ASSERT_TRUE(writeBytes(*GoogleSubsets::cacheFile(QStringLiteral("Probe")),
        fileBytes(Sandbox::fixture(QStringLiteral("plain-regular.ttf")))));
    fixture.client->setOffline(true);

    GooglePreviewStore store(fixture.client, &fixture.pool);
    EXPECT_FALSE(QFileInfo::exists(old));
    store.request(family(QStringLiteral("Probe")));
    ASSERT_TRUE(settled(store, QStringLiteral("Probe")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("Probe")));
    EXPECT_TRUE(fixture.client->requests.isEmpty());

    // No leftover folder at all is no error either.
    GooglePreviewStore second(fixture.client, &fixture.pool);
    EXPECT_TRUE(second.descriptors().isEmpty());
}

// Every preview font used to stay in memory for the session: a server answering large fonts took the
// program to gigabytes.
TEST(GooglePreviewStore, theLeastRecentlyShownFontsGoBeyondTheBudgetButNotThoseAViewHolds)
{
    StoreFixture fixture;
    GooglePreviewStore store(fixture.client, &fixture.pool);
    const QStringList names { "A", "B", "C", "D", "E" };
    for (const QString& name : names) {
        store.request(family(name));
        ASSERT_TRUE(settled(store, name));
        ASSERT_TRUE(store.descriptor(name));
    }
    const qint64 each = store.descriptor(QStringLiteral("A"))->bytes().size();
    EXPECT_EQ(store.heldBytes(), 5 * each);
    // A card on screen draws B; C is shown again, so A goes first, then D.
    const std::optional<MemoryFont> onScreen = store.descriptor(QStringLiteral("B"));
    store.request(family(QStringLiteral("C")));

    store.trim(3 * each);
    EXPECT_FALSE(store.descriptor(QStringLiteral("A")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("B")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("C")));
    EXPECT_FALSE(store.descriptor(QStringLiteral("D")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("E")));
    EXPECT_EQ(store.heldBytes(), 3 * each);
    // The last one shown stays whatever the budget.
    store.trim(0);
    EXPECT_EQ(QStringList(store.descriptors().keys()).size(), 2);
    EXPECT_TRUE(store.descriptor(QStringLiteral("B")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("C")));

    // A family let go comes back from the subset cache, without the network, when a view shows it again.
    const qsizetype requests = fixture.client->requests.size();
    store.request(family(QStringLiteral("A")));
    ASSERT_TRUE(settled(store, QStringLiteral("A")));
    EXPECT_TRUE(store.descriptor(QStringLiteral("A")));
    EXPECT_EQ(fixture.client->requests.size(), requests);
}
