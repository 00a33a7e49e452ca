/*
 * Tests how Updater reads the bundle, for the feed address and the shown version, and how it
 * relays the controller's can-check flag. Updater builds an UpdateController only when the bundle
 * holds a non-blank text feed. The controller's flag reaches Updater one event-loop turn later,
 * through a queued step, and its change signal then fires on the Updater's thread. The fixture
 * supplies a settings file in a sandbox and a FakeScheduler, so that scheduled checks can be
 * advanced without waiting.
 */
#include "app/Updater.h"

#include "app/BundleInfo.h"
#include "platform/Settings.h"

#include "FakeScheduler.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <optional>

namespace {

// The keys come from BundleInfo itself, so the tests use the same names the code looks up.
const QString kFeed = BundleInfo::kUpdateFeedKey;
const QString kShort = BundleInfo::kShortVersionKey;
const QString kBuild = BundleInfo::kBuildKey;

TEST(Updater, feedAndVersionComeFromTheBundleWithMissingOrOtherValuesReadAsAbsent)
{
    struct Case {
        const char* name;
        QVariantHash values;
        QString feed;
        QString version;
    };
    // A value that is not a string counts as absent, and a missing short version or build shows as
    // "?". The feed loses spaces and tabs at both ends but not a line break: in "a trailing line
    // break is kept", only the space and tab after the break are removed.
    const Case cases[] = {
        { "nothing", {}, "", "? (?)" },
        { "version and build", { { kShort, "1.2" }, { kBuild, "34" } }, "", "1.2 (34)" },
        { "the project's version without a build", { { kShort, "0.1.0" } }, "", "0.1.0 (?)" },
        { "a build that is not a text", { { kShort, "1.2" }, { kBuild, 34 } }, "", "1.2 (?)" },
        { "only a build", { { kBuild, "34" } }, "", "? (34)" },
        { "a feed", { { kFeed, "https://glyphora.example/feed.xml" } }, "https://glyphora.example/feed.xml", "? (?)" },
        { "spaces and tabs trimmed", { { kFeed, " \t https://glyphora.example/feed.xml\t  " } },
            "https://glyphora.example/feed.xml", "? (?)" },
        { "a trailing line break is kept", { { kFeed, "https://glyphora.example/feed.xml\n \t" } },
            "https://glyphora.example/feed.xml\n", "? (?)" },
        { "blank", { { kFeed, " \t\t " } }, "", "? (?)" },
        { "a feed that is not a text", { { kFeed, QStringList { "https://glyphora.example/feed.xml" } } }, "",
            "? (?)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BundleInfo bundle(c.values);
        EXPECT_EQ(Updater::feedURL(bundle), c.feed);
        EXPECT_EQ(Updater::currentVersion(bundle), c.version);
    }
    // The program's own: its project version, and no feed in a default build.
    EXPECT_TRUE(Updater::currentVersion().startsWith(QStringLiteral(GLYPHORA_VERSION " (")));
    EXPECT_EQ(Updater::feedURL(), QString());
}

class UpdaterTest : public ::testing::Test {
protected:
    // The controller is given pointers to this fixture's members, so every Updater a test builds
    // must be destroyed before the fixture is.
    UpdateController::Dependencies dependencies()
    {
        UpdateController::Dependencies result;
        result.settings = &settings;
        result.scheduler = &scheduler;
        return result;
    }

    // Declaration order matters: members are built in this order, and settings takes its file path
    // from sandbox.
    Sandbox sandbox;
    FakeScheduler scheduler;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
};

TEST_F(UpdaterTest, withoutAFeedThereIsNoControllerAndNoCheckEver)
{
    // A missing feed, a blank one and one that is not a text all give no controller. Processing
    // events and advancing the fake clock by two days checks that no queued or scheduled step
    // turns the flag on later.
    for (const QVariant& feed : { QVariant(), QVariant(QStringLiteral(" \t ")), QVariant(42) }) {
        Updater updater(BundleInfo({ { kFeed, feed } }), dependencies());
        EXPECT_EQ(updater.controller(), nullptr);
        QCoreApplication::processEvents();
        scheduler.advance(std::chrono::hours(48));
        EXPECT_FALSE(updater.canCheckForUpdates());
    }
}

TEST_F(UpdaterTest, theFlagArrivesOneLoopTurnLateAndAlwaysOnTheMainThread)
{
    // The feed need not be reachable: a non-blank text address is enough for a controller to
    // exist.
    Updater updater(BundleInfo({ { kFeed, "http://127.0.0.1:1/feed.xml" }, { kShort, "1.0" } }), dependencies());
    ASSERT_NE(updater.controller(), nullptr);
    EXPECT_TRUE(updater.controller()->canCheckForUpdates());
    // The controller can check at once, but the Updater's copy stays false until processEvents
    // delivers the queued update.
    EXPECT_FALSE(updater.canCheckForUpdates());
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater.canCheckForUpdates());

    // A change announced on another thread reaches the updater on the main thread, after the loop turns.
    QList<QThread*> threads;
    QList<bool> values;
    // The updater is the context object, so the lambda runs on the updater's thread; recording the
    // thread shows whether the change came back from the worker.
    QObject::connect(&updater, &Updater::canCheckForUpdatesChanged, &updater, [&] {
        threads.append(QThread::currentThread());
        values.append(updater.canCheckForUpdates());
    });
    UpdateController* controller = updater.controller();
    QThread worker;
    worker.start();
    controller->moveToThread(&worker);
    // An http feed is refused before any connection, so the check starts and ends on the worker at once.
    QMetaObject::invokeMethod(controller, &UpdateController::checkForUpdates, Qt::BlockingQueuedConnection);
    EXPECT_TRUE(values.isEmpty());
    // Both changes were queued to the main thread and arrive here together, in the order they
    // happened.
    QCoreApplication::processEvents();
    EXPECT_EQ(values, (QList<bool> { false, true }));
    EXPECT_EQ(threads, (QList<QThread*> { QThread::currentThread(), QThread::currentThread() }));

    // moveToThread must be called from the thread the object lives in, so the controller is moved
    // back from inside the worker. The Updater can then destroy it from the main thread.
    QMetaObject::invokeMethod(
        controller, [&] { controller->moveToThread(QCoreApplication::instance()->thread()); },
        Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

TEST_F(UpdaterTest, aFlagQueuedForAnUpdaterThatIsGoneDoesNothing)
{
    // Destroying the Updater at once leaves its first queued flag update pending. processEvents
    // then delivers it, and the test passes only if that does nothing with the destroyed object.
    auto updater = std::make_unique<Updater>(BundleInfo({ { kFeed, "http://127.0.0.1:1/feed.xml" } }), dependencies());
    updater.reset();
    QCoreApplication::processEvents();
}

} // namespace
