// Font files outside the package manager's folders can be rewritten or cut short by another program at any
// moment: the program reads them, it never maps them. The program's road through such files, step by
// step (start, a watched folder, an activation, a rescan after a rewrite in place, the glyph map, the
// specimen files, identify, similar fonts, the duplicate scan, a Google Fonts install), each step
// followed by a look at what the process mapped.
#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "app/IdentifySession.h"
#include "app/LibraryState.h"
#include "core/GlyphMapScan.h"
#include "core/RecordFace.h"
#include "export/SpecimenExporter.h"
#include "google/GoogleFontsCatalog.h"
#include "library/DuplicateScanner.h"
#include "library/FolderLibrary.h"
#include "library/LibraryMover.h"
#include "platform/FontConfig.h"
#include "platform/FontFace.h"
#include "platform/InterfaceFonts.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "render/FaceRenderer.h"
#include "similarity/FingerprintIndex.h"

#include "Eventually.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "FakeTextRecognizer.h"
#include "FileContents.h"
#include "LibraryTestSupport.h"
#include "MappedFiles.h"
#include "Sandbox.h"
#include "ScopedEnvironment.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>
#include <QThreadPool>

#include <functional>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace mapping_test {

// Family names the steps look up: one comes from the watched folder, one from the user's fonts,
// and one appears only after the Google install.
const QString kWatchedFamily = QStringLiteral("Probe Gamma");
const QString kUserFamily = QStringLiteral("Glyphora Fixture");
const QString kGoogleFamily = QStringLiteral("Glyphora Fixed");

// Dark bars on white: the recogniser is a fake, the matching draws every candidate for real.
QImage bars()
{
    // Seven bars, each 20 pixels wide with 20-pixel gaps, running from x=20 to x=280 and y=16 to
    // y=64, so a white margin surrounds them.
    QImage image(300, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 7; ++i)
        painter.fillRect(QRect((2 * i + 1) * 20, 16, 20, 48), Qt::black);
    return image;
}

QByteArray manifestFor(const QString& fileName, const QString& url)
{
    // Builds the download-list reply. It holds one font file reference with its URL, plus a
    // licence whose contents are given inline, so the licence needs no second download.
    const QJsonArray refs { QJsonObject { { QStringLiteral("filename"), fileName }, { QStringLiteral("url"), url } } };
    const QJsonArray licences { QJsonObject { { QStringLiteral("filename"), QStringLiteral("OFL.txt") },
        { QStringLiteral("contents"), QStringLiteral("OFL") } } };
    return QJsonDocument(
        QJsonObject { { QStringLiteral("manifest"),
            QJsonObject { { QStringLiteral("fileRefs"), refs }, { QStringLiteral("files"), licences } } } })
        .toJson();
}

struct Road {
    // The system's fonts, as a desktop has them; Qt draws the window's texts with them.
    Sandbox sandbox { { QStringLiteral("/usr/share/fonts/truetype/dejavu") } };
    // Time only moves when a step advances this scheduler, as the identify step does.
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    QThreadPool workPool;
    QThreadPool matchPool;
    QString watched = sandbox.path(QStringLiteral("Watched"));
    // Declared after the sandbox, because members initialise in declaration order. It points
    // TMPDIR into the sandbox, so QDir::tempPath(), one of the user folders checked, is the
    // sandbox's own.
    ScopedEnvironment tmpdir { "TMPDIR", sandbox.path(QStringLiteral("tmp")).toUtf8() };
    StateBuilder builder;
    // Held by pointer, so a step can destroy the state and build a new one, as the next start
    // does.
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;

    // The program's registries, links, fontconfig and all: only fakes for time, the web and the reader.
    std::unique_ptr<AppState> start()
    {
        // Every call builds a fresh state from the same scheduler, settings and client, so a
        // restart keeps those while the state itself is new.
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withStorePath(FontIndexStore::defaultURL())
            .withRegistries(nullptr, nullptr)
            .withHttpClient(client)
            .build();
    }

    // Where only a user's or a downloaded font file can be.
    QStringList userFolders() const
    {
        // The watched folder and the temporary folder are listed too, so a mapping under either
        // fails the check just like one under the user's font folders.
        return { Paths::userFontsFolder(), Paths::legacyUserFontsFolder(), Paths::activationLinkFolder(),
            LibraryMover::managedLibraryURL(), Paths::googleFontsFolder(), watched, QDir::tempPath() };
    }

    // Returns the named family's first face, or an empty record when the family is missing or has
    // no faces.
    FontRecord recordOf(const QString& family) const
    {
        const std::optional<FontFamily> found = state->library().familyNamed(family);
        return found && !found->faces.isEmpty() ? found->faces.first() : FontRecord();
    }
};

} // namespace mapping_test

// The look itself: a face FreeType opened from its path and closed again is still seen, a file mapped now
// is listed, and a face read through our stream is never seen.
TEST(FontFileMapping, theLookSeesEveryMapEvenOneUndoneAndNoRead)
{
    Sandbox sandbox;
    // Each case opens a fresh copy in its own way and says whether the past-mappings record and
    // the current map list should see that file.
    struct Case {
        const char* what;
        std::function<void(const QString& path)> open;
        bool seen;
        bool listed;
    };
    // Declared outside the cases so its mapping is still alive when the look runs, which the
    // "listed" expectation for this case depends on.
    QFile mappedByQt;
    const Case cases[] = {
        { "FreeType's own file access",
            [](const QString& path) {
                FT_Library library = nullptr;
                FT_Face face = nullptr;
                ASSERT_EQ(FT_Init_FreeType(&library), 0);
                EXPECT_EQ(FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face), 0);
                FT_Done_Face(face);
                FT_Done_FreeType(library);
            },
            true, false },
        { "a file mapped by Qt",
            [&mappedByQt](const QString& path) {
                mappedByQt.setFileName(path);
                ASSERT_TRUE(mappedByQt.open(QIODevice::ReadOnly));
                EXPECT_TRUE(mappedByQt.map(0, mappedByQt.size()));
            },
            true, true },
        { "our stream",
            [](const QString& path) {
                EXPECT_TRUE(FontFace::open(FaceLocation { path, 0 }));
            },
            false, false },
    };
    int made = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbered folder, so counting under it sees only that case's file.
        const QString folder = sandbox.path(QStringLiteral("case-%1").arg(++made));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/plain-regular.ttf");
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), path));
        c.open(path);
        EXPECT_EQ(MappedFiles::under(MappedFiles::everMapped(), { folder }).size(), c.seen ? 1 : 0) << c.what;
        EXPECT_EQ(MappedFiles::under(MappedFiles::listedNow(), { folder }).size(), c.listed ? 1 : 0) << c.what;
    }
}

TEST(FontFileMapping, noUsersFontFileIsEverMappedAlongTheProgramsRoad)
{
    using namespace mapping_test;
    Road road;
    // Created first, because TMPDIR points into the sandbox, where the folder does not exist yet.
    QDir().mkpath(QDir::tempPath());
    for (const QString& folder : road.userFolders())
        QDir().mkpath(folder);
    // plain-regular.ttf goes into both the user folder and the watched folder, so the duplicate
    // scan later has a pair to find.
    for (const char* name : { "plain-regular.ttf", "plain-bold.ttf" })
        QFile::copy(Sandbox::fixture(QString::fromLatin1(name)), Paths::userFontsFolder() + QLatin1Char('/') + name);
    for (const char* name : { "measure-sans.ttf", "measure-serif.ttf", "plain-regular.ttf" })
        QFile::copy(Sandbox::fixture(QString::fromLatin1(name)), road.watched + QLatin1Char('/') + name);

    struct Step {
        const char* what;
        std::function<void(Road&)> run;
    };
    // The steps run in order and share the road's state, each building on the ones before: the
    // activation, for one, needs the watched family that the next start found.
    const Step steps[] = {
        { "the first start",
            [](Road& r) {
                // As the program's start: fontconfig's configurations first, then the window's own fonts.
                FontConfig::reinitialize();
                InterfaceFonts::addPrivateCopies(InterfaceFonts::desktopFamilies());
                // Only after fontconfig and the interface fonts are set up is the application
                // state built and its library loaded.
                r.state = r.start();
                QCoro::waitFor(r.state->library().load());
                ASSERT_TRUE(r.state->library().familyNamed(kUserFamily));
            } },
        { "a watched folder added",
            [](Road& r) { QCoro::waitFor(r.state->library().addWatchedFolder({ r.watched })); } },
        { "the next start",
            [](Road& r) {
                // The old state is destroyed before the new one is built, so the two never exist
                // at once.
                r.state.reset();
                r.state = r.start();
                QCoro::waitFor(r.state->library().load());
                ASSERT_TRUE(r.state->library().familyNamed(kWatchedFamily));
            } },
        { "an activation",
            [](Road& r) {
                QCoro::waitFor(r.state->library().setActive({ *r.state->library().familyNamed(kWatchedFamily) }, true));
            } },
        { "a rescan after a rewrite in place",
            [](Road& r) {
                // Same path, new contents. After the rescan and the refresh, the library must name
                // the family that the new bytes carry.
                ASSERT_TRUE(rewriteInPlace(r.watched + QStringLiteral("/measure-sans.ttf"),
                    bytesOf(Sandbox::fixture(QStringLiteral("no-capital-i.ttf")))));
                QCoro::waitFor(r.state->folderLibrary().rescanAll());
                QCoro::waitFor(r.state->library().refreshRegisteredFonts());
                ASSERT_TRUE(r.state->library().familyNamed(QStringLiteral("Probe Delta")));
            } },
        { "the glyph map",
            [](Road& r) {
                const FontRecord record = r.recordOf(kUserFamily);
                // The face that the scan opened is reused for drawing below, rather than opening
                // the file a second time.
                const GlyphMapScan::Result listed = GlyphMapScan::scan(record);
                ASSERT_FALSE(listed.characters.isEmpty());
                // A cell of the face's own, and one the face lacks, drawn from a fallback face (the
                // activated Cyrillic face of the watched folder is one).
                for (const QString& cell : { QStringLiteral("A"), QStringLiteral("\u0416") }) {
                    FaceRenderer::Request request;
                    request.face = listed.face;
                    request.postScriptName = record.postScriptName;
                    request.text = cell;
                    request.overflow = FaceRenderer::Overflow::clip;
                    EXPECT_FALSE(r.renderer.render(request).isNull()) << cell.toStdString();
                }
            } },
        { "a specimen PDF and PNG",
            [](Road& r) {
                const QList<FontFamily> families { *r.state->library().familyNamed(kUserFamily),
                    *r.state->library().familyNamed(QStringLiteral("Probe Alpha")) };
                const SpecimenExporter::Options options = SpecimenExporter::optionsFor({});
                for (const char* name : { "sheet.pdf", "sheet.png" }) {
                    EXPECT_TRUE(
                        SpecimenExporter::exportTo(families, r.sandbox.path(QString::fromLatin1(name)), options))
                        << name;
                }
            } },
        { "identify",
            [](Road& r) {
                // The fake recogniser reports one line, "Bonjour", whose box is the unit
                // rectangle.
                r.recognizer->setResult(FakeTextRecognizer::lines(
                    { FakeTextRecognizer::line(QStringLiteral("Bonjour"), { QRectF(0, 0, 1, 1) }) }));
                IdentifySession::Services services;
                services.recognizer = r.recognizer;
                services.workPool = &r.workPool;
                services.matchPool = &r.matchPool;
                services.scheduler = &r.scheduler;
                IdentifySession session(*r.state, r.settings, services);
                session.analyze(bars());
                // Timers fire only when the fake scheduler is advanced, so each poll advances it
                // by zero until the session stops working, within kEventuallyMs.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        r.scheduler.advance(std::chrono::milliseconds(0));
                        return !session.working();
                    },
                    kEventuallyMs));
                EXPECT_FALSE(session.matches().isEmpty());
                // Both pools are drained so that no background task is still reading a font when
                // this step's look runs.
                r.workPool.waitForDone();
                r.matchPool.waitForDone();
            } },
        { "similar fonts",
            [](Road& r) {
                const QList<FontRecord> records = r.state->library().allRecords();
                // Fingerprints are built from every record in the library; the query then asks for
                // up to ten faces similar to the user family's first face.
                QCoro::waitFor(r.state->fingerprints().build(records));
                EXPECT_FALSE(r.state->fingerprints()
                                 .similar(r.recordOf(kUserFamily).postScriptName, records, 10, false)
                                 .isEmpty());
            } },
        { "the duplicate scan",
            [](Road& r) {
                // Scans every user folder, where the copy of plain-regular.ttf in two places must
                // form at least one group.
                const DuplicateScanner::Report report = DuplicateScanner::scan(r.userFolders());
                EXPECT_FALSE(report.groups.isEmpty());
            } },
        { "a Google Fonts install",
            [](Road& r) {
                const QString url = QStringLiteral("https://fonts.gstatic.com/f.ttf");
                // Only the download-list path gets the manifest from this handler; any other
                // request gets nullopt from it and is left to the per-URL answer below.
                r.client->handler = [body = manifestFor(QStringLiteral("GlyphoraFixed-Regular.ttf"), url)](
                                        const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
                    if (request.url.path() == QLatin1String("/download/list"))
                        return HttpClient::Response::answered(200, body);
                    return std::nullopt;
                };
                // The font file's URL serves the mono fixture's bytes as the downloaded family.
                r.client->answer(QUrl(url), 200, bytesOf(Sandbox::fixture(QStringLiteral("mono.ttf"))));
                GoogleFontFamily family;
                family.family = kGoogleFamily;
                family.variants = { QStringLiteral("400") };
                QCoro::waitFor(r.state->google().installGoogleFamily(family));
                // The single "400" variant should leave exactly one installed file for the family.
                EXPECT_EQ(GoogleFontsCatalog::installedFontFiles(kGoogleFamily).size(), 1);
            } },
    };

    for (const Step& step : steps) {
        // The past-mappings record is cleared before each step, so a failure names the step that
        // did the mapping.
        MappedFiles::forget();
        step.run(road);
        // A step that could not do its part leaves nothing for the next ones to build on.
        if (HasFatalFailure())
            return;
        // Comparing with an empty list prints every offending path when the check fails.
        EXPECT_EQ(MappedFiles::under(MappedFiles::everMapped(), road.userFolders()), QStringList())
            << "mapped during " << step.what;
        EXPECT_EQ(MappedFiles::under(MappedFiles::listedNow(), road.userFolders()), QStringList())
            << "in /proc/self/maps after " << step.what;
    }
}
