/*
 * Drives fetchCatalog through a fake HTTP client and checks the cache it writes. A successful
 * fetch with a 2xx status parses the body, writes the cache and returns the families. Any failure
 * leaves an existing cache's bytes and modification time as they were. cachedCatalogAge is read
 * from the cache file's modification time, isFresh decides staleness from that age, and readCache
 * gives nothing for a file it cannot decode or for a path that is no regular file.
 */
#include "google/GoogleFontsCatalog.h"

#include "platform/Paths.h"

#include "FakeHttpClient.h"
#include "FifoReads.h"
#include "GoogleTestSupport.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

using namespace google_test;
using namespace std::chrono_literals;

namespace {

const QUrl kMetadata(QStringLiteral("https://fonts.google.com/metadata/fonts"));

// Each case builds its own fixture, so neither the requests nor the cache file carry over from one
// case to the next.
struct CatalogFixture {
    Sandbox sandbox;
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    QThreadPool pool;

    GoogleFontsCatalog::CatalogResult fetch()
    {
        // Blocks until the coroutine ends, handing it the fixture's client and pool.
        return QCoro::waitFor(GoogleFontsCatalog::fetchCatalog(client, &pool));
    }

    // A cache file holding one family, modified at the given time.
    void writeCache(const QDateTime& modified, const QList<GoogleFontFamily>& families = { family("Cached") })
    {
        // The data folder must exist before the cache can be written into it.
        Paths::ensureFolder(Paths::dataFolder());
        ASSERT_TRUE(writeBytes(GoogleFontsCatalog::cacheFilePath(), GoogleFontsCatalog::encodeCache(families)));
        QFile file(GoogleFontsCatalog::cacheFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Back-dates or forward-dates the file, since cachedCatalogAge takes the age from the
        // modification time; the file must be open for setFileTime.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
};

} // namespace

TEST(GoogleFontsCatalog, fetchSendsTheCatalogueRequestAndChecksTheStatus)
{
    struct Case {
        int status;
        bool succeeds;
    };
    // Only 2xx counts as success; 299 and 300 mark the boundary.
    const Case cases[] = { { 200, true }, { 299, true }, { 300, false }, { 404, false }, { 500, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        CatalogFixture fixture;
        fixture.client->answer(kMetadata, c.status, metadata({ familyObject(QStringLiteral("Roboto")) }));
        const GoogleFontsCatalog::CatalogResult result = fixture.fetch();
        ASSERT_EQ(fixture.client->requests.size(), 1);
        const HttpClient::Request& request = fixture.client->requests.first();
        EXPECT_EQ(request.headers,
            (QList<std::pair<QByteArray, QByteArray>> {
                { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Glyphora") } }));
        EXPECT_EQ(request.timeout, 30s);
        EXPECT_EQ(request.deadline, 60s);
        EXPECT_EQ(request.maxBytes, 64 * 1024 * 1024);
        EXPECT_EQ(result.error.has_value(), !c.succeeds);
        // The cache exists only after a successful fetch.
        EXPECT_EQ(QFileInfo::exists(GoogleFontsCatalog::cacheFilePath()), c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(result.families,
                QList<GoogleFontFamily> {
                    *GoogleFontsCatalog::parseCatalog(metadata({ familyObject("Roboto") }))->begin() });
            EXPECT_EQ(GoogleFontsCatalog::readCache(), result.families);
            // abs allows for clock skew between writing the file and reading its age.
            EXPECT_LT(std::abs(*GoogleFontsCatalog::cachedCatalogAge()), 60.0);
        } else {
            // The error keeps the status code the server answered with.
            EXPECT_EQ(*result.error, GoogleFontsCatalog::CatalogError::badResponse(c.status));
        }
    }
}

TEST(GoogleFontsCatalog, errorsDescribeThemselvesInFrench)
{
    using Error = GoogleFontsCatalog::CatalogError;
    const std::pair<Error, const char*> cases[] = {
        { Error::badResponse(404), "Google Fonts a répondu par une erreur (404)." },
        { Error::noFontFiles(QStringLiteral("Inter %1")), "Google Fonts ne propose aucun fichier pour « Inter %1 »." },
        { Error::invalidFont(QStringLiteral("static/Inter-Bold.ttf")),
            "Le fichier « static/Inter-Bold.ttf » n'est pas une police valide." },
        { Error::unreadable(), "Le catalogue Google Fonts est illisible : son format a peut-être changé." },
        { Error::unusableName(QStringLiteral("..")), "Le nom « .. » ne peut pas servir de nom de dossier." },
        { Error::platform(QStringLiteral("Google Fonts refuse la connexion.")), "Google Fonts refuse la connexion." },
        { Error::cancelled(), "Installation annulée." },
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(error.description(), QString::fromUtf8(text));
}

TEST(GoogleFontsCatalog, anUnreadableAnswerLeavesTheCacheBytesAndDate)
{
    CatalogFixture fixture;
    const QDateTime lastWeek = QDateTime::currentDateTime().addDays(-6);
    fixture.writeCache(lastWeek);
    const QByteArray before = fileBytes(GoogleFontsCatalog::cacheFilePath());
    const std::optional<double> ageBefore = GoogleFontsCatalog::cachedCatalogAge();

    // A 200 answer whose body is not a catalogue gives an unreadable error, not a bad response.
    fixture.client->answer(kMetadata, 200, QByteArrayLiteral("<!DOCTYPE html><html><body>Maintenance</body></html>"));
    const GoogleFontsCatalog::CatalogResult html = fixture.fetch();
    ASSERT_TRUE(html.error);
    EXPECT_EQ(*html.error, GoogleFontsCatalog::CatalogError::unreadable());
    fixture.client->setOffline(true);
    const GoogleFontsCatalog::CatalogResult offline = fixture.fetch();
    ASSERT_TRUE(offline.error);
    EXPECT_EQ(offline.error->kind, GoogleFontsCatalog::CatalogError::Kind::platform);
    EXPECT_EQ(offline.error->description(),
        QStringLiteral("Google Fonts est introuvable : vérifiez la connexion à Internet."));

    EXPECT_EQ(fileBytes(GoogleFontsCatalog::cacheFilePath()), before);
    EXPECT_EQ(QFileInfo(GoogleFontsCatalog::cacheFilePath()).lastModified(), lastWeek);
    // The 60 s tolerance covers the time between the two age readings.
    EXPECT_NEAR(*GoogleFontsCatalog::cachedCatalogAge(), *ageBefore, 60.0);
}

TEST(GoogleFontsCatalog, aCacheThatCannotBeWrittenStillGivesTheCatalogue)
{
    CatalogFixture fixture;
    // A folder in the cache file's place: the atomic rename over it fails, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(GoogleFontsCatalog::cacheFilePath() + QStringLiteral("/inside")));
    fixture.client->answer(kMetadata, 200, metadata({ familyObject(QStringLiteral("Roboto")) }));
    const GoogleFontsCatalog::CatalogResult result = fixture.fetch();
    EXPECT_FALSE(result.error);
    ASSERT_EQ(result.families.size(), 1);
    // The folder survives, and readCache finds no cache at that path.
    EXPECT_TRUE(QFileInfo(GoogleFontsCatalog::cacheFilePath() + QStringLiteral("/inside")).isDir());
    EXPECT_FALSE(GoogleFontsCatalog::readCache());
}

TEST(GoogleFontsCatalog, cacheAgeAndFreshness)
{
    CatalogFixture fixture;
    EXPECT_FALSE(GoogleFontsCatalog::cachedCatalogAge());
    EXPECT_FALSE(GoogleFontsCatalog::readCache());

    fixture.writeCache(QDateTime::currentDateTime().addSecs(3600));
    // A modification time in the future gives a negative age.
    EXPECT_LT(*GoogleFontsCatalog::cachedCatalogAge(), -3500.0);
    fixture.writeCache(QDateTime::currentDateTime().addSecs(-1000));
    EXPECT_NEAR(*GoogleFontsCatalog::cachedCatalogAge(), 1000.0, 60.0);

    // Ages up to exactly 604800 s (seven days) count as fresh, anything beyond does not, and a
    // negative age counts as fresh.
    const std::pair<double, bool> ages[] = { { 0, true }, { 604799.5, true }, { 604800, true }, { 604800.001, false },
        { 604801, false }, { -3600, true } };
    for (const auto& [age, fresh] : ages)
        EXPECT_EQ(GoogleFontsCatalog::isFresh(age), fresh) << age;

    // An undecodable cache is no cache, however fresh.
    ASSERT_TRUE(writeBytes(GoogleFontsCatalog::cacheFilePath(), QByteArrayLiteral("[{\"family\":\"Sans isNoto\"}]")));
    EXPECT_FALSE(GoogleFontsCatalog::readCache());
}

// A FIFO in the cache's place held the catalogue's read, and the pane on its loading page, for ever.
TEST(GoogleFontsCatalog, aCacheThatIsNoFileIsNoCacheAndIsNeverWaitedOn)
{
    CatalogFixture fixture;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(GoogleFontsCatalog::cacheFilePath()).path()));
    ASSERT_TRUE(makeFifo(GoogleFontsCatalog::cacheFilePath()));
    // read starts true, so the check below also fails if the lambda never runs.
    bool read = true;
    EXPECT_TRUE(endsWithoutWaiting(
        GoogleFontsCatalog::cacheFilePath(), [&] { read = GoogleFontsCatalog::readCache().has_value(); }));
    EXPECT_FALSE(read);
}
