// Installing a family from a download manifest, through the real HTTP client and a loopback server.
#include "google/GoogleFontsCatalog.h"

#include "platform/AtomicFile.h"
#include "platform/Cancellation.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Paths.h"

#include "Eventually.h"
#include "FakeHttpClient.h"
#include "GoogleTestSupport.h"
#include "LoopbackHttpServer.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"
#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

using namespace google_test;
using namespace std::chrono_literals;
using Error = GoogleFontsCatalog::CatalogError;

namespace {

// The default family name. Its space survives into the family folder path, and the first test
// expects it back from the manifest request's query.
const QString kFamily = QStringLiteral("Glyphora Fixture");

// One entry of the manifest's "fileRefs" list: a relative file name and the address to fetch it
// from.
QJsonObject fileRef(const QString& name, const QString& url)
{
    return { { QStringLiteral("filename"), name }, { QStringLiteral("url"), url } };
}

// One entry of the manifest's "files" list, which carries its text inline under "contents" instead
// of an address; the tests expect only some of these names to be written.
QJsonObject licence(const QString& name, const QString& text)
{
    return { { QStringLiteral("filename"), name }, { QStringLiteral("contents"), text } };
}

// Both lists are wrapped under "manifest", and fixed bytes are put before the JSON, so an install
// succeeds only if the parser skips them. `files` defaults to an empty array; passing QJsonValue()
// as `fileRefs` puts a null under the key, which is the "no list" case.
QByteArray manifest(const QJsonValue& fileRefs, const QJsonValue& files = QJsonArray {})
{
    const QJsonObject inner { { QStringLiteral("fileRefs"), fileRefs }, { QStringLiteral("files"), files } };
    return ")]}'\n" + QJsonDocument(QJsonObject { { QStringLiteral("manifest"), inner } }).toJson();
}

// Every file below a folder, by relative path, with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Keys are relative paths, so snapshots of one folder taken before and after a reinstall
    // compare equal. QMap keeps them sorted by UTF-16 code unit, so uppercase names come first:
    // "LICENSE", "OFL.txt", then "license.txt".
    QMap<QString, QByteArray> files;
    // Hidden files are included so a dot-file leftover still shows up; subfolders are walked, so a
    // nested file would appear as "static/OFL.txt".
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
    }
    return files;
}

// Where installs put a family folder together before they swap it in.
QString stagingFolder()
{
    // Lies inside the install root, so a file system mounted on the root also holds it. Its dot
    // name is also one of the family names rejected below.
    return GoogleFontsCatalog::installRoot() + QStringLiteral("/.google-install");
}

// Members are built in declaration order, and that order is relied on: `site` reads
// `server.base()`, and `tmpdir` reads `temp`. Moving either above what it reads would pass an
// unbuilt value.
struct InstallFixture {
    Sandbox sandbox;
    LoopbackHttpServer server;
    // Points the catalog's site at the loopback server, so the manifest request is answered by the
    // routes set below.
    ScopedEnvironment site { "GLYPHORA_GOOGLE_FONTS_SITE", server.base().toUtf8() };
    // The working folders go to a temporary folder of the sandbox, where the test can see them.
    QString temp = sandbox.path(QStringLiteral("tmp"));
    // Sends the install's working folders into `temp`, where workingFolders() looks for them.
    ScopedEnvironment tmpdir { "TMPDIR", temp.toUtf8() };
    // A real client; one failure case replaces it with a client built with a 300 ms option before
    // calling install().
    std::shared_ptr<HttpClient> client = std::make_shared<NetworkHttpClient>();
    // Shared with each download; tests call cancel() on it from a timer whose context object is
    // this same Cancellation.
    std::shared_ptr<Cancellation> cancellation = std::make_shared<Cancellation>();
    QThreadPool pool;
    // Every fraction the progress callback reports during the latest install(), in the order it
    // was reported.
    QList<double> progress;

    // Creates the folder so TMPDIR names an existing folder before any install runs.
    InstallFixture() { QDir().mkpath(temp); }

    QString fixtureURL(const QString& route, const QString& fixture)
    {
        // A full 200 answer of the fixture's bytes. The cut-short case puts 100 in the last slot,
        // where every full answer has -1.
        server.route(route, { 200, fileBytes(Sandbox::fixture(fixture)), "font/ttf", -1 });
        return server.url(route).toString();
    }

    // The manifest of the acceptance case: a variable font, two statics, a woff2, a file: address, and
    // licence texts with names that must and must not be written.
    void serveFamily(const QString& regularFixture = QStringLiteral("plain-regular.ttf"))
    {
        // Only the two entries under "static/" with a .ttf name and an http address on the
        // loopback server are expected to be fetched. The variable [wght] font, the woff2 (which
        // has no route) and the file: address are skipped.
        const QJsonArray refs {
            fileRef(QStringLiteral("GlyphoraFixture[wght].ttf"),
                fixtureURL(QStringLiteral("/f/variable.ttf"), QStringLiteral("variable-named-instances.ttf"))),
            fileRef(QStringLiteral("static/GlyphoraFixture-Regular.ttf"),
                fixtureURL(QStringLiteral("/f/regular.ttf"), regularFixture)),
            fileRef(QStringLiteral("static/GlyphoraFixture-Bold.ttf"),
                fixtureURL(QStringLiteral("/f/bold.ttf"), QStringLiteral("plain-bold.ttf"))),
            fileRef(QStringLiteral("static/GlyphoraFixture-Regular.woff2"),
                server.url(QStringLiteral("/f/x.woff2")).toString()),
            fileRef(QStringLiteral("static/GlyphoraFixture-Italic.ttf"),
                QUrl::fromLocalFile(Sandbox::fixture(QStringLiteral("plain-italic.ttf"))).toString()),
        };
        // The first test expects only the three top-level names OFL.txt, LICENSE and license.txt
        // to be written. README.md, the nested static/OFL.txt and "OFL.txt/.." are left out.
        const QJsonArray files {
            licence(QStringLiteral("OFL.txt"), QStringLiteral("SIL Open Font License")),
            licence(QStringLiteral("LICENSE"), QStringLiteral("Licence")),
            licence(QStringLiteral("license.txt"), QStringLiteral("licence")),
            licence(QStringLiteral("README.md"), QStringLiteral("# Lisez-moi")),
            licence(QStringLiteral("static/OFL.txt"), QStringLiteral("statique")),
            licence(QStringLiteral("OFL.txt/.."), QStringLiteral("écrase le dossier")),
        };
        // The route the catalog fetches first; each later serveFamily() call replaces it along
        // with the font routes.
        server.route(QStringLiteral("/download/list"), { 200, manifest(refs, files), "application/json", -1 });
    }

    // QCoro::waitFor runs an event loop until the coroutine ends, so the loopback server, the
    // pool's work and any queued single-shot timers all run inside this call.
    GoogleFontsCatalog::DownloadResult install(const QString& family = kFamily)
    {
        progress.clear();
        return QCoro::waitFor(GoogleFontsCatalog::download(
            client, family, [this](double fraction) { progress.append(fraction); }, &pool, cancellation));
    }

    // Names in `temp` matching "Glyphora-*", hidden ones included. Tests expect this list to be
    // empty after every install, whether it succeeded or failed.
    QStringList workingFolders() const
    {
        return QDir(temp).entryList({ QStringLiteral("Glyphora-*") }, QDir::AllEntries | QDir::Hidden);
    }

    QString familyFolder(const QString& family = kFamily) const { return *GoogleFontsCatalog::familyFolder(family); }
};

} // namespace

TEST(GoogleInstall, installsTheStaticFilesAndTheLicenceTextsOnly)
{
    InstallFixture fixture;
    fixture.serveFamily();
    const GoogleFontsCatalog::DownloadResult result = fixture.install();
    // gtest evaluates the streamed message only when the assertion fails, so `result.error` is
    // dereferenced only when it holds a value.
    ASSERT_FALSE(result.error) << result.error->description().toStdString();

    const QString folder = fixture.familyFolder();
    EXPECT_EQ(folder, Paths::dataHome() + QStringLiteral("/Glyphora/Google Fonts/Glyphora Fixture"));
    // Manifest order, with the "static/" prefix dropped so both files sit directly in the family
    // folder.
    EXPECT_EQ(result.files,
        QStringList({ folder + QStringLiteral("/GlyphoraFixture-Regular.ttf"),
            folder + QStringLiteral("/GlyphoraFixture-Bold.ttf") }));
    const QMap<QString, QByteArray> installed = snapshot(folder);
    // Five entries in QMap order: the two fonts, then the three licence texts, uppercase names
    // before "license.txt".
    EXPECT_EQ(installed.keys(),
        QStringList(
            { "GlyphoraFixture-Bold.ttf", "GlyphoraFixture-Regular.ttf", "LICENSE", "OFL.txt", "license.txt" }));
    EXPECT_EQ(installed.value(QStringLiteral("GlyphoraFixture-Bold.ttf")),
        fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
    EXPECT_EQ(installed.value(QStringLiteral("OFL.txt")), QByteArrayLiteral("SIL Open Font License"));
    // From nothing to the whole, never back, through the first file's end.
    ASSERT_FALSE(fixture.progress.isEmpty());
    EXPECT_EQ(fixture.progress.first(), 0.0);
    // Two files are fetched, so the first file's end is 1 / 2 = 0.5, which is why that exact value
    // must appear in the list.
    EXPECT_EQ(fixture.progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(fixture.progress.cbegin(), fixture.progress.cend()));
    EXPECT_TRUE(fixture.progress.contains(0.5));
    EXPECT_TRUE(fixture.workingFolders().isEmpty());
    // Both the temporary folder and the staging folder are left with no files.
    EXPECT_TRUE(snapshot(stagingFolder()).isEmpty());

    // The manifest request, then the two static files; nothing else was fetched.
    QStringList paths;
    for (const LoopbackHttpServer::Received& request : std::as_const(fixture.server.received))
        paths.append(request.url().path());
    // Three requests in order. None of the skipped entries reached the server, and nothing was
    // fetched for the licence texts.
    EXPECT_EQ(paths, QStringList({ "/download/list", "/f/regular.ttf", "/f/bold.ttf" }));
    const LoopbackHttpServer::Received& first = fixture.server.received.first();
    // The name is compared fully decoded, so the space must come back as a space whatever encoding
    // the request used.
    EXPECT_EQ(QUrlQuery(first.url()).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded), kFamily);
    // Header names are read in lowercase here.
    EXPECT_EQ(first.headers.value("user-agent"), QByteArrayLiteral("Glyphora"));
    EXPECT_EQ(GoogleFontsCatalog::installedFontFiles(kFamily).size(), 2);
}

TEST(GoogleInstall, aFailedReinstallLeavesThePreviousInstallAsItWas)
{
    // Each case names itself, changes the fixture after the new manifest is served, then checks
    // the error the failed reinstall returns.
    struct Case {
        const char* what;
        std::function<void(InstallFixture&)> breakIt;
        std::function<void(const Error&)> check;
    };
    const Case cases[] = {
        { "the second file is an HTML page",
            [](InstallFixture& f) {
                // A 200 answer that is not a font is refused, with the error naming the manifest's
                // file name including "static/".
                f.server.route(QStringLiteral("/f/bold.ttf"), { 200, "<!DOCTYPE html><html></html>", "text/html", -1 });
            },
            [](const Error& e) {
                EXPECT_EQ(e, Error::invalidFont(QStringLiteral("static/GlyphoraFixture-Bold.ttf")));
            } },
        { "the second file is missing",
            [](InstallFixture& f) {
                f.server.route(QStringLiteral("/f/bold.ttf"), { 404, "absent", "text/plain", -1 });
            },
            [](const Error& e) { EXPECT_EQ(e, Error::badResponse(404)); } },
        { "the server stops half-way", [](InstallFixture& f) { f.server.stopAfter(2); },
            [](const Error& e) { EXPECT_EQ(e.kind, Error::Kind::platform); } },
        { "the second file is cut short",
            [](InstallFixture& f) {
                // The full fixture bytes with 100 in the last slot: the answer the case calls cut
                // short, expected to end as a platform error.
                f.server.route(QStringLiteral("/f/bold.ttf"),
                    { 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))), "font/ttf", 100 });
            },
            [](const Error& e) { EXPECT_EQ(e.kind, Error::Kind::platform); } },
        // An install used to stay on "Installation…" for as long as a server kept trickling.
        { "the second file trickles past its deadline",
            [](InstallFixture& f) {
                LoopbackHttpServer::Answer trickle { 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))),
                    "font/ttf", -1 };
                trickle.trickle = 50ms;
                f.server.route(QStringLiteral("/f/bold.ttf"), trickle);
                // install() reads `f.client` when it is called, so this replacement, built with a
                // 300 ms option, is the client used for the reinstall.
                f.client = std::make_shared<NetworkHttpClient>(NetworkHttpClient::Options { {}, 300ms });
            },
            [](const Error& e) {
                // The user-facing message for a server that did not answer in time.
                EXPECT_EQ(e.description(), QStringLiteral("Google Fonts n'a pas répondu à temps."));
            } },
        { "the install is cancelled while the second file arrives",
            [](InstallFixture& f) {
                LoopbackHttpServer::Answer silent;
                // The bold file's request is received but never answered, so only the cancellation
                // can end the install.
                silent.silent = true;
                f.server.route(QStringLiteral("/f/bold.ttf"), silent);
                // Runs once install()'s event loop starts. It spins events until the bold file's
                // request has arrived, then cancels, so the cancellation hits the second file and
                // not the manifest or the first file.
                QTimer::singleShot(0, f.cancellation.get(), [&f] {
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] {
                            // Checks the last request, not just any request, because the manifest
                            // and regular-file requests arrive first.
                            return !f.server.received.isEmpty()
                                && f.server.received.last().url().path() == QStringLiteral("/f/bold.ttf");
                        },
                        kEventuallyMs));
                    f.cancellation->cancel();
                });
            },
            [](const Error& e) { EXPECT_EQ(e, Error::cancelled()); } },
        // Every file arrived and checked, but the new folder cannot be put together.
        { "the new folder cannot be built",
            [](InstallFixture&) {
                // A plain file now sits where the staging folder goes, so every download and check
                // can pass and the failure comes only when the new folder is put together.
                QDir(stagingFolder()).removeRecursively();
                writeBytes(stagingFolder(), "not a folder");
            },
            [](const Error& e) { EXPECT_EQ(e.kind, Error::Kind::platform); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so one case's routes, client or staging file cannot reach the
        // next.
        InstallFixture fixture;
        fixture.serveFamily();
        ASSERT_FALSE(fixture.install().error);
        const QMap<QString, QByteArray> before = snapshot(fixture.familyFolder());
        // Two fonts and three licence texts from the first install.
        ASSERT_EQ(before.size(), 5);

        // The new version would bring another regular file; the second file then fails.
        fixture.serveFamily(QStringLiteral("plain-italic.ttf"));
        // Runs after serveFamily() so its route replaces the one that call set.
        c.breakIt(fixture);
        const GoogleFontsCatalog::DownloadResult result = fixture.install();
        ASSERT_TRUE(result.error);
        c.check(*result.error);
        EXPECT_TRUE(result.files.isEmpty());
        // The previous install survives byte for byte, even though the new manifest would have
        // brought a different regular file.
        EXPECT_EQ(snapshot(fixture.familyFolder()), before);
        EXPECT_TRUE(fixture.workingFolders().isEmpty());
        // Progress is reported from 0 even when the install then fails.
        EXPECT_EQ(fixture.progress.first(), 0.0);
    }
}

// On a slow line the bar used to stand at 0 until the first file had arrived whole.
TEST(GoogleInstall, progressFollowsTheBytesOfTheFileUnderWay)
{
    InstallFixture fixture;
    fixture.serveFamily();
    LoopbackHttpServer::Answer trickle { 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-regular.ttf"))),
        "font/ttf", -1 };
    // The regular file arrives slowly enough for fractions to be reported while it is still under
    // way.
    trickle.trickle = 5ms;
    fixture.server.route(QStringLiteral("/f/regular.ttf"), trickle);
    // True once a fraction was reported strictly between 0 and 0.5, that is, while the first of
    // the two files was still arriving.
    const auto withinTheFirstFile = [&fixture] {
        return std::any_of(fixture.progress.cbegin(), fixture.progress.cend(),
            [](double fraction) { return fraction > 0.0 && fraction < 0.5; });
    };
    // Cancels as soon as such a fraction is seen, so the test never waits for the slow file to
    // finish.
    QTimer::singleShot(0, fixture.cancellation.get(), [&] {
        EXPECT_TRUE(QTest::qWaitFor(withinTheFirstFile, kEventuallyMs));
        fixture.cancellation->cancel();
    });
    const GoogleFontsCatalog::DownloadResult result = fixture.install();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, Error::cancelled());
    EXPECT_TRUE(withinTheFirstFile());
    EXPECT_TRUE(std::is_sorted(fixture.progress.cbegin(), fixture.progress.cend()));
}

TEST(GoogleInstall, theManifestHasTheDocumentDeadlineAndEachFontFileOneThatGrowsWithItsSize)
{
    Sandbox sandbox;
    auto client = std::make_shared<FakeHttpClient>();
    const QUrl font(QStringLiteral("https://fonts.gstatic.com/r.ttf"));
    // Answers only the manifest path, with a one-entry manifest. For any other address the handler
    // returns no response; the font's bytes are set by answer() below.
    client->handler = [&](const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
        if (request.url.path() == QLatin1String("/download/list"))
            return HttpClient::Response::answered(
                200, manifest(QJsonArray { fileRef(QStringLiteral("static/Probe-Regular.ttf"), font.toString()) }));
        return std::nullopt;
    };
    client->answer(font, 200, fileBytes(Sandbox::fixture(QStringLiteral("plain-regular.ttf"))));
    QThreadPool pool;
    // No progress callback and no cancellation are passed: the download must accept both being
    // absent.
    ASSERT_FALSE(QCoro::waitFor(GoogleFontsCatalog::download(client, kFamily, nullptr, &pool)).error);
    ASSERT_EQ(client->requests.size(), 2);
    const HttpClient::Request& manifestRequest = client->requests.at(0);
    EXPECT_EQ(manifestRequest.timeout, 30s);
    EXPECT_EQ(manifestRequest.deadline, 60s);
    // Zero means the manifest's 60 s deadline does not grow with its size.
    EXPECT_EQ(manifestRequest.bytesPerExtraSecond, 0);
    const HttpClient::Request& fontRequest = client->requests.at(1);
    EXPECT_EQ(fontRequest.timeout, 30s);
    EXPECT_EQ(fontRequest.deadline, 180s);
    // Per the test name, this is the rate at which the font file's deadline grows beyond its 180 s
    // base.
    EXPECT_EQ(fontRequest.bytesPerExtraSecond, 16 * 1024);
    EXPECT_EQ(fontRequest.maxBytes, 128 * HttpClient::kMegabyte);
    for (const HttpClient::Request& request : std::as_const(client->requests))
        EXPECT_EQ(request.service, QStringLiteral("Google Fonts"));
}

TEST(GoogleInstall, aLeftoverOfAnInterruptedInstallIsClearedByTheNext)
{
    InstallFixture fixture;
    const QString staging = stagingFolder() + QLatin1Char('/');
    // Hex SHA-1 of the family's UTF-8 name, the name this test gives the leftover staging folders
    // of this family.
    const QString key
        = QString::fromLatin1(QCryptographicHash::hash(kFamily.toUtf8(), QCryptographicHash::Sha1).toHex());
    // Both a ".new" and an ".old" folder, each holding a stale font, as an interrupted install of
    // this family would leave them.
    for (const QString& leftover : { key + QStringLiteral(".new"), key + QStringLiteral(".old") }) {
        QDir().mkpath(staging + leftover);
        writeBytes(staging + leftover + QStringLiteral("/Stale.ttf"), "stale");
    }
    fixture.serveFamily();
    ASSERT_FALSE(fixture.install().error);
    EXPECT_TRUE(snapshot(staging).isEmpty());
    // The stale font was neither moved into the family folder nor left in staging.
    EXPECT_FALSE(snapshot(fixture.familyFolder()).contains(QStringLiteral("Stale.ttf")));
}

// Every install left an empty hidden ".google-install" folder in the user's Google Fonts folder. After an
// install, done or failed, the folder holds only family folders; another install's work in the staging
// folder stays, and with it the folder.
TEST(GoogleInstall, theGoogleFontsFolderHoldsOnlyFamilyFoldersAfterAnInstall_anEmptyStagingFolderStayed)
{
    struct Case {
        const char* what;
        bool fails;
        // Whether a folder under another key stands for an install still under way.
        bool anotherUnderWay;
    };
    const Case cases[] = {
        { "an install", false, false },
        { "a failed install", true, false },
        { "an install beside another under way", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFixture fixture;
        fixture.serveFamily();
        ASSERT_FALSE(fixture.install().error);
        // A key that is not this family's, so the install must leave this folder alone.
        const QString other = stagingFolder() + QStringLiteral("/0123456789abcdef.new");
        if (c.anotherUnderWay) {
            ASSERT_TRUE(QDir().mkpath(other));
        }
        if (c.fails)
            fixture.server.route(QStringLiteral("/f/bold.ttf"), { 404, "absent", "text/plain", -1 });
        EXPECT_EQ(fixture.install().error.has_value(), c.fails);
        // In QDir::Name order "." sorts before "G", so the staging folder, when it stays, is
        // listed first.
        QStringList expected { kFamily };
        if (c.anotherUnderWay)
            expected.prepend(QStringLiteral(".google-install"));
        EXPECT_EQ(QDir(GoogleFontsCatalog::installRoot())
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            expected);
        EXPECT_EQ(QFileInfo(other).isDir(), c.anotherUnderWay);
    }
}

TEST(GoogleInstall, namesThatCannotBeAFolderInstallNothingAndDeleteNothing)
{
    InstallFixture fixture;
    fixture.serveFamily();
    // What such a name would reach: the data folder with the index, the install folder and its families,
    // the folder where installs are put together.
    QDir().mkpath(Paths::dataFolder());
    // Files that a name reaching outside the family folders would overwrite or delete; the
    // snapshot taken next must stay unchanged.
    writeBytes(Paths::dataFolder() + QStringLiteral("/index.sqlite"), "index");
    QDir().mkpath(GoogleFontsCatalog::installRoot() + QStringLiteral("/Roboto"));
    writeBytes(GoogleFontsCatalog::installRoot() + QStringLiteral("/Roboto/Roboto-Regular.ttf"), "roboto");
    const QMap<QString, QByteArray> before = snapshot(Paths::dataHome());

    // The empty name, the two dot names, names with control characters, and the staging folder's
    // own name.
    for (const QString& name : { QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("Bad\nName"),
             QStringLiteral("Tab\tName"), QStringLiteral(".google-install") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(GoogleFontsCatalog::familyFolder(name));
        EXPECT_TRUE(GoogleFontsCatalog::installedFontFiles(name).isEmpty());
        const GoogleFontsCatalog::DownloadResult result = fixture.install(name);
        ASSERT_TRUE(result.error);
        EXPECT_EQ(*result.error, Error::unusableName(name));
    }
    // Each name is refused before any request is made.
    EXPECT_TRUE(fixture.server.received.isEmpty());
    EXPECT_EQ(snapshot(Paths::dataHome()), before);

    // A "/" becomes "-" and stays one folder inside the install folder; the manifest asks for the real name.
    ASSERT_FALSE(fixture.install(QStringLiteral("Glyphora/Fixture")).error);
    // The folder name has "/" replaced by "-", while the manifest request below still carries
    // "Glyphora/Fixture".
    EXPECT_EQ(fixture.familyFolder(QStringLiteral("Glyphora/Fixture")),
        GoogleFontsCatalog::installRoot() + QStringLiteral("/Glyphora-Fixture"));
    EXPECT_EQ(GoogleFontsCatalog::installedFontFiles(QStringLiteral("Glyphora/Fixture")).size(), 2);
    EXPECT_EQ(
        QUrlQuery(fixture.server.received.first().url()).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded),
        QStringLiteral("Glyphora/Fixture"));
}

TEST(GoogleInstall, manifestsWithoutUsableFontFiles)
{
    struct Case {
        const char* what;
        QByteArray body;
        Error error;
    };
    // An https address on the font host, used where a case needs an otherwise usable address.
    const QString ttf = QStringLiteral("https://fonts.gstatic.com/s/a.ttf");
    const Error none = Error::noFontFiles(kFamily);
    // Every case with a readable manifest ends in noFontFiles, because each entry is refused for
    // its name, extension or address, or is not an object. Only a body that is not JSON, or a
    // "manifest" that is not an object, is unreadable.
    const Case cases[] = {
        { "only a woff2", manifest(QJsonArray { fileRef("A.woff2", ttf) }), none },
        { "no url", manifest(QJsonArray { QJsonObject { { "filename", "A.ttf" } } }), none },
        { "an empty list", manifest(QJsonArray {}), none },
        { "no list", manifest(QJsonValue()), none },
        { "an element that is not an object", manifest(QJsonArray { fileRef("A.ttf", ttf), 3 }), none },
        { "a file: address", manifest(QJsonArray { fileRef("A.ttf", "file:///etc/passwd") }), none },
        { "a data: address", manifest(QJsonArray { fileRef("A.ttf", "data:font/ttf;base64,AAEAAA==") }), none },
        { "plain http elsewhere", manifest(QJsonArray { fileRef("A.ttf", "http://fonts.gstatic.com/a.ttf") }), none },
        { "a name ending in ..", manifest(QJsonArray { fileRef("static/..", ttf), fileRef("A.ttf/..", ttf) }), none },
        { "an HTML page", "<!DOCTYPE html><html></html>", Error::unreadable() },
        { "no manifest object", R"({"manifest": []})", Error::unreadable() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFixture fixture;
        fixture.server.route(QStringLiteral("/download/list"), { 200, c.body, "application/json", -1 });
        const GoogleFontsCatalog::DownloadResult result = fixture.install();
        ASSERT_TRUE(result.error);
        EXPECT_EQ(*result.error, c.error);
        // Only the manifest was requested.
        EXPECT_EQ(fixture.server.received.size(), 1);
        // No family folder is created when nothing can be installed.
        EXPECT_FALSE(QFileInfo::exists(fixture.familyFolder()));
    }
}

TEST(GoogleInstall, installedFontFilesAreTheFontFilesDirectlyInTheFolder)
{
    Sandbox sandbox;
    const QString folder = GoogleFontsCatalog::installRoot() + QStringLiteral("/Probe");
    // A folder named like a font, which must not be listed.
    QDir().mkpath(folder + QStringLiteral("/C.ttf"));
    QDir().mkpath(folder + QStringLiteral("/static"));
    // "A.TTF" shows the extension is matched without regard to case. "static/D.ttf" is one level
    // down and ".ttf" has only an extension, so neither is listed; "OFL.txt" is not a font.
    for (const char* name : { "A.TTF", "B.otf", "OFL.txt", "static/D.ttf", ".ttf" })
        writeBytes(folder + QLatin1Char('/') + QString::fromLatin1(name), "x");
    QStringList names;
    for (const QString& path : GoogleFontsCatalog::installedFontFiles(QStringLiteral("Probe")))
        names.append(QFileInfo(path).fileName());
    names.sort();
    EXPECT_EQ(names, QStringList({ "A.TTF", "B.otf" }));
    // A family never installed gives an empty list rather than an error.
    EXPECT_TRUE(GoogleFontsCatalog::installedFontFiles(QStringLiteral("Absent")).isEmpty());
}

// An install on a full volume used to fail with "Unknown error". Whether the working folder or the new
// family folder meets the full disk, the error says there is no space left, and the previous install stays.
TEST(GoogleInstall, aFullVolumeSaysThereIsNoSpaceLeft)
{
    struct Case {
        const char* what;
        std::function<QString(const InstallFixture&)> folder;
        QString told;
    };
    // Filling the working folder makes writing the first file fail; filling the staging folder
    // makes moving it fail. Either way the message names the file and says the disk is full.
    const Case cases[] = {
        { "the working folder", [](const InstallFixture& f) { return f.temp; },
            QStringLiteral("Écriture de « GlyphoraFixture-Regular.ttf » impossible : plus de place sur le disque") },
        { "the new family folder", [](const InstallFixture&) { return stagingFolder(); },
            QStringLiteral("Impossible de déplacer « GlyphoraFixture-Regular.ttf » : plus de place sur le disque") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallFixture fixture;
        fixture.serveFamily();
        ASSERT_FALSE(fixture.install().error);
        const QMap<QString, QByteArray> before = snapshot(fixture.familyFolder());
        // A 128 KiB file system mounted over the chosen folder; the test is skipped where it
        // cannot be mounted.
        SmallFileSystem disk(c.folder(fixture), 128 * 1024);
        GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
        ASSERT_TRUE(disk.fill());

        const GoogleFontsCatalog::DownloadResult result = fixture.install();
        ASSERT_TRUE(result.error);
        EXPECT_EQ(result.error->kind, Error::Kind::platform);
        EXPECT_EQ(result.error->description(), c.told);
        EXPECT_EQ(snapshot(fixture.familyFolder()), before);
        // Working folders are removed even when the disk is full.
        EXPECT_TRUE(fixture.workingFolders().isEmpty());
    }
}

// The family folder used to be put together in the data folder, and the swap failed across file systems
// without saying why when the Google Fonts folder was mounted from elsewhere.
TEST(GoogleInstall, installsAndReinstallsIntoAGoogleFontsFolderOnAnotherFileSystem)
{
    InstallFixture fixture;
    fixture.serveFamily();
    // The whole install root sits on its own 2 MiB file system, and the staging folder is inside
    // it.
    SmallFileSystem disk(GoogleFontsCatalog::installRoot(), 2 * 1024 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    // The reinstall also moves the existing folder aside, so it is checked as well as the first
    // install.
    for (const char* what : { "a first install", "a reinstall over it" }) {
        SCOPED_TRACE(what);
        const GoogleFontsCatalog::DownloadResult result = fixture.install();
        ASSERT_FALSE(result.error) << result.error->description().toStdString();
        EXPECT_EQ(GoogleFontsCatalog::installedFontFiles(kFamily).size(), 2);
        EXPECT_EQ(snapshot(fixture.familyFolder()).value(QStringLiteral("GlyphoraFixture-Bold.ttf")),
            fileBytes(Sandbox::fixture(QStringLiteral("plain-bold.ttf"))));
        EXPECT_TRUE(snapshot(stagingFolder()).isEmpty());
        EXPECT_TRUE(fixture.workingFolders().isEmpty());
    }
}

// A family folder that cannot be moved aside (here a mount point) used to fail with its absolute path and
// no reason.
TEST(GoogleInstall, aFamilyFolderThatCannotBeReplacedSaysWhyWithItsPathFromHome)
{
    InstallFixture fixture;
    fixture.serveFamily();
    // The family folder is itself a mount point, so it cannot be renamed aside.
    SmallFileSystem disk(fixture.familyFolder(), 256 * 1024);
    GLYPHORA_SKIP_UNLESS_MOUNTED(disk);
    writeBytes(fixture.familyFolder() + QStringLiteral("/Kept.ttf"), "kept");

    const GoogleFontsCatalog::DownloadResult result = fixture.install();
    ASSERT_TRUE(result.error);
    // The path is shown from the home folder as "~/…", followed by the reason given for EBUSY.
    EXPECT_EQ(result.error->description(),
        QStringLiteral(
            "Impossible de remplacer le dossier « ~/.local/share/Glyphora/Google Fonts/Glyphora Fixture » : ")
            + AtomicFile::reasonFor(EBUSY));
    // Only the file written on the mounted folder remains; nothing of the new install was put into
    // it.
    EXPECT_EQ(snapshot(fixture.familyFolder()).keys(), QStringList { QStringLiteral("Kept.ttf") });
    EXPECT_TRUE(snapshot(stagingFolder()).isEmpty());
    EXPECT_TRUE(fixture.workingFolders().isEmpty());
}
