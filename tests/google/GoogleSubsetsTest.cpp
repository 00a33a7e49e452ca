/*
 * Tests GoogleSubsets on several points: the alphabet it asks to draw, the css2 stylesheet address
 * built from a family, spec and text, and the font address read out of a stylesheet. It also tests
 * fetch, which requests the stylesheet, then the font that stylesheet names, and keeps a usable
 * font in a per-family cache file subject to a byte budget. Most tests drive fetch against a
 * FakeHttpClient primed with answers and inspect the requests it recorded. One test runs the real
 * NetworkHttpClient against a loopback server to check the size limit end to end.
 */
#include "google/GoogleSubsets.h"

#include "platform/NetworkHttpClient.h"

#include "FakeHttpClient.h"
#include "FifoReads.h"
#include "GoogleTestSupport.h"
#include "LoopbackHttpServer.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QUrlQuery>

using namespace google_test;
using namespace std::chrono_literals;
using EmptyBody = GoogleSubsets::EmptyBody;

namespace {

// The font address every stylesheet served here names; fetch's second request must go to exactly
// this URL.
const QUrl kSubsetFontURL(QStringLiteral("https://fonts.gstatic.com/l/font?kit=abc"));

// A real TrueType fixture, so the body passes fetch's check that it holds a font.
QByteArray fontBytes()
{
    return fileBytes(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
}

// Uses the unquoted url(...) form, the only one fontAddress accepts in the cases below.
QByteArray stylesheetFor(const QUrl& font)
{
    return "@font-face {\n  font-family: 'Probe';\n  src: url(" + font.toEncoded() + ") format('truetype');\n}\n";
}

// One per case: a fake client whose recorded requests start empty, and a thread pool handed to
// fetch.
struct SubsetFixture {
    Sandbox sandbox;
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    QThreadPool pool;

    // QCoro::waitFor runs the coroutine to completion before returning, so tests read the result
    // synchronously; the text is always the identification alphabet.
    std::optional<QByteArray> fetch(const QString& family, EmptyBody emptyBody = EmptyBody::returned,
        const std::optional<QString>& spec = std::nullopt)
    {
        return QCoro::waitFor(
            GoogleSubsets::fetch(client, family, GoogleSubsets::identificationAlphabet(), spec, emptyBody, &pool));
    }

    // The stylesheet of the family and the font it names.
    void serve(const QString& family, int fontStatus, const QByteArray& font, int stylesheetStatus = 200,
        const std::optional<QString>& spec = std::nullopt)
    {
        // The stylesheet URL is built with the same alphabet and spec that fetch uses, so the
        // fake's answer is keyed on the very URL fetch requests.
        client->answer(GoogleSubsets::stylesheetURL(family, GoogleSubsets::identificationAlphabet(), spec),
            stylesheetStatus, stylesheetFor(kSubsetFontURL));
        client->answer(kSubsetFontURL, fontStatus, font);
    }

    // Dereferences cacheFile's optional unchecked, so it assumes the name has a cache path.
    QString cached(const QString& family) const { return *GoogleSubsets::cacheFile(family); }
};

} // namespace

TEST(GoogleSubsets, theIdentificationAlphabet)
{
    const QString& alphabet = GoogleSubsets::identificationAlphabet();
    EXPECT_EQ(alphabet.size(), 128);
    // The string is 128 characters long but 168 UTF-8 bytes. The extra 40 bytes come from the
    // non-ASCII letters and signs such as à, € and —, which take two or three bytes each.
    EXPECT_EQ(alphabet.toUtf8().size(), 168);
    EXPECT_TRUE(alphabet.startsWith(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789à")));
    EXPECT_TRUE(alphabet.contains(QStringLiteral("ÛÜ .,'-!?&@#%()[]{}:;\"+=/*_|<>^~°€$£«»…’–—")));
    EXPECT_TRUE(alphabet.endsWith(QChar(0x2014)));
}

TEST(GoogleSubsets, theStylesheetRequestCarriesFamilySpecAndTextWhole)
{
    Sandbox sandbox;
    const QUrl plain = GoogleSubsets::stylesheetURL(QStringLiteral("A/B Sans"), QStringLiteral("a+b"), std::nullopt);
    // Dropping the query leaves only the fixed css2 endpoint, whatever the family.
    EXPECT_EQ(plain.toString(QUrl::RemoveQuery), QStringLiteral("https://fonts.googleapis.com/css2"));
    const QUrl withSpec = GoogleSubsets::stylesheetURL(
        QStringLiteral("Probe"), GoogleSubsets::identificationAlphabet(), QStringLiteral("wght@300"));
    // With a spec, the family item becomes "name:spec", and the items come back in order: family,
    // then text.
    const QUrlQuery query(withSpec);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0), (std::pair<QString, QString>(QStringLiteral("family"), QStringLiteral("Probe:wght@300"))));
    EXPECT_EQ(
        items.at(1), (std::pair<QString, QString>(QStringLiteral("text"), GoogleSubsets::identificationAlphabet())));
    // A plus sign of the text is sent as itself, not as a space.
    EXPECT_TRUE(plain.toEncoded().contains("text=a%2Bb"));
    // The slash and the space in the family decode back unchanged.
    EXPECT_EQ(
        QUrlQuery(plain).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded), QStringLiteral("A/B Sans"));
}

TEST(GoogleSubsets, theFontAddressIsTheFirstHttpsUrlOfTheStylesheet)
{
    Sandbox sandbox;
    struct Case {
        const char* what;
        QByteArray stylesheet;
        std::optional<QString> address;
    };
    const Case cases[] = {
        { "one address", "src: url(https://fonts.gstatic.com/a.ttf) format('truetype');",
            QStringLiteral("https://fonts.gstatic.com/a.ttf") },
        { "the first of two", "url(https://x.org/1.ttf) url(https://x.org/2.ttf)",
            QStringLiteral("https://x.org/1.ttf") },
        { "ends at the first parenthesis", "url(https://x.org/a(b).ttf)", QStringLiteral("https://x.org/a(b") },
        { "quoted", "src: url('https://fonts.gstatic.com/a.ttf');", std::nullopt },
        { "plain http", "src: url(http://fonts.gstatic.com/a.ttf);", std::nullopt },
        { "http, then https", "url(http://x.org/1.ttf) url(https://x.org/2.ttf)",
            QStringLiteral("https://x.org/2.ttf") },
        { "no address", "/* nothing here */", std::nullopt },
        { "not UTF-8", QByteArray("url(https://x.org/\xff\xfe.ttf)"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QUrl> address = GoogleSubsets::fontAddress(c.stylesheet);
        // ASSERT, so *c.address is never read when the expected optional is empty.
        ASSERT_EQ(address.has_value(), c.address.has_value());
        if (address) {
            EXPECT_EQ(address->toString(), *c.address);
        }
    }
}

// Both requests go out in every case. A font is returned and cached only when its answer has
// status 200 and holds a font. An empty 200 body gives an empty array under EmptyBody::returned
// and nothing under refused, and is never cached. A stylesheet answered with 400 still leads to
// the font it names.
TEST(GoogleSubsets, onlyAFontAnsweredWithStatus200IsReturnedAndKept)
{
    struct Case {
        const char* what;
        int stylesheetStatus;
        int fontStatus;
        QByteArray body;
        EmptyBody emptyBody;
        std::optional<QByteArray> result;
        bool stored;
    };
    const QByteArray font = fontBytes();
    // Status 200 alone is not enough: an HTML body is refused because it is no font.
    const QByteArray html = "<!DOCTYPE html><html><body>Quota</body></html>";
    const Case cases[] = {
        { "a font", 200, 200, font, EmptyBody::refused, font, true },
        { "a stylesheet with an error status", 400, 200, font, EmptyBody::refused, font, true },
        { "status 204", 200, 204, font, EmptyBody::returned, std::nullopt, false },
        { "status 304", 200, 304, font, EmptyBody::returned, std::nullopt, false },
        { "an HTML page with status 200", 200, 200, html, EmptyBody::returned, std::nullopt, false },
        { "an empty body, for the previews", 200, 200, QByteArray(), EmptyBody::returned, QByteArray(), false },
        { "an empty body, for identification", 200, 200, QByteArray(), EmptyBody::refused, std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so one case's recorded requests never count in the next.
        SubsetFixture fixture;
        fixture.serve(QStringLiteral("Probe"), c.fontStatus, c.body, c.stylesheetStatus);
        EXPECT_EQ(fixture.fetch(QStringLiteral("Probe"), c.emptyBody), c.result);
        ASSERT_EQ(fixture.client->requests.size(), 2);
        // 20 s of silence, 60 s in all, and a few megabytes: a subset is tens of kilobytes.
        for (const HttpClient::Request& request : std::as_const(fixture.client->requests)) {
            EXPECT_TRUE(request.headers.isEmpty());
            EXPECT_EQ(request.timeout, 20s);
            EXPECT_EQ(request.deadline, 60s);
            EXPECT_EQ(request.maxBytes, GoogleSubsets::kSubsetLimit);
        }
        // The second request goes to the address read out of the stylesheet.
        EXPECT_EQ(fixture.client->requests.at(1).url, kSubsetFontURL);
        EXPECT_EQ(QFileInfo::exists(fixture.cached(QStringLiteral("Probe"))), c.stored);
        if (c.stored) {
            EXPECT_EQ(fileBytes(fixture.cached(QStringLiteral("Probe"))), font);
        }
    }
}

TEST(GoogleSubsets, aStylesheetWithoutAFontGivesNothing)
{
    SubsetFixture fixture;
    // The only address here is quoted, so fontAddress finds none and fetch stops after the
    // stylesheet request.
    fixture.client->answer(
        GoogleSubsets::stylesheetURL(QStringLiteral("Probe"), GoogleSubsets::identificationAlphabet(), std::nullopt),
        200, "src: url('https://fonts.gstatic.com/a.ttf');");
    EXPECT_FALSE(fixture.fetch(QStringLiteral("Probe")));
    EXPECT_EQ(fixture.client->requests.size(), 1);
}

TEST(GoogleSubsets, aUsableCachedSubsetServesOfflineAndABadOneIsReplaced)
{
    SubsetFixture fixture;
    const QByteArray font = fontBytes();
    // A family with "/" in its name is stored with "-" in its place.
    const QString family = QStringLiteral("Probe/Slash");
    // The cache name replaces '/' with '-' and appends ".ttf".
    EXPECT_EQ(QFileInfo(fixture.cached(family)).fileName(), QStringLiteral("Probe-Slash.ttf"));

    ASSERT_TRUE(writeBytes(fixture.cached(family), font));
    fixture.client->setOffline(true);
    // A usable cached file is returned before any request is made, even under EmptyBody::refused.
    EXPECT_EQ(fixture.fetch(family, EmptyBody::refused), font);
    EXPECT_TRUE(fixture.client->requests.isEmpty());
    // Offline, a family without a subset gives nothing and writes nothing.
    EXPECT_FALSE(fixture.fetch(QStringLiteral("Other")));
    EXPECT_FALSE(QFileInfo::exists(fixture.cached(QStringLiteral("Other"))));

    // An empty file, or one that holds no font (an error page kept by an earlier version), is a miss.
    fixture.client->setOffline(false);
    fixture.serve(family, 200, font);
    // For each unusable cached file, fetch makes both requests and overwrites the file with the
    // downloaded font.
    for (const QByteArray& bad : { QByteArray(), QByteArray("<html>Erreur</html>") }) {
        ASSERT_TRUE(writeBytes(fixture.cached(family), bad));
        fixture.client->requests.clear();
        EXPECT_EQ(fixture.fetch(family), font);
        EXPECT_EQ(fixture.client->requests.size(), 2);
        EXPECT_EQ(fileBytes(fixture.cached(family)), font);
    }
    // The first request is the stylesheet request, whose family item decodes back to the name,
    // slash included.
    EXPECT_EQ(
        QUrlQuery(fixture.client->requests.first().url).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded),
        family);
}

// Subsets were accepted up to 128 MB each and the cache folder grew without a limit.
TEST(GoogleSubsets, aSubsetOverItsCapIsNeitherReturnedNorKeptThroughTheRealClient)
{
    Sandbox sandbox;
    LoopbackHttpServer server;
    // Points the stylesheet requests at the loopback server for this scope, matching the route on
    // /css2 below.
    ScopedEnvironment cssApi { "GLYPHORA_GOOGLE_FONTS_CSS_API", server.base().toUtf8() };
    QByteArray huge = fontBytes();
    // A real font followed by kSubsetLimit zero bytes exceeds the limit by the font's own size.
    huge.append(QByteArray(GoogleSubsets::kSubsetLimit, '\0'));
    server.route(QStringLiteral("/css2"),
        { 200, "src: url(" + server.url(QStringLiteral("/huge.ttf")).toEncoded() + ");", "text/css", -1 });
    // Runs with and without a declared length, so the limit must hold whether the size is known up
    // front or only found while reading.
    for (const bool declared : { true, false }) {
        SCOPED_TRACE(declared ? "with a length" : "without a length");
        LoopbackHttpServer::Answer answer { 200, huge, "font/ttf", -1 };
        answer.declaresLength = declared;
        server.route(QStringLiteral("/huge.ttf"), answer);
        QThreadPool pool;
        const std::optional<QByteArray> subset
            = QCoro::waitFor(GoogleSubsets::fetch(std::make_shared<NetworkHttpClient>(), QStringLiteral("Huge"),
                GoogleSubsets::identificationAlphabet(), std::nullopt, EmptyBody::returned, &pool));
        EXPECT_FALSE(subset);
        EXPECT_FALSE(QFileInfo::exists(*GoogleSubsets::cacheFile(QStringLiteral("Huge"))));
    }

    // One left in the cache by an earlier version is a miss.
    SubsetFixture fixture;
    // Written directly, bypassing fetch; offline, the oversized file must be refused on reading.
    ASSERT_TRUE(writeBytes(fixture.cached(QStringLiteral("Huge")), huge));
    fixture.client->setOffline(true);
    EXPECT_FALSE(fixture.fetch(QStringLiteral("Huge")));
}

// trimCache removes files oldest first by modification time until the folder fits the budget, and
// never removes the file named as just stored. With five 100-byte files and a budget of 250,
// keeping Kept.ttf: removing Oldest gives 400, Old gives 300, Middle gives 200, and then it stops,
// so Kept and Recent remain.
TEST(GoogleSubsets, theCacheKeepsItsBudgetTheOldestFilesGoingFirst)
{
    Sandbox sandbox;
    const QString folder = GoogleSubsets::cacheDirectory();
    const QDateTime now = QDateTime::currentDateTime();
    // Name, age in days; 100 bytes each.
    const QList<std::pair<QString, int>> files { { "Recent.ttf", 1 }, { "Oldest.ttf", 30 }, { "Old.ttf", 20 },
        { "Middle.ttf", 10 }, { "Kept.ttf", 40 } };
    for (const auto& [name, days] : files) {
        ASSERT_TRUE(writeBytes(folder + QLatin1Char('/') + name, QByteArray(100, 'x')));
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Backdating the modification time gives each file its age; the file has to be open for
        // setFileTime.
        ASSERT_TRUE(file.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
    }
    // A total of exactly 500 against a budget of 500 removes nothing, so the budget is inclusive.
    GoogleSubsets::trimCache(folder, 500);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 5);
    // The file just stored stays however old its date.
    GoogleSubsets::trimCache(folder, 250, folder + QStringLiteral("/Kept.ttf"));
    QStringList left = QDir(folder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList { "Kept.ttf", "Recent.ttf" }));
}

TEST(GoogleSubsets, storingASubsetMakesRoomAmongTheOthers)
{
    SubsetFixture fixture;
    const QString folder = GoogleSubsets::cacheDirectory();
    // An old cache already at its budget.
    const QString filler = folder + QStringLiteral("/Filler.ttf");
    {
        QFile file(filler);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The filler alone fills the budget, so storing Probe's subset pushes the total over and
        // the older filler is the one removed.
        ASSERT_TRUE(file.resize(GoogleSubsets::kCacheBudget));
        file.close();
        // Reopened after the resize, since setFileTime needs an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    fixture.serve(QStringLiteral("Probe"), 200, fontBytes());
    EXPECT_TRUE(fixture.fetch(QStringLiteral("Probe")));
    EXPECT_TRUE(QFileInfo::exists(fixture.cached(QStringLiteral("Probe"))));
    EXPECT_FALSE(QFileInfo::exists(filler));
}

// The subset cache was read with a plain open: a FIFO in its folder held a pool thread for ever.
TEST(GoogleSubsets, aCachedSubsetThatIsNoFileIsAMissNeverWaitedOn)
{
    Sandbox sandbox;
    // A FIFO in place of a cached subset: reading it with a plain open would block until a writer
    // appears.
    const QString fifo = sandbox.path(QStringLiteral("Inter.ttf"));
    ASSERT_TRUE(makeFifo(fifo));
    bool read = true;
    // readCached must come back promptly and give nothing for a path that is no regular file.
    EXPECT_TRUE(endsWithoutWaiting(fifo, [&] { read = GoogleSubsets::readCached(fifo).has_value(); }));
    EXPECT_FALSE(read);
}
