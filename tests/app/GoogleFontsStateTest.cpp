// The Google Fonts state: the catalogue from its cache or the network, installs with progress and
// activation, removals to the Trash, the installed set and keyboard stepping through the Google list.
#include "app/GoogleFontsState.h"
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/Stepping.h"
#include "bridge/HostApp.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/SystemError.h"

#include "Bounded.h"
#include "Eventually.h"
#include "FakeFontRegistry.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "FakeWorkspace.h"
#include "FileContents.h"
#include "FontListing.h"
#include "LibraryTestSupport.h"
#include "LoopbackHttpServer.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"
#include "SmallFileSystem.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

// Catalogue address the fake client is primed with. The first case table counts requests to it to
// tell a download from a cache read.
const QUrl kMetadata(QStringLiteral("https://fonts.google.com/metadata/fonts"));
// Family installed by most tests. Expected notices quote it between guillemets, and its folder
// comes from GoogleFontsCatalog::familyFolder.
const QString kFamily = QStringLiteral("Glyphora Fixture");

// Creates any missing parent folders, then truncates and writes. Returns true only when the open
// succeeded and every byte was written. One test calls it on the install root itself, so that a
// plain file sits where the folder of families is expected.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Smallest family the state accepts: one "400" variant and, by default, no display name. An empty
// display name still leads to notices that quote the family name, e.g. googleFamily(kFamily,
// QString()) gives "« Glyphora Fixture » installée…". A real display name such as "Fixture
// affichée" is quoted instead.
GoogleFontFamily googleFamily(const QString& name, const std::optional<QString>& displayName = std::nullopt)
{
    GoogleFontFamily family;
    family.family = name;
    family.displayName = displayName;
    family.variants = { QStringLiteral("400") };
    return family;
}

// Body of a catalogue answer: a familyMetadataList array with one {family: name} object per name.
// For example, {"Roboto"} becomes {"familyMetadataList":[{"family":"Roboto"}]}.
QByteArray metadataOf(const QStringList& names)
{
    QJsonArray families;
    for (const QString& name : names)
        families.append(QJsonObject { { QStringLiteral("family"), name } });
    return QJsonDocument(QJsonObject { { QStringLiteral("familyMetadataList"), families } }).toJson();
}

// Keeps the catalogue's order, so comparing against a QStringList also checks that the state
// preserved the order it received.
QStringList familyNames(const QList<GoogleFontFamily>& families)
{
    QStringList names;
    for (const GoogleFontFamily& family : families)
        names.append(family.family);
    return names;
}

// Body of the download/list answer. fileRefs gives each font file's name and address, and files
// carries OFL.txt inline. That licence is why an installed folder holds three files while
// installedFontFiles reports only the two fonts.
QByteArray manifestBytes(const QList<std::pair<QString, QString>>& files)
{
    QJsonArray refs;
    for (const auto& [name, url] : files)
        refs.append(QJsonObject { { QStringLiteral("filename"), name }, { QStringLiteral("url"), url } });
    const QJsonArray licences { QJsonObject { { QStringLiteral("filename"), QStringLiteral("OFL.txt") },
        { QStringLiteral("contents"), QStringLiteral("OFL") } } };
    return QJsonDocument(
        QJsonObject { { QStringLiteral("manifest"),
            QJsonObject { { QStringLiteral("fileRefs"), refs }, { QStringLiteral("files"), licences } } } })
        .toJson();
}

// Every test, and every case of the table tests, builds a fresh fixture. Its sandbox, cache file,
// install folders and fakes are therefore never shared between cases.
struct GoogleFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    // Members initialise in declaration order, so the sandbox above already exists when the
    // settings take a path inside it.
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool userInitiatedPool;
    QThreadPool utilityPool;
    // Install and removal tests read registerCalls and unregisterCalls from this registry, the
    // first one handed to the builder.
    FakeFontRegistry registry;
    FakeFontRegistry processRegistry;
    // Shuffle looks for a running host: never the machine's own processes.
    FakeWorkspace workspace;
    // Shared with the state, so answers, hold(), release() and setOffline() made after make()
    // still reach the state's requests.
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    StateBuilder builder;

    // With the fake client, or the one given.
    std::unique_ptr<AppState> make(std::shared_ptr<HttpClient> httpClient = nullptr)
    {
        // Each call builds a new AppState over the same fakes and the same sandbox. A second
        // make() after the first is reset therefore sees the files, cache and settings the first
        // one left, which is how the restart checks work.
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withStorePath(FontIndexStore::defaultURL())
            .withPools(&userInitiatedPool, &utilityPool)
            .withRegistries(&registry, &processRegistry)
            .withWorkspace(&workspace)
            .withHttpClient(httpClient ? std::move(httpClient) : client)
            .build();
    }

    // Writes the encoded cache, then reopens it to move its modification time secondsAgo into the
    // past. A negative value dates it in the future. The ASSERTs here return from this helper
    // only, not from the calling test.
    void writeCache(const QStringList& names, qint64 secondsAgo)
    {
        QList<GoogleFontFamily> families;
        for (const QString& name : names)
            families.append(googleFamily(name));
        ASSERT_TRUE(write(GoogleFontsCatalog::cacheFilePath(), GoogleFontsCatalog::encodeCache(families)));
        // The time is set after the write is closed, since writing would otherwise stamp the file
        // with the current time again.
        QFile file(GoogleFontsCatalog::cacheFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    }

    // A family of two fixture faces behind https addresses the fake client answers.
    void serveFamily()
    {
        // Manifest names carry a "static/" folder. The installed files do not: the registry later
        // sees folder + "/GlyphoraFixture-Regular.ttf".
        const QList<std::pair<QString, QString>> files {
            { QStringLiteral("static/GlyphoraFixture-Regular.ttf"), QStringLiteral("https://fonts.gstatic.com/r.ttf") },
            { QStringLiteral("static/GlyphoraFixture-Bold.ttf"), QStringLiteral("https://fonts.gstatic.com/b.ttf") },
        };
        // Matches on the path alone, so any host or query for /download/list gets the manifest.
        // Other requests get nullopt here, and the two font addresses are primed with answer()
        // below.
        client->handler
            = [body = manifestBytes(files)](const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
            if (request.url.path() == QLatin1String("/download/list"))
                return HttpClient::Response::answered(200, body);
            return std::nullopt;
        };
        // Real fixture fonts, so that the registry and the installed folder hold valid font files.
        client->answer(QUrl(files.at(0).second), 200, bytesOf(Sandbox::fixture(QStringLiteral("plain-regular.ttf"))));
        client->answer(QUrl(files.at(1).second), 200, bytesOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
    }
};

} // namespace

// Table of cache age, force, network state and expected outcome. A fresh case builds a new state
// each time.
TEST(GoogleFontsState, theCatalogueComesFromAFreshCacheOrTheNetwork)
{
    struct Case {
        const char* what;
        std::optional<qint64> cacheAge; // seconds; nothing: no cache file
        QStringList cached;
        // The caller's forced refresh, which bypasses a fresh cache.
        bool force;
        bool online;
        // Whether exactly one catalogue request goes out, as opposed to none.
        bool downloads;
        // Family names the state exposes afterwards, in order.
        QStringList shown;
        // The catalogue error text. It stays empty when a cached list survives a failed download;
        // the notice reports that failure instead.
        std::optional<QString> error;
        bool noticed = false; // a failed download over a catalogue that stays says so in an error notice
    };
    const QStringList cached { QStringLiteral("Cached") };
    const QStringList fetched { QStringLiteral("Fetched"), QStringLiteral("Other") };
    // The fresh and stale rows show the age limit lies between 604700 and 604900 seconds. A cache
    // dated an hour ahead counts as fresh. A fresh but empty cache still downloads. Offline with a
    // cache keeps the cached list and raises a notice. Offline with no cache leaves the list empty
    // and sets the error.
    const Case cases[] = {
        { "a fresh cache", 604700, cached, false, true, false, cached, std::nullopt },
        { "a stale cache", 604900, cached, false, true, true, fetched, std::nullopt },
        { "a cache dated in the future", -3600, cached, false, true, false, cached, std::nullopt },
        { "a fresh cache, forced", 10, cached, true, true, true, fetched, std::nullopt },
        { "a fresh cache of nothing", 10, {}, false, true, true, fetched, std::nullopt },
        { "no cache", std::nullopt, {}, false, true, true, fetched, std::nullopt },
        { "no cache, offline", std::nullopt, {}, false, false, true, {},
            QStringLiteral("Google Fonts est introuvable : vérifiez la connexion à Internet.") },
        { "a stale cache, offline", 604900, cached, false, false, true, cached, std::nullopt, true },
        { "a fresh cache, forced offline", 10, cached, true, false, true, cached, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoogleFixture fixture;
        // No cacheAge means no cache file at all, unlike an empty cached list.
        if (c.cacheAge)
            fixture.writeCache(c.cached, *c.cacheAge);
        // Primed in every case, so only the state's own choice decides whether a request goes out.
        fixture.client->answer(kMetadata, 200, metadataOf(fetched));
        // An offline fake fails every request with the unreachable-host text the error and notices
        // quote.
        fixture.client->setOffline(!c.online);
        auto state = fixture.make();
        // A download flips loading on and then off, for two signals. A load served from the cache
        // emits none.
        QSignalSpy loading(&state->google(), &GoogleFontsState::googleCatalogLoadingChanged);

        // waitFor spins an event loop until the coroutine ends, so every queued signal has been
        // delivered before the checks run.
        QCoro::waitFor(state->google().loadGoogleCatalog(c.force));
        EXPECT_EQ(fixture.client->requests.size(), c.downloads ? 1 : 0);
        EXPECT_EQ(familyNames(state->google().googleCatalog()), c.shown);
        EXPECT_EQ(state->google().googleCatalogError(), c.error);
        EXPECT_FALSE(state->google().googleCatalogLoading());
        EXPECT_EQ(loading.count(), c.downloads ? 2 : 0);
        const std::optional<Notices::Notice>& notice = state->notices().notice();
        EXPECT_EQ(notice.has_value(), c.noticed);
        // The notice text is checked only where a notice is expected, which keeps the success
        // cases free of it.
        if (notice && c.noticed) {
            EXPECT_TRUE(notice->isError);
            EXPECT_EQ(notice->text,
                QStringLiteral("Le catalogue Google Fonts n'a pas pu être rafraîchi : Google Fonts est introuvable : "
                               "vérifiez la connexion à Internet."));
        }
    }
}

// The user's refresh is also a new chance for the previews that failed: their waits end.
TEST(GoogleFontsState, aForcedRefreshTriesTheFailedPreviewsAgain)
{
    GoogleFixture fixture;
    fixture.writeCache({ QStringLiteral("Cached") }, 10);
    auto state = fixture.make();
    // The preview store is owned by the state and shares its client, so going offline below makes
    // preview fetches fail too.
    GooglePreviewStore& previews = state->google().googlePreviews();
    fixture.client->setOffline(true);
    previews.request(googleFamily(QStringLiteral("Probe")));
    // Waits for the failure instead of a fixed delay, since the failure arrives through queued
    // work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previews.hasFailed(QStringLiteral("Probe")); }, kEventuallyMs));
    // Counted by what goes out: the fake answers at once, so a request may be over before it is looked at.
    const auto probeRequests = [&] {
        return std::count_if(
            fixture.client->requests.cbegin(), fixture.client->requests.cend(), [](const HttpClient::Request& request) {
                return request.url.toString().contains(QStringLiteral("Probe"));
            });
    };
    // Baseline number of outgoing Probe requests after the first failure.
    const auto tried = probeRequests();
    ASSERT_GT(tried, 0);
    // A repeat request for a failed family sends nothing while it waits. The processEvents call
    // gives any request a chance to leave before counting.
    previews.request(googleFamily(QStringLiteral("Probe")));
    QCoreApplication::processEvents();
    EXPECT_EQ(probeRequests(), tried) << "waiting";

    // The forced catalogue load must emit retryDue exactly once, whether or not the catalogue
    // download itself succeeds offline.
    QSignalSpy due(&previews, &GooglePreviewStore::retryDue);
    QCoro::waitFor(state->google().loadGoogleCatalog(true));
    EXPECT_EQ(due.size(), 1);
    // After retryDue the same request reaches the client again, so the count rises above the
    // baseline.
    previews.request(googleFamily(QStringLiteral("Probe")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return probeRequests() > tried; }, kEventuallyMs));
    // Lets the retried request settle before the fixture and its client are destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previews.isPending(QStringLiteral("Probe")); }, kEventuallyMs));
}

TEST(GoogleFontsState, oneCatalogueDownloadAtATimeAndASuccessClearsTheError)
{
    GoogleFixture fixture;
    // The first load fails with a 404, and its error text names the status.
    fixture.client->answer(kMetadata, 404, "absent");
    auto state = fixture.make();
    QCoro::waitFor(state->google().loadGoogleCatalog(false));
    EXPECT_EQ(state->google().googleCatalogError(), QStringLiteral("Google Fonts a répondu par une erreur (404)."));

    fixture.client->answer(kMetadata, 200, metadataOf({ QStringLiteral("Roboto") }));
    // Held requests stay unanswered until release(), which keeps the first forced load in
    // progress.
    fixture.client->hold();
    // Started but not awaited yet; it runs until it waits on the held request.
    QCoro::Task<> first = state->google().loadGoogleCatalog(true);
    // The empty catalogue is first looked for in the cache, off the main thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->google().googleCatalogLoading(); }, kEventuallyMs));
    // A second forced load while one runs returns without a request of its own. The count of 2 is
    // the 404 request plus the held one.
    QCoro::waitFor(state->google().loadGoogleCatalog(true));
    EXPECT_EQ(fixture.client->requests.size(), 2);
    fixture.client->release();
    // Once released, the first load finishes. Its success replaces the list and clears the 404
    // error left from the start.
    QCoro::waitFor(std::move(first));
    EXPECT_FALSE(state->google().googleCatalogLoading());
    EXPECT_EQ(familyNames(state->google().googleCatalog()), QStringList { QStringLiteral("Roboto") });
    EXPECT_FALSE(state->google().googleCatalogError());
}

TEST(GoogleFontsState, anInstallReportsProgressActivatesTheFilesAndCountsThemInTheNotice)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    auto state = fixture.make();
    // A stale error for the family. Starting a new install must clear it at once, as the check two
    // lines below shows.
    state->google().setGoogleInstallErrors({ { kFamily, QStringLiteral("ancienne erreur") } });
    QList<double> progress;
    // Records each progress value for the family. When the key is removed at the end, the signal
    // still fires but adds no value.
    QObject::connect(&state->google(), &GoogleFontsState::googleInstallProgressChanged, [&] {
        if (state->google().googleInstallProgress().contains(kFamily))
            progress.append(state->google().googleInstallProgress().value(kFamily));
    });

    fixture.client->hold();
    // The task begins at once and publishes 0.0 before returning, which is why the map can be
    // checked before any release.
    QCoro::Task<> install = state->google().installGoogleFamily(googleFamily(kFamily, QString()));
    EXPECT_EQ(state->google().googleInstallProgress(), (GoogleFontsState::ProgressMap { { kFamily, 0.0 } }));
    EXPECT_TRUE(state->google().googleInstallErrors().isEmpty());
    // A second install of the family while one runs does nothing.
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily)));
    EXPECT_EQ(fixture.client->requests.size(), 1);
    fixture.client->release();
    QCoro::waitFor(std::move(install));

    EXPECT_TRUE(state->google().googleInstallProgress().isEmpty());
    // The manifest and each font file, with the catalogue's conventions and their size caps.
    ASSERT_EQ(fixture.client->requests.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        const HttpClient::Request& request = fixture.client->requests.at(i);
        // Size caps by request: index 0, the manifest, allows 64 MB; indexes 1 and 2, the fonts,
        // allow 128 MB each.
        EXPECT_EQ(request.maxBytes, (i == 0 ? 64 : 128) * HttpClient::kMegabyte);
        // Every request carries a header whose first value is "Glyphora".
        EXPECT_EQ(request.headers.value(0).second, QByteArrayLiteral("Glyphora"));
    }
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), 0.0);
    // Progress may repeat a value but never goes backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // familyFolder returns an optional; it holds a value for this ordinary name, which the
    // dereference relies on.
    const QString folder = *GoogleFontsCatalog::familyFolder(kFamily);
    ASSERT_EQ(fixture.registry.registerCalls.size(), 1);
    // One registration call with both fonts, in manifest order.
    EXPECT_EQ(fixture.registry.registerCalls.first(),
        QStringList({ folder + QStringLiteral("/GlyphoraFixture-Regular.ttf"),
            folder + QStringLiteral("/GlyphoraFixture-Bold.ttf") }));
    EXPECT_EQ(state->google().googleInstalledFamilies(), QSet<QString> { kFamily });
    ASSERT_TRUE(state->notices().notice());
    EXPECT_FALSE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Glyphora Fixture » installée (2 fichiers) : disponible dans Glyphora et dans vos autres "
                       "applications."));
}

// The notice used to ask for a restart of DaVinci Resolve on every computer, with Resolve or without.
TEST(GoogleFontsState, theInstallNoticeAsksToRestartResolveOnlyWhereItIsInstalled)
{
    // The same install with and without the host app present; only the notice's last sentence
    // differs.
    const struct {
        bool resolveInstalled;
        const char* notice;
    } cases[] = {
        { false,
            "« Glyphora Fixture » installée (2 fichiers) : disponible dans Glyphora et dans vos autres applications." },
        { true,
            "« Glyphora Fixture » installée (2 fichiers) : disponible dans Glyphora et dans vos autres applications. "
            "Relancez DaVinci Resolve pour l'y voir." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolveInstalled);
        GoogleFixture fixture;
        fixture.serveFamily();
        if (c.resolveInstalled) {
            // Marks the host app as installed in the fake workspace through its first bundle ID.
            // The path is never opened here.
            fixture.workspace.installed.insert(
                HostApp(HostApp::davinciResolve).bundleIDs().first(), QStringLiteral("/opt/resolve/bin/resolve"));
        }
        auto state = fixture.make();
        // Each case installs into a fresh sandbox, so the second case is a first install too.
        QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily, QString())));
        ASSERT_TRUE(state->notices().notice());
        EXPECT_EQ(state->notices().notice()->text, QString::fromUtf8(c.notice));
    }
}

TEST(GoogleFontsState, aRefusedRegistrationAndAFailedDownloadAreErrorNotices)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    const QString folder = *GoogleFontsCatalog::familyFolder(kFamily);
    // The fake registry refuses only the bold file. One of two files refused yields the "(1
    // fichier)" count and an error notice, and the notice quotes the display name given below.
    fixture.registry.refuse(folder + QStringLiteral("/GlyphoraFixture-Bold.ttf"), QStringLiteral("refusé"));
    auto state = fixture.make();
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily, QStringLiteral("Fixture affichée"))));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Fixture affichée » téléchargée, mais le système a refusé une partie de l'enregistrement : "
                       "refusé (1 fichier)."));
    // The files stay and the family counts as installed.
    EXPECT_EQ(state->google().googleInstalledFamilies(), QSet<QString> { kFamily });
    // The refusal is reported only as a notice; the per-family error map stays empty.
    EXPECT_TRUE(state->google().googleInstallErrors().isEmpty());

    // Another install, asked once the window has shown the first notice.
    QCoreApplication::processEvents();
    // From here every request fails, including the manifest request of the next install.
    fixture.client->setOffline(true);
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(QStringLiteral("Absent"))));
    EXPECT_TRUE(state->google().googleInstallProgress().isEmpty());
    const QString offline = QStringLiteral("Google Fonts est introuvable : vérifiez la connexion à Internet.");
    EXPECT_EQ(
        state->google().googleInstallErrors(), (GoogleFontsState::ErrorMap { { QStringLiteral("Absent"), offline } }));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text, QStringLiteral("Installation de « Absent » impossible : ") + offline);
    // A failed install of another family leaves the earlier installed set untouched.
    EXPECT_EQ(state->google().googleInstalledFamilies(), QSet<QString> { kFamily });
}

// An install could only run to its end: a trickling server held it on "Installation…" for ever.
TEST(GoogleFontsState, aCancelledInstallLeavesThePreviousOneByteForByteAndRecordsNoError)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    auto state = fixture.make();
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily)));
    const QString folder = *GoogleFontsCatalog::familyFolder(kFamily);
    QMap<QString, QByteArray> before;
    // Snapshot of the first install's folder: the two fonts plus OFL.txt.
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        before.insert(name, bytesOf(folder + QLatin1Char('/') + name));
    ASSERT_EQ(before.size(), 3);

    // A new version whose second file never comes.
    fixture.client->answer(QUrl(QStringLiteral("https://fonts.gstatic.com/r.ttf")), 200,
        bytesOf(Sandbox::fixture(QStringLiteral("plain-italic.ttf"))));
    // Cleared so the in-flight count below refers only to this install.
    fixture.client->requests.clear();
    fixture.client->hold();
    QCoro::Task<> install = state->google().installGoogleFamily(googleFamily(kFamily));
    EXPECT_TRUE(state->google().googleInstallProgress().contains(kFamily));
    // Nothing happens for a family that is not installing.
    state->google().cancelGoogleInstall(QStringLiteral("Autre"));
    // The one held request is still in flight after cancelling an unknown name.
    EXPECT_EQ(fixture.client->inFlight, 1);
    // The task ends after this call even though no answer is released, so the cancel, not a
    // response, finishes it.
    state->google().cancelGoogleInstall(kFamily);
    QCoro::waitFor(std::move(install));

    EXPECT_TRUE(state->google().googleInstallProgress().isEmpty());
    EXPECT_TRUE(state->google().googleInstallErrors().isEmpty());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_FALSE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text, QStringLiteral("Installation de « Glyphora Fixture » annulée."));
    QMap<QString, QByteArray> after;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        after.insert(name, bytesOf(folder + QLatin1Char('/') + name));
    // The previous files are unchanged byte for byte, and no second registration happened.
    EXPECT_EQ(after, before);
    EXPECT_EQ(fixture.registry.registerCalls.size(), 1);
    // Releases the answer the cancelled install was waiting for, so that it is not left pending
    // for the next install.
    fixture.client->release();

    // The family can be installed again at once.
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily)));
    EXPECT_TRUE(state->google().googleInstallProgress().isEmpty());
    // The reinstall replaced the regular file with the new bytes.
    EXPECT_NE(
        bytesOf(folder + QStringLiteral("/GlyphoraFixture-Regular.ttf")), before.value("GlyphoraFixture-Regular.ttf"));
}

// The catalogue stayed on "Chargement…" for as long as a server trickled, and "Réessayer" could do nothing.
TEST(GoogleFontsState, aTricklingCatalogueEndsWithTheTimeOutTextAndARetryThenWorks)
{
    GoogleFixture fixture;
    LoopbackHttpServer server;
    // Points the catalogue at the loopback server for the scope of this test.
    ScopedEnvironment site { "GLYPHORA_GOOGLE_FONTS_SITE", server.base().toUtf8() };
    LoopbackHttpServer::Answer trickle { 200, metadataOf({ QStringLiteral("Roboto") }), "application/json", -1 };
    // The body is trickled at a 50 ms pace, so it never finishes within the client's 300 ms limit
    // set below.
    trickle.trickle = std::chrono::milliseconds(50);
    server.route(QStringLiteral("/metadata/fonts"), trickle);
    // A real network client with a 300 ms limit, since the timeout text comes from that client's
    // own handling.
    auto state = fixture.make(
        std::make_shared<NetworkHttpClient>(NetworkHttpClient::Options { {}, std::chrono::milliseconds(300) }));

    QCoro::waitFor(state->google().loadGoogleCatalog(false));
    EXPECT_FALSE(state->google().googleCatalogLoading());
    EXPECT_TRUE(state->google().googleCatalog().isEmpty());
    // A timed-out catalogue ends not loading, with an empty list and the timeout text.
    EXPECT_EQ(state->google().googleCatalogError(), QStringLiteral("Google Fonts n'a pas répondu à temps."));

    // The same route now answers at once, and the forced retry succeeds and clears the timeout
    // error.
    server.route(
        QStringLiteral("/metadata/fonts"), { 200, metadataOf({ QStringLiteral("Roboto") }), "application/json", -1 });
    QCoro::waitFor(state->google().loadGoogleCatalog(true));
    EXPECT_EQ(familyNames(state->google().googleCatalog()), QStringList { QStringLiteral("Roboto") });
    EXPECT_FALSE(state->google().googleCatalogError());
}

TEST(GoogleFontsState, aRemovalSendsTheWholeFolderToTheTrash)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    auto state = fixture.make();
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily)));
    const QString folder = *GoogleFontsCatalog::familyFolder(kFamily);
    // Only the two fonts: this is the list unregistration must receive.
    const QStringList fonts = GoogleFontsCatalog::installedFontFiles(kFamily);
    ASSERT_EQ(fonts.size(), 2);

    // Asked once the window has shown the install's notice, as a user does.
    QCoreApplication::processEvents();
    QCoro::waitFor(state->google().removeGoogleFamily(googleFamily(kFamily)));
    // Unregistered once with exactly the files found before removal.
    ASSERT_EQ(fixture.registry.unregisterCalls.size(), 1);
    EXPECT_EQ(fixture.registry.unregisterCalls.first(), fonts);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The freedesktop Trash layout: the folder keeps the family's name under Trash/files, and the
    // licence goes with it.
    const QString trashed = Paths::dataHome() + QStringLiteral("/Trash/files/") + kFamily;
    EXPECT_TRUE(QFileInfo::exists(trashed + QStringLiteral("/GlyphoraFixture-Bold.ttf")));
    EXPECT_TRUE(QFileInfo::exists(trashed + QStringLiteral("/OFL.txt")));
    EXPECT_TRUE(state->google().googleInstalledFamilies().isEmpty());
    ASSERT_TRUE(state->notices().notice());
    EXPECT_FALSE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Glyphora Fixture » retirée. Les fichiers sont dans la Corbeille."));

    // A family without a folder, asked once the window has shown the first notice: nothing to move, the
    // error notice says so.
    QCoreApplication::processEvents();
    QCoro::waitFor(state->google().removeGoogleFamily(googleFamily(QStringLiteral("Absent"))));
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    // The system's reason after the prefix varies by platform, so the check only requires it to be
    // non-empty.
    const QString prefix = QStringLiteral("« Absent » désactivée, mais le dossier n'a pas pu aller à la Corbeille : ");
    EXPECT_TRUE(state->notices().notice()->text.startsWith(prefix));
    EXPECT_FALSE(state->notices().notice()->text.mid(prefix.size()).trimmed().isEmpty())
        << state->notices().notice()->text.toStdString();
}

// A removal whose Trash takes no new record (no inode left) used to try new names for ever and never said
// anything. Now the folder stays where it is and the error notice gives the system's reason. The family
// then still counted as installed as if all were well, and its card said « Installée »: it is installed
// and inactive, now and at the next start.
TEST(GoogleFontsState, aRemovalWhoseTrashRefusesKeepsTheFolderAndSaysWhy_itSpunForEver)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    auto state = fixture.make();
    QCoro::waitFor(state->google().installGoogleFamily(googleFamily(kFamily)));
    EXPECT_TRUE(state->google().googleInactiveFamilies().isEmpty());
    const QString folder = *GoogleFontsCatalog::familyFolder(kFamily);
    // Trash/files is an ordinary folder, while Trash/info below is a small separate file system.
    ASSERT_TRUE(QDir().mkpath(Paths::dataHome() + QStringLiteral("/Trash/files")));
    SmallFileSystem records(Paths::dataHome() + QStringLiteral("/Trash/info"), 64 * 1024, 8);
    // Skips the test where the small file system cannot be mounted.
    GLYPHORA_SKIP_UNLESS_MOUNTED(records);
    // With no inode left, no info record can be created under Trash/info, and the move fails with
    // ENOSPC.
    ASSERT_TRUE(records.takeEveryInode());

    QCoreApplication::processEvents();
    {
        // Fails the test if the removal has not returned within 120 seconds instead of letting it
        // hang.
        Bounded bounded(std::chrono::seconds(120));
        QCoro::waitFor(state->google().removeGoogleFamily(googleFamily(kFamily)));
    }
    ASSERT_TRUE(state->notices().notice());
    EXPECT_TRUE(state->notices().notice()->isError);
    EXPECT_EQ(state->notices().notice()->text,
        QStringLiteral("« Glyphora Fixture » désactivée, mais le dossier n'a pas pu aller à la Corbeille : %1")
            .arg(systemErrorText(ENOSPC)));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/GlyphoraFixture-Bold.ttf")));
    // The folder stays, so the family stays installed but is marked inactive.
    EXPECT_EQ(state->google().googleInstalledFamilies(), QSet<QString> { kFamily });
    EXPECT_EQ(state->google().googleInactiveFamilies(), QSet<QString> { kFamily });
    // The first state is destroyed, then a new one over the same files loads the library. The
    // inactive mark survives that start.
    state.reset();
    auto next = fixture.make();
    QCoro::waitFor(next->library().load());
    EXPECT_EQ(next->google().googleInactiveFamilies(), QSet<QString> { kFamily });
}

TEST(GoogleFontsState, removingAFamilyNamedDotDotDeletesNothing)
{
    GoogleFixture fixture;
    auto state = fixture.make();
    // A real family folder, to prove that none of the names below reaches it.
    ASSERT_TRUE(write(GoogleFontsCatalog::installRoot() + QStringLiteral("/Roboto/Roboto.ttf"), "roboto"));
    // "..", "." and the empty name each would point at the install root or above it. Each is
    // refused before any move, with the folder-name notice.
    for (const QString& name : { QStringLiteral(".."), QStringLiteral("."), QString() }) {
        SCOPED_TRACE(name.toStdString());
        QCoro::waitFor(state->google().removeGoogleFamily(googleFamily(name)));
        ASSERT_TRUE(state->notices().notice());
        EXPECT_TRUE(state->notices().notice()->isError);
        EXPECT_TRUE(state->notices().notice()->text.endsWith(QStringLiteral("ne peut pas servir de nom de dossier.")));
    }
    EXPECT_TRUE(QFileInfo::exists(GoogleFontsCatalog::installRoot() + QStringLiteral("/Roboto/Roboto.ttf")));
    // The index database beside the install data is still there.
    EXPECT_TRUE(QFileInfo::exists(Paths::dataFolder() + QStringLiteral("/index.sqlite")));
    // Trash/files is not even created, so nothing reached the Trash.
    EXPECT_FALSE(QFileInfo::exists(Paths::dataHome() + QStringLiteral("/Trash/files")));
    // Unregistration, if called at all, got no files.
    EXPECT_TRUE(fixture.registry.unregisterCalls.isEmpty() || fixture.registry.unregisterCalls.first().isEmpty());
}

TEST(GoogleFontsState, theInstalledSetHoldsTheFoldersWithFontFiles)
{
    GoogleFixture fixture;
    const QString root = GoogleFontsCatalog::installRoot();
    // An upper-case extension and .otf both count. A folder with only a licence, an empty folder
    // and a font lying directly in the root do not. A hidden folder does count.
    write(root + QStringLiteral("/Upper/Upper-Regular.TTF"), "x");
    write(root + QStringLiteral("/Open/Open.otf"), "x");
    write(root + QStringLiteral("/Licence Only/OFL.txt"), "x");
    QDir().mkpath(root + QStringLiteral("/Empty"));
    write(root + QStringLiteral("/stray.ttf"), "x");
    write(root + QStringLiteral("/.Hidden/Hidden.ttf"), "x");
    auto state = fixture.make();
    QSignalSpy changed(&state->google(), &GoogleFontsState::googleInstalledFamiliesChanged);
    state->google().refreshGoogleInstalled();
    EXPECT_EQ(state->google().googleInstalledFamilies(),
        (QSet<QString> { QStringLiteral("Upper"), QStringLiteral("Open"), QStringLiteral(".Hidden") }));
    // A second refresh over the same folders emits nothing, so the spy stays at one.
    state->google().refreshGoogleInstalled();
    EXPECT_EQ(changed.count(), 1);
    // The start-up load computes the set too.
    auto loaded = fixture.make();
    QCoro::waitFor(loaded->library().load());
    EXPECT_EQ(loaded->google().googleInstalledFamilies(), state->google().googleInstalledFamilies());

    // A family whose name holds "/" is installed in a folder with "-" in its place: the set names it as the
    // catalogue does once the catalogue is there, whichever comes first.
    write(root + QStringLiteral("/Slash-Sans/SlashSans-Regular.ttf"), "x");
    state->google().refreshGoogleInstalled();
    EXPECT_TRUE(state->google().googleInstalledFamilies().contains(QStringLiteral("Slash-Sans")));
    fixture.client->answer(GoogleFontsCatalog::metadataURL(), 200,
        metadataOf({ QStringLiteral("Slash/Sans"), QStringLiteral("Upper"), QStringLiteral("Elsewhere") }));
    // Once the catalogue lists "Slash/Sans", the set renames that folder's family to it.
    // "Elsewhere" is listed but has no folder, so it stays out.
    QCoro::waitFor(state->google().loadGoogleCatalog(true));
    EXPECT_EQ(state->google().googleInstalledFamilies(),
        (QSet<QString> { QStringLiteral("Upper"), QStringLiteral("Open"), QStringLiteral(".Hidden"),
            QStringLiteral("Slash/Sans") }));
    state->google().refreshGoogleInstalled();
    EXPECT_TRUE(state->google().googleInstalledFamilies().contains(QStringLiteral("Slash/Sans")));
    EXPECT_FALSE(state->google().googleInstalledFamilies().contains(QStringLiteral("Slash-Sans")));

    // An install folder that cannot be listed is an empty set.
    QDir(root).removeRecursively();
    // The root is now a plain file, so listing it fails and the set becomes empty rather than
    // keeping old names.
    write(root, "not a folder");
    state->google().refreshGoogleInstalled();
    EXPECT_TRUE(state->google().googleInstalledFamilies().isEmpty());
}

TEST(GoogleFontsState, steppingWalksThePublishedGoogleListAndWraps)
{
    GoogleFixture fixture;
    auto state = fixture.make();
    // The Google list is the sidebar's target, so stepping drives the Google selection, not the
    // library's.
    state->browsing().setSidebarSelection(SidebarSelection::googleFonts());
    // A step over an empty Google list selects nothing.
    state->stepping().step(1);
    EXPECT_FALSE(state->google().googleSelectedFamily());
    state->google().setGoogleArrowFamilies({ googleFamily("A"), googleFamily("B"), googleFamily("C") });
    // From no selection, -1 picks the last entry, C. Then +1 wraps C to A, goes on to B and C,
    // wraps to A, and -1 wraps A back to C.
    const std::pair<int, const char*> steps[]
        = { { -1, "C" }, { 1, "A" }, { 1, "B" }, { 1, "C" }, { 1, "A" }, { -1, "C" } };
    qint64 step = 0;
    for (const auto& [delta, expected] : steps) {
        state->stepping().step(delta);
        EXPECT_EQ(state->google().googleSelectedFamily(), QString::fromLatin1(expected));
        ASSERT_TRUE(state->browsing().keyboardFocus());
        EXPECT_EQ(state->browsing().keyboardFocus()->family, QString::fromLatin1(expected));
        // The focus step count rises by one on each step, starting at 1.
        EXPECT_EQ(state->browsing().keyboardFocus()->step, ++step);
    }
    // Google stepping leaves the library selection empty.
    EXPECT_FALSE(state->browsing().selectedFamily());

    // Font shuffle on: a family the library does not hold says so, by its shown name; one it holds does not.
    AppStateLibraryTestAccess::install(*state, library_test::records({ { .family = QStringLiteral("B") } }));
    state->google().setGoogleArrowFamilies({ googleFamily("A", QStringLiteral("Alpha Shown")), googleFamily("B") });
    // Cleared selection, so the next step lands on A, the first entry.
    state->google().setGoogleSelectedFamily(std::nullopt);
    state->stepping().step(1);
    // Without shuffle, landing on A, which is not held, gives no feedback.
    EXPECT_FALSE(state->notices().applyFeedback());
    AppStateLibraryTestAccess::setShuffleActive(*state, true);
    // Shuffle on: landing on B, which the library holds, gives no feedback.
    state->stepping().step(1);
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("B"));
    EXPECT_FALSE(state->notices().applyFeedback());
    // Wraps to A, which the library lacks. The feedback quotes its display name, "Alpha Shown",
    // and is not applied.
    state->stepping().step(1);
    EXPECT_EQ(state->google().googleSelectedFamily(), QStringLiteral("A"));
    ASSERT_TRUE(state->notices().applyFeedback());
    EXPECT_FALSE(state->notices().applyFeedback()->isApplied());
    EXPECT_EQ(state->notices().applyFeedback()->message(),
        QStringLiteral("« Alpha Shown » n'est pas installée : installez-la pour l'appliquer."));
}

TEST(GoogleFontsState, previewStoreBelongsToTheStateAndUsesItsClient)
{
    GoogleFixture fixture;
    auto state = fixture.make();
    // Every request fails, so the one preview request ends quickly and is easy to count.
    fixture.client->setOffline(true);
    state->google().googlePreviews().request(googleFamily(QStringLiteral("Probe")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !state->google().googlePreviews().isPending(QStringLiteral("Probe")); }, kEventuallyMs));
    EXPECT_TRUE(state->google().googlePreviews().hasFailed(QStringLiteral("Probe")));
    // The single request reached the fixture's client, which shows the store uses the state's
    // client.
    EXPECT_EQ(fixture.client->requests.size(), 1);
}

// The whole road through the real client, a loopback server and the real registry: the family is then
// seen by other programs, and gone from them after its removal.
TEST(GoogleFontsState, anInstalledFamilyIsSeenByFontconfigUntilItIsRemoved)
{
    GoogleFixture fixture;
    LoopbackHttpServer server;
    // Points install downloads at the loopback server.
    ScopedEnvironment site("GLYPHORA_GOOGLE_FONTS_SITE", server.base().toUtf8());
    const QString temp = fixture.sandbox.path(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    // Working folders go into the sandbox, where they can be listed afterwards.
    ScopedEnvironment tmpdir("TMPDIR", temp.toUtf8());
    server.route(QStringLiteral("/r.ttf"),
        { 200, bytesOf(Sandbox::fixture(QStringLiteral("plain-regular.ttf"))), "font/ttf", -1 });
    server.route(
        QStringLiteral("/b.ttf"), { 200, bytesOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))), "font/ttf", -1 });
    server.route(QStringLiteral("/download/list"),
        { 200,
            manifestBytes({ { QStringLiteral("static/GlyphoraFixture-Regular.ttf"),
                                server.url(QStringLiteral("/r.ttf")).toString() },
                { QStringLiteral("static/GlyphoraFixture-Bold.ttf"),
                    server.url(QStringLiteral("/b.ttf")).toString() } }),
            "application/json", -1 });
    // The family must not be visible before the test, or the later checks would prove nothing.
    ASSERT_FALSE(FontListing::fcListFamilies().contains(kFamily));

    // Without a client of its own the state makes the real one; without a registry, it links the files.
    StateBuilder builder;
    // Builds with no install registry, no workspace and no client, so the state falls back to its
    // own network client and registration.
    const std::unique_ptr<AppState> built = builder.withScheduler(&fixture.scheduler)
                                                .withSettings(&fixture.settings)
                                                .withStorePath(FontIndexStore::defaultURL())
                                                .withPools(&fixture.userInitiatedPool, &fixture.utilityPool)
                                                .withRegistries(nullptr, &fixture.processRegistry)
                                                .withHttpClient(nullptr)
                                                .build();
    AppState& network = *built;
    QCoro::waitFor(network.google().installGoogleFamily(googleFamily(kFamily)));
    ASSERT_TRUE(network.notices().notice());
    // On failure the message shows the notice text.
    EXPECT_FALSE(network.notices().notice()->isError) << network.notices().notice()->text.toStdString();
    EXPECT_TRUE(FontListing::fcListFamilies().contains(kFamily));
    // A successful install leaves no Glyphora- working folder in TMPDIR.
    EXPECT_TRUE(QDir(temp).entryList({ QStringLiteral("Glyphora-*") }, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_EQ(network.google().googleInstalledFamilies(), QSet<QString> { kFamily });

    QCoro::waitFor(network.google().removeGoogleFamily(googleFamily(kFamily)));
    // After removal fontconfig no longer lists the family, and its folder sits in the Trash.
    EXPECT_FALSE(FontListing::fcListFamilies().contains(kFamily));
    EXPECT_TRUE(QFileInfo::exists(Paths::dataHome() + QStringLiteral("/Trash/files/") + kFamily));
}

// A quit during an install left its working folder, partial downloads and all, in the temporary folder
// for good. The quit now removes what its installs left, and a start what an earlier run's did.
TEST(GoogleFontsState, aQuitDuringAnInstallLeavesNoWorkingFolderAndAStartClearsOlderOnes)
{
    GoogleFixture fixture;
    fixture.serveFamily();
    const QString temp = QDir::tempPath();
    // The temporary folder lies inside the sandbox, so the working-folder listing sees only this
    // test's folders.
    ASSERT_TRUE(temp.startsWith(fixture.sandbox.root()));
    const auto working
        = [&temp] { return QDir(temp).entryList({ QStringLiteral("Glyphora-*") }, QDir::AllEntries | QDir::Hidden); };
    // The manifest comes; the first font file never does.
    FakeHttpClient* client = fixture.client.get();
    // Keeps the manifest handler, wrapped so that each request it sees also holds the client. The
    // wait below for one in-flight request and one working folder shows the install has stopped
    // mid-download.
    const auto serveManifest = client->handler;
    client->handler = [client, serveManifest](const HttpClient::Request& request) {
        client->hold();
        return serveManifest(request);
    };
    {
        auto state = fixture.make();
        QCoro::Task<> install = state->google().installGoogleFamily(googleFamily(kFamily));
        // One held request and one working folder: the install is stopped mid-download.
        ASSERT_TRUE(QTest::qWaitFor([&] { return client->inFlight == 1 && working().size() == 1; }, kEventuallyMs));
        // What an interrupted download leaves: a file written whole, beside which more were coming.
        write(temp + QLatin1Char('/') + working().first() + QStringLiteral("/GlyphoraFixture-Regular.ttf"), "x");
    }
    // The unfinished install's working folder is gone after the state's destruction.
    EXPECT_TRUE(working().isEmpty());

    // An earlier run's folder goes at the next start; anything else stays: a folder of another name, a
    // link, a folder a running download still holds, one made a moment ago.
    const auto makeFolder = [&temp](const QString& name, int minutesOld) {
        const QString path = temp + QLatin1Char('/') + name;
        EXPECT_TRUE(write(path + QStringLiteral("/part.ttf"), "partial"));
        const timespec when { ::time(nullptr) - 60 * minutesOld, 0 };
        const timespec times[2] = { when, when };
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    };
    // Only this one goes at the next start: it is ten minutes old, and its name after "Glyphora-"
    // is in upper-case hex groups. The lower-case twin, the other name, the locked folder, the new
    // one and the link all stay.
    const QString leftover = makeFolder(QStringLiteral("Glyphora-0F8B2C1E-5D3A-4B6C-9E7F-1A2B3C4D5E6F"), 10);
    const QString lowerCase = makeFolder(QStringLiteral("Glyphora-0f8b2c1e-5d3a-4b6c-9e7f-1a2b3c4d5e6f"), 10);
    const QString other = makeFolder(QStringLiteral("Glyphora-notes"), 10);
    const QString held = makeFolder(QStringLiteral("Glyphora-11111111-2222-3333-4444-555555555555"), 10);
    const QString recent = makeFolder(QStringLiteral("Glyphora-66666666-7777-8888-9999-AAAAAAAAAAAA"), 0);
    const QString target = makeFolder(QStringLiteral("elsewhere"), 10);
    const QString link = temp + QStringLiteral("/Glyphora-BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF");
    // A link whose name has the matching form. Its target, a folder outside that pattern, must
    // keep its contents.
    ASSERT_TRUE(QFile::link(target, link));
    // Opens the folder and takes an exclusive non-blocking flock on it, as a running download
    // holds it.
    const int lock = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    auto state = fixture.make();
    // Waits for the leftover to go, then drains the utility pool, so any cleanup work queued there
    // has finished before the kept paths are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(leftover); }, kEventuallyMs));
    fixture.utilityPool.waitForDone();
    for (const QString& kept : { lowerCase, other, held, recent, target + QStringLiteral("/part.ttf"), link })
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    ::close(lock);
}
