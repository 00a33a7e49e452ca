#include "platform/RegisteredFontsNotifier.h"

#include "platform/Paths.h"
#include "platform/UserFontRegistry.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The notifier lives for the whole process; it must not keep the test's scheduler.
struct WatchingScope {
    explicit WatchingScope(Scheduler& scheduler) { RegisteredFontsNotifier::instance().startWatching(scheduler); }
    ~WatchingScope() { RegisteredFontsNotifier::instance().stopWatching(); }
};

} // namespace

TEST(RegisteredFontsNotifier, fontDroppedInUserFolderIsAnnouncedOnceOurLinksAreNot)
{
    Sandbox sandbox;
    FakeScheduler scheduler;
    ASSERT_TRUE(Paths::ensureFolder(Paths::userFontsFolder()));
    WatchingScope watching(scheduler);
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    EXPECT_TRUE(notifier.watchedFolders().contains(QDir::cleanPath(Paths::userFontsFolder())));
    QSignalSpy changed(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);

    ASSERT_TRUE(QFile::copy(
        Sandbox::fixture(QStringLiteral("mono.ttf")), Paths::userFontsFolder() + QStringLiteral("/mono.ttf")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
    EXPECT_EQ(changed.count(), 0);
    scheduler.advance(1000ms);
    EXPECT_EQ(changed.count(), 1);

    // Activation creates the link folder inside the watched folder: announced once, by the registry.
    const QString file = sandbox.copyFixtures(QStringLiteral("Src"), { QStringLiteral("plain-regular.ttf") })
        + QStringLiteral("/plain-regular.ttf");
    ASSERT_TRUE(QCoro::waitFor(UserFontRegistry().registerFiles({ file })).isEmpty());
    EXPECT_EQ(changed.count(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
    scheduler.advance(1000ms);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(notifier.watchedFolders().contains(QDir::cleanPath(Paths::activationLinkFolder())));
}
