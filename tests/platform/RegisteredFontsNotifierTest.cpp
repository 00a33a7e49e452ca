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

TEST(RegisteredFontsNotifier, fontInstalledInAFolderOfFontconfigIsAnnounced)
{
    // A font put into /usr/share/fonts or /usr/local/share/fonts while the program runs: here, a folder
    // the sandbox's fontconfig configuration lists, and a subfolder made in it afterwards.
    Sandbox sandbox;
    const QString installed = sandbox.copyFixtures(QStringLiteral("installed"), { QStringLiteral("mono.ttf") });
    sandbox.setFontFolders({ installed });
    FakeScheduler scheduler;
    WatchingScope watching(scheduler);
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    EXPECT_TRUE(notifier.watchedFolders().contains(QDir::cleanPath(installed)));
    QSignalSpy changed(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);

    struct Step {
        const char* what;
        QString folder;
    };
    const Step steps[] = {
        { "into the folder", installed },
        { "into a new subfolder", installed + QStringLiteral("/truetype") },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = static_cast<int>(changed.count());
        ASSERT_TRUE(QDir().mkpath(step.folder));
        ASSERT_TRUE(QFile::copy(
            Sandbox::fixture(QStringLiteral("plain-bold.ttf")), step.folder + QStringLiteral("/plain-bold.ttf")));
        const bool announced = QTest::qWaitFor(
            [&] {
                scheduler.advance(1000ms);
                return changed.count() > before && notifier.watchedFolders().contains(QDir::cleanPath(step.folder));
            },
            kEventuallyMs);
        EXPECT_TRUE(announced);
    }
}
