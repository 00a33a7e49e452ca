#pragma once

// Shared by the tests of the Google Fonts pane, its cards, waterfall, comparison and family inspector: an
// application state over a sandbox whose web client is a fake (nothing reaches the network), a renderer,
// catalogues served through that client, preview subsets in the cache and families installed in place.
#include "../../app/LibraryTestSupport.h"

#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSubsets.h"
#include "library/ActivationManager.h"
#include "platform/Settings.h"
#include "render/FaceRenderer.h"

#include "Eventually.h"
#include "FakeFontRegistry.h"
#include "FakeHttpClient.h"
#include "FakeScheduler.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace google_ui_test {

struct Family {
    QString family;
    std::optional<QString> displayName = {};
    QString category = QStringLiteral("Sans Serif");
    qint64 popularity = GoogleFontFamily::kUnranked;
    qint64 trending = GoogleFontFamily::kUnranked;
    QString dateAdded = {};
    QStringList designers = {};
    QStringList variants = { QStringLiteral("400") };
    bool isVariable = false;
};

inline GoogleFontFamily make(const Family& f)
{
    GoogleFontFamily family;
    family.family = f.family;
    family.displayName = f.displayName;
    family.category = f.category;
    family.popularity = f.popularity;
    family.trending = f.trending;
    family.dateAdded = f.dateAdded;
    family.designers = f.designers;
    family.variants = f.variants;
    family.isVariable = f.isVariable;
    return family;
}

inline QStringList namesOf(const QList<GoogleFontFamily>& families)
{
    QStringList names;
    for (const GoogleFontFamily& family : families)
        names.append(family.family);
    return names;
}

// The metadata document the catalogue reads these families back from.
inline QByteArray metadataOf(const QList<GoogleFontFamily>& families)
{
    QJsonArray list;
    for (const GoogleFontFamily& family : families) {
        QJsonObject fonts;
        for (const QString& variant : family.variants)
            fonts.insert(variant, QJsonObject {});
        QJsonObject object { { QStringLiteral("family"), family.family }, { QStringLiteral("fonts"), fonts },
            { QStringLiteral("category"), family.category }, { QStringLiteral("dateAdded"), family.dateAdded },
            { QStringLiteral("designers"), QJsonArray::fromStringList(family.designers) } };
        if (family.displayName)
            object.insert(QStringLiteral("displayName"), *family.displayName);
        if (family.popularity != GoogleFontFamily::kUnranked)
            object.insert(QStringLiteral("popularity"), family.popularity);
        if (family.trending != GoogleFontFamily::kUnranked)
            object.insert(QStringLiteral("trending"), family.trending);
        if (family.isVariable)
            object.insert(QStringLiteral("axes"), QJsonArray { QJsonObject {} });
        list.append(object);
    }
    return QJsonDocument(QJsonObject { { QStringLiteral("familyMetadataList"), list } }).toJson();
}

inline void hover(QWidget* widget, bool entering)
{
    if (entering) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(widget->mapToGlobal(QPoint(2, 2))));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

class GooglePaneFixture : public ::testing::Test {
protected:
    GooglePaneFixture()
    {
        // Web pages go through the program's own desktop, where a test can catch them before a browser opens.
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withPools(&userInitiatedPool, &utilityPool)
                    .withRegistries(&registry, &processRegistry)
                    .withHttpClient(client)
                    .withDesktop(nullptr)
                    .build();
    }

    ~GooglePaneFixture() override
    {
        // Preview fetches still under way resume on the state's pools: they end before the state goes.
        userInitiatedPool.waitForDone();
        utilityPool.waitForDone();
        QApplication::processEvents();
    }

    // Makes the state's catalogue these families, as a download would.
    void setCatalog(const QList<GoogleFontFamily>& families)
    {
        client->answer(GoogleFontsCatalog::metadataURL(), 200, metadataOf(families));
        QCoro::waitFor(state->google().loadGoogleCatalog(true));
        ASSERT_EQ(namesOf(state->google().googleCatalog()), namesOf(families));
    }

    // A preview subset in the cache: the family's preview font comes from it without a request.
    void cacheSubset(const QString& family)
    {
        const std::optional<QString> file = GoogleSubsets::cacheFile(family);
        ASSERT_TRUE(file);
        QFile::remove(*file);
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), *file));
    }

    // Asks for the family's preview font and waits until the store has it, or gave up on it.
    void awaitPreview(const GoogleFontFamily& family)
    {
        state->google().googlePreviews().request(family);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !state->google().googlePreviews().isPending(family.family); }, kEventuallyMs));
    }

    // The family's folder with a font file in the install folder, that file active as an install leaves it,
    // or not, as a removal the Trash refused leaves it.
    void markInstalled(const QString& family, bool active = true)
    {
        const std::optional<QString> folder = GoogleFontsCatalog::familyFolder(family);
        ASSERT_TRUE(folder);
        ASSERT_TRUE(QDir().mkpath(*folder));
        const QString file = *folder + QStringLiteral("/Family-Regular.ttf");
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), file));
        ASSERT_TRUE(
            QCoro::waitFor(active ? state->activation().activate({ file }) : state->activation().deactivate({ file })));
        state->google().refreshGoogleInstalled();
    }

    // The site's download manifest for the family, naming one font file behind an https address, and that
    // file: the family installs through the fake client.
    void serveFamily(const QString& family, const QString& fileName)
    {
        const QString address = QStringLiteral("https://fonts.gstatic.com/") + fileName;
        const QJsonObject manifest { { QStringLiteral("manifest"),
            QJsonObject {
                { QStringLiteral("fileRefs"),
                    QJsonArray { QJsonObject { { QStringLiteral("filename"), QStringLiteral("static/") + fileName },
                        { QStringLiteral("url"), address } } } },
                { QStringLiteral("files"),
                    QJsonArray { QJsonObject { { QStringLiteral("filename"), QStringLiteral("OFL.txt") },
                        { QStringLiteral("contents"), QStringLiteral("OFL") } } } } } } };
        const QByteArray body = QJsonDocument(manifest).toJson();
        auto previous = client->handler;
        client->handler
            = [previous, family, body](const HttpClient::Request& request) -> std::optional<HttpClient::Response> {
            if (request.url.path() == QLatin1String("/download/list")
                && QUrlQuery(request.url).queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded) == family)
                return HttpClient::Response::answered(200, body);
            return previous ? previous(request) : std::nullopt;
        };
        QFile font(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        client->answer(QUrl(address), 200, font.readAll());
    }

    void installLibrary(const QStringList& families)
    {
        QList<library_test::Face> faces;
        for (const QString& family : families)
            faces.append({ .family = family });
        AppStateLibraryTestAccess::install(*state, library_test::records(faces));
    }

    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QThreadPool userInitiatedPool;
    QThreadPool utilityPool;
    FakeFontRegistry registry;
    FakeFontRegistry processRegistry;
    std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();
    StateBuilder builder;
    std::unique_ptr<AppState> state;
    FaceRenderer renderer;
};

} // namespace google_ui_test
