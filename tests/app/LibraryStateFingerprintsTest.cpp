/*
 * Checks that loading the library builds fingerprint vectors for faces that lack them, writes them
 * to the SQLite store, and that a later launch or a font refresh reuses or extends those rows.
 * Each test sets up a sandbox with one plain font and two shape fonts, builds an AppState on a
 * fake scheduler, waits for loading and then for the background index build. It then reads the
 * fingerprints table directly and compares it with the in-memory vectors.
 */
#include "app/AppState.h"
#include "app/LibraryState.h"
#include "core/FontIndexStore.h"
#include "platform/FontConfig.h"
#include "platform/Settings.h"
#include "similarity/Fingerprint.h"
#include "similarity/FingerprintIndex.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QFile>
#include <QMap>
#include <QTest>

#include <sqlite3.h>

namespace {

// The shape fonts sit outside the "fonts" fixture folder, so the constructor copies them in with
// QFile::copy.
QString shapeFixture(const QString& name)
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts-shapes/") + name;
}

struct FingerprintFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    QString fonts = sandbox.path(QStringLiteral("fonts"));
    StateBuilder builder;

    FingerprintFixture()
    {
        sandbox.copyFixtures(QStringLiteral("fonts"), { QStringLiteral("plain-regular.ttf") });
        for (const QString& name : { QStringLiteral("shapes-full.ttf"), QStringLiteral("shapes-without-g-n-r.ttf") })
            QFile::copy(shapeFixture(name), fonts + QLatin1Char('/') + name);
        // Points font discovery at the sandbox folder, which now holds three faces.
        sandbox.setFontFolders({ fonts });
    }

    std::unique_ptr<AppState> make()
    {
        // Uses the same store path that rows() opens, so the test reads exactly what the app
        // wrote.
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withStorePath(FontIndexStore::defaultURL())
            .build();
    }

    // Waits for the background build that loading starts.
    static bool built(AppState& state)
    {
        FingerprintIndex& index = state.fingerprints();
        // Done means progress is exactly 1.0 and no build is running; returns false after
        // kEventuallyMs.
        return QTest::qWaitFor([&] { return index.progress() == 1.0 && !index.isBuilding(); }, kEventuallyMs);
    }

    // Every stored row: name → (rowid, blob length).
    QMap<QString, std::pair<qint64, qint64>> rows() const
    {
        QMap<QString, std::pair<qint64, qint64>> result;
        sqlite3* db = nullptr;
        // Opens read-only; if the open fails the map comes back empty, and the key checks then
        // fail.
        if (sqlite3_open_v2(FontIndexStore::defaultURL().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK)
            return result;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT ps_name, rowid, length(vector) FROM fingerprints;", -1, &select, nullptr);
        // If prepare fails, select stays null and the loop is skipped.
        while (select && sqlite3_step(select) == SQLITE_ROW) {
            result.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0))),
                { sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2) });
        }
        sqlite3_finalize(select);
        sqlite3_close(db);
        return result;
    }
};

} // namespace

TEST(LibraryStateFingerprints, loadingBuildsTheMissingVectorsAndTheNextLaunchReadsThemBack)
{
    FingerprintFixture fixture;
    QMap<QString, std::pair<qint64, qint64>> first;
    {
        auto state = fixture.make();
        QCoro::waitFor(state->library().load());
        ASSERT_TRUE(FingerprintFixture::built(*state));
        first = fixture.rows();
        // The face with only three of the six glyphs has none.
        EXPECT_EQ(first.keys(),
            (QStringList { QStringLiteral("GlyphoraFixture-Regular"), QStringLiteral("ShapeFull-Regular") }));
        // Both vectors are stored as blobs of 3488 bytes.
        for (const auto& [rowid, bytes] : first)
            EXPECT_EQ(bytes, 3488);
        EXPECT_EQ(state->fingerprints().vectors().size(), 2);
        // The in-memory vectors equal what the store loads back.
        EXPECT_EQ(state->store()->loadFingerprints(), state->fingerprints().vectors());
    }

    // A second AppState on the same sandbox and store acts as the next launch.
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    ASSERT_TRUE(FingerprintFixture::built(*state));
    EXPECT_EQ(state->fingerprints().vectors().size(), 2);
    // Identical rowids and lengths show that the second launch kept the existing rows rather than
    // inserting new ones.
    EXPECT_EQ(fixture.rows(), first);
}

TEST(LibraryStateFingerprints, aFaceArrivingWithARefreshGetsItsVector)
{
    FingerprintFixture fixture;
    auto state = fixture.make();
    QCoro::waitFor(state->library().load());
    ASSERT_TRUE(FingerprintFixture::built(*state));

    ASSERT_TRUE(QFile::copy(shapeFixture(QStringLiteral("shapes-without-g-r.ttf")),
        fixture.fonts + QStringLiteral("/shapes-without-g-r.ttf")));
    // Reinitializing FontConfig lets the newly copied file be found before the refresh.
    FontConfig::reinitialize();
    QCoro::waitFor(state->library().refreshRegisteredFonts());
    // The vector is written in the background after the refresh returns, so the table is polled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.rows().contains(QStringLiteral("ShapeWithoutGR-Regular")); }, kEventuallyMs));
    EXPECT_TRUE(state->fingerprints().vectors().contains(QStringLiteral("ShapeWithoutGR-Regular")));
}
