// Google families prepared for identification: chunked builds, progress, errors and the subset cache.
#include "similarity/GoogleIdentifyIndex.h"

#include "google/GoogleSubsets.h"

#include "Eventually.h"
#include "FakeHttpClient.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

namespace {

// Any URL that starts with this prefix is answered with the fixture font's bytes.
const QString kFontAddress = QStringLiteral("https://fonts.gstatic.com/l/font?kit=");

QByteArray fixtureBytes()
{
    QFile file(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    // If the fixture cannot be opened, the result is an empty array, which later checks treat as a
    // font that cannot be used.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

GoogleFontFamily family(const QString& name)
{
    GoogleFontFamily result;
    result.family = name;
    // Each family has a single variant, weight 400.
    result.variants = { QStringLiteral("400") };
    return result;
}

// Names run from "Family 0" to "Family n-1", the same keys the cache checks use later.
QList<GoogleFontFamily> families(int count)
{
    QList<GoogleFontFamily> result;
    for (int i = 0; i < count; ++i)
        result.append(family(QStringLiteral("Family %1").arg(i)));
    return result;
}

// Members are built in declaration order, so the client and the pool exist before the index that
// takes them, and the index is destroyed before either of them.
struct IndexFixture {
    Sandbox sandbox;
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    QThreadPool pool;
    GoogleIdentifyIndex index { client, &pool };
    QByteArray font = fixtureBytes();

    // Every stylesheet names a font of its family, and every such font is served.
    void serveEveryFamily()
    {
        // A /css2 request gets a stylesheet whose src points at the font prefix plus the
        // percent-encoded family name. "Family 12" becomes "Family%2012", and that address is then
        // served the font.
        client->handler = [this](const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
            if (request.url.path() == QLatin1String("/css2")) {
                const QString name
                    = QUrlQuery(request.url).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded);
                const QByteArray address = (kFontAddress + QString::fromLatin1(QUrl::toPercentEncoding(name))).toUtf8();
                return HttpClient::Response::answered(200, "src: url(" + address + ");");
            }
            if (request.url.toString().startsWith(kFontAddress))
                return HttpClient::Response::answered(200, font);
            return std::nullopt;
        };
    }

    // There is one stylesheet request per family fetched, which makes it the count of families
    // actually requested.
    int stylesheetRequests() const
    {
        int count = 0;
        for (const HttpClient::Request& request : std::as_const(client->requests))
            count += request.url.path() == QLatin1String("/css2");
        return count;
    }
};

} // namespace

TEST(GoogleIdentifyIndex, aBuildRunsInChunksOfSixAndReportsProgressAfterEach)
{
    IndexFixture fixture;
    fixture.serveEveryFamily();
    std::vector<double> progress;
    QObject::connect(
        &fixture.index, &GoogleIdentifyIndex::progressChanged, [&] { progress.push_back(fixture.index.progress()); });
    QSignalSpy building(&fixture.index, &GoogleIdentifyIndex::isBuildingChanged);
    // Thirteen families in chunks of six run as 6, 6 and 1, so progress reads 6/13, 12/13 and then
    // 1.0.
    QCoro::waitFor(fixture.index.build(families(13)));
    EXPECT_EQ(progress, (std::vector<double> { 6.0 / 13, 12.0 / 13, 1.0 }));
    EXPECT_EQ(fixture.index.readyCount(), 13);
    EXPECT_EQ(fixture.index.sources().size(), 13);
    // isBuilding changes twice, to true at the start and to false at the end.
    EXPECT_EQ(building.count(), 2);
    EXPECT_FALSE(fixture.index.isBuilding());
    EXPECT_FALSE(fixture.index.lastError());
    // No request carries extra headers.
    for (const HttpClient::Request& request : std::as_const(fixture.client->requests))
        EXPECT_TRUE(request.headers.isEmpty());
    ASSERT_TRUE(fixture.index.isReady(QStringLiteral("Family 12")));
    // A family that was fetched is written to its subset cache file.
    EXPECT_TRUE(QFile::exists(*GoogleSubsets::cacheFile(QStringLiteral("Family 12"))));

    // A second build fetches nothing: every family is ready, and each is a candidate once.
    fixture.client->requests.clear();
    QCoro::waitFor(fixture.index.build(families(13)));
    EXPECT_TRUE(fixture.client->requests.isEmpty());
    EXPECT_EQ(fixture.index.sources().size(), 13);
    EXPECT_EQ(fixture.index.sources().first()->id().left(7), QStringLiteral("google:"));
}

TEST(GoogleIdentifyIndex, aBuildThatGetsNothingSaysSoUntilTheNextBuildStarts)
{
    IndexFixture fixture;
    // With every request failing, nothing becomes ready, yet progress still reaches 1.0 and an
    // error is set.
    fixture.client->setOffline(true);
    QCoro::waitFor(fixture.index.build(families(3)));
    EXPECT_EQ(fixture.index.readyCount(), 0);
    EXPECT_EQ(fixture.index.progress(), 1.0);
    EXPECT_EQ(
        fixture.index.lastError(), QStringLiteral("Aucune police n'a pu être téléchargée. Vérifiez votre connexion."));

    // An empty list asks nothing and, on an empty index, says so too.
    fixture.client->requests.clear();
    // An empty list makes no request, and because the index is still empty the error stays set.
    QCoro::waitFor(fixture.index.build({}));
    EXPECT_TRUE(fixture.client->requests.isEmpty());
    EXPECT_TRUE(fixture.index.lastError());

    fixture.client->setOffline(false);
    fixture.serveEveryFamily();
    // The spy is attached after the failed builds, so the single change it sees is the error being
    // cleared by the successful build.
    QSignalSpy errors(&fixture.index, &GoogleIdentifyIndex::lastErrorChanged);
    QCoro::waitFor(fixture.index.build(families(3)));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(fixture.index.lastError());
    EXPECT_EQ(fixture.index.readyCount(), 3);
}

TEST(GoogleIdentifyIndex, completingWithoutAServerSaysSoThoughFamiliesAreReady)
{
    IndexFixture fixture;
    fixture.serveEveryFamily();
    QCoro::waitFor(fixture.index.build(families(2)));
    ASSERT_EQ(fixture.index.readyCount(), 2);
    ASSERT_FALSE(fixture.index.lastError());

    // "Compléter" with the server gone: the ready families stay, and the failure is told.
    fixture.client->setOffline(true);
    // Two of the five are already ready; the three missing ones all fail, so the error is set even
    // though families are ready.
    QCoro::waitFor(fixture.index.build(families(5)));
    EXPECT_EQ(fixture.index.readyCount(), 2);
    EXPECT_EQ(
        fixture.index.lastError(), QStringLiteral("Aucune police n'a pu être téléchargée. Vérifiez votre connexion."));

    // With nothing left to fetch, a build asks nothing and has nothing to report.
    fixture.client->setOffline(false);
    // The server is back, so the three missing families are fetched; the build after that has
    // nothing to fetch and reports no error.
    QCoro::waitFor(fixture.index.build(families(5)));
    EXPECT_EQ(fixture.index.readyCount(), 5);
    QCoro::waitFor(fixture.index.build(families(5)));
    EXPECT_FALSE(fixture.index.lastError());
}

TEST(GoogleIdentifyIndex, aBuildStartedWhileOneRunsDoesNothingAndCancellingStopsAfterTheChunk)
{
    IndexFixture fixture;
    fixture.serveEveryFamily();
    // hold keeps every response pending, so the first chunk of six stays in flight until release.
    fixture.client->hold();
    QCoro::Task<> first = fixture.index.build(families(13));
    ASSERT_TRUE(fixture.index.isBuilding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.client->inFlight == 6; }, kEventuallyMs));
    // A build called while another runs returns at once without asking for anything, so the
    // stylesheet count stays at six.
    QCoro::waitFor(fixture.index.build(families(2)));
    EXPECT_TRUE(fixture.index.isBuilding());
    EXPECT_EQ(fixture.stylesheetRequests(), 6);

    // The cancel comes before the responses are released: the running chunk still finishes with
    // six ready, no later chunk starts, and progress ends at 1.0.
    fixture.index.cancel();
    fixture.client->release();
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(fixture.index.isBuilding());
    EXPECT_EQ(fixture.index.readyCount(), 6);
    EXPECT_EQ(fixture.index.progress(), 1.0);
    EXPECT_EQ(fixture.stylesheetRequests(), 6);
}

TEST(GoogleIdentifyIndex, theCacheServesWithoutARequestAndCountsTowardAlaterBuild)
{
    IndexFixture fixture;
    // A gtest ASSERT needs a function returning void; inside this lambda a failure ends the
    // lambda, not the whole test.
    const auto write = [](const QString& name, const QByteArray& bytes) {
        QFile file(*GoogleSubsets::cacheFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Only the real font is usable; the empty file and the text file are refused, so one family of
    // four is ready.
    write(QStringLiteral("Family 0"), fixture.font);
    write(QStringLiteral("Family 1"), QByteArray());
    write(QStringLiteral("Family 2"), "not a font");
    QSignalSpy building(&fixture.index, &GoogleIdentifyIndex::isBuildingChanged);
    QSignalSpy progress(&fixture.index, &GoogleIdentifyIndex::progressChanged);
    QSignalSpy errors(&fixture.index, &GoogleIdentifyIndex::lastErrorChanged);
    QCoro::waitFor(fixture.index.loadFromCache(families(4)));
    EXPECT_TRUE(fixture.client->requests.isEmpty());
    EXPECT_EQ(fixture.index.readyCount(), 1);
    EXPECT_TRUE(fixture.index.isReady(QStringLiteral("Family 0")));
    // Loading from the cache emits no building, progress or error signal.
    EXPECT_EQ(building.count() + progress.count() + errors.count(), 0);

    fixture.serveEveryFamily();
    QCoro::waitFor(fixture.index.build(families(4)));
    // Only the three families that are not ready are requested, including the two whose cache
    // files were refused.
    EXPECT_EQ(fixture.stylesheetRequests(), 3);
    EXPECT_EQ(fixture.index.progress(), 1.0);
    EXPECT_EQ(fixture.index.readyCount(), 4);
}
