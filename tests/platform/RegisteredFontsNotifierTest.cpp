#include "platform/RegisteredFontsNotifier.h"

#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/UserFontRegistry.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "FileContents.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// Dated an hour back, as fonts installed earlier are: the rewrite then gives them a time of their own
// whatever the clock's resolution.
void dateBack(const QString& path)
{
    const timespec back[2] = { { 0, UTIME_OMIT }, { QDateTime::currentSecsSinceEpoch() - 3600, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), back, 0), 0);
}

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

// A font rewritten in place (copied over, `rsync --inplace`, a sync tool) leaves its folder's listing as
// it was, and the watch followed listings alone: the new version went unannounced until something else
// in the folder changed. Now a file written in the user's folder or in a folder of fontconfig is
// announced, and a sync that rewrites many files at once is announced once.
TEST(RegisteredFontsNotifier, mendedFontsRewrittenInPlaceAreAnnouncedOnceForTheWholeBatch)
{
    Sandbox sandbox;
    const QString installed = sandbox.copyFixtures(QStringLiteral("installed"), {});
    sandbox.setFontFolders({ installed });
    ASSERT_TRUE(Paths::ensureFolder(Paths::userFontsFolder()));
    const QByteArray older = bytesOf(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    const QByteArray newer = bytesOf(Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf"));
    constexpr int kFiles = 40;
    const QStringList folders { Paths::userFontsFolder(), installed };
    QStringList files;
    for (const QString& folder : folders) {
        for (int i = 0; i < kFiles; ++i) {
            const QString file = folder + QStringLiteral("/font-%1.ttf").arg(i);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(older);
            out.close();
            dateBack(file);
            files.append(file);
        }
    }
    FakeScheduler scheduler;
    WatchingScope watching(scheduler);
    RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
    QSignalSpy changed(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);

    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const int before = int(changed.count());
        for (const QString& file : std::as_const(files)) {
            if (file.startsWith(folder + QLatin1Char('/')))
                ASSERT_TRUE(rewriteInPlace(file, newer));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
        scheduler.advance(1000ms);
        EXPECT_EQ(changed.count(), before + 1);
        QCoreApplication::processEvents();
        scheduler.runAll();
        EXPECT_EQ(changed.count(), before + 1);
    }
}

// fontconfig judges a cache by its folder's time alone, which a font rewritten in place leaves as it was:
// announced, the rewritten font still came from the cache written before (an empty file's, missing from
// the list). What the watcher saw changed is read anew before the list is given again.
TEST(RegisteredFontsNotifier, mendedAFontRewrittenInPlaceIsListedAsItIsNowOnceAnnounced)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    ASSERT_TRUE(Paths::ensureFolder(fonts));
    const QString file = fonts + QStringLiteral("/face.ttf");
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), file));
    const auto listedAs = [&file] {
        for (const FontDescriptor& face : FontSystem::availableDescriptors(false)) {
            if (face.filePath == file)
                return face.postScriptName.toStdString();
        }
        return std::string();
    };
    FontConfig::reinitialize();
    ASSERT_EQ(listedAs(), "GlyphoraFixture-Regular");
    FakeScheduler scheduler;
    WatchingScope watching(scheduler);
    // Emptied, with a new font beside it: the folder's cache is written while the file is empty.
    ASSERT_TRUE(rewriteInPlace(file, {}));
    ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/new.ttf")));
    ASSERT_EQ(listedAs(), "");

    ASSERT_TRUE(rewriteInPlace(file, bytesOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf")))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
    scheduler.advance(1000ms);
    EXPECT_EQ(listedAs(), "GlyphoraFixture-Bold");
}

// A font folder that was not there when the watch started (the user's fonts folder before a first font is
// put in by hand, any folder fontconfig's files name) was never looked at once made: its fonts stayed out
// of the library for minutes, until an unrelated change or a restart, though fc-list listed them at once.
// Its nearest existing parent is looked out for now: made, with its parents too, the folder joins the watch
// and its fonts are announced, then listed.
TEST(RegisteredFontsNotifier, mendedAFontFolderMadeWhileWatchingIsAnnouncedWithItsFonts)
{
    struct Case {
        const char* what;
        std::function<QString(Sandbox&)> prepare; // answers the folder to make, which the font goes into
        // fontconfig reads a folder outside the user's own itself, and sees it made only at the next second.
        bool listedAtOnce;
    };
    const Case cases[] = {
        { "the user's fonts folder", [](Sandbox&) { return Paths::userFontsFolder(); }, true },
        { "the legacy one", [](Sandbox&) { return Paths::legacyUserFontsFolder(); }, true },
        { "a subfolder of the user's, made with every folder from the home folder down",
            [](Sandbox& sandbox) {
                QDir(sandbox.home() + QStringLiteral("/.local")).removeRecursively();
                return Paths::userFontsFolder() + QStringLiteral("/Mes polices");
            },
            true },
        { "a folder of the user's that fontconfig's files name, its parent missing too",
            [](Sandbox& sandbox) {
                const QString folder = sandbox.home() + QStringLiteral("/Polices/À moi");
                sandbox.setFontFolders({ folder });
                return folder;
            },
            true },
        { "a folder of the system's that fontconfig's files name, three levels below what is there",
            [](Sandbox& sandbox) {
                const QString folder = sandbox.path(QStringLiteral("opt/share/fonts"));
                sandbox.setFontFolders({ folder });
                return folder;
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const QString folder = QDir::cleanPath(c.prepare(sandbox));
        ASSERT_FALSE(QFileInfo::exists(folder));
        FakeScheduler scheduler;
        WatchingScope watching(scheduler);
        RegisteredFontsNotifier& notifier = RegisteredFontsNotifier::instance();
        QSignalSpy changed(&notifier, &RegisteredFontsNotifier::registeredFontsChanged);

        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/mono.ttf");
        ASSERT_TRUE(QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), file));
        const bool announced = QTest::qWaitFor(
            [&] {
                scheduler.advance(1000ms);
                return changed.count() > 0;
            },
            kEventuallyMs);
        EXPECT_TRUE(announced);
        EXPECT_TRUE(notifier.watchedFolders().contains(folder));
        if (!announced || !c.listedAtOnce)
            continue;
        const QList<FontDescriptor> listed = FontSystem::availableDescriptors(false);
        EXPECT_TRUE(std::any_of(
            listed.begin(), listed.end(), [&](const FontDescriptor& face) { return face.filePath == file; }));
    }
}

// While the user's fonts folders are missing, their nearest parent, here the home folder, is looked out for:
// every file written, deleted, moved away or saved there woke the lookout and set a flush going, though
// nothing it waits for could come of it. It wakes only when a folder is made or moved in there now.
TEST(RegisteredFontsNotifier, mendedTheLookoutOnTheHomeFolderSleepsThroughFilesWrittenThere)
{
    Sandbox sandbox;
    const QString home = sandbox.home();
    ASSERT_TRUE(QDir(home + QStringLiteral("/.local")).removeRecursively());
    const QString notes = home + QStringLiteral("/notes.txt");
    const QString old = home + QStringLiteral("/old.txt");
    for (const QString& path : { notes, old }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Brouillons")));
    FakeScheduler scheduler;
    WatchingScope watching(scheduler);

    const std::pair<const char*, std::function<void()>> quiet[] = {
        { "a file written again",
            [&] {
                QFile file(notes);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("churn");
            } },
        { "a file deleted", [&] { ASSERT_TRUE(QFile::remove(old)); } },
        { "a file moved away", [&] { ASSERT_TRUE(QFile::rename(notes, home + QStringLiteral("/Brouillons/n.txt"))); } },
        { "a file saved by renaming a new one into place",
            [&] {
                QFile file(home + QStringLiteral("/state.new"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("churn");
                file.close();
                ASSERT_TRUE(QFile::rename(file.fileName(), home + QStringLiteral("/state.txt")));
            } },
    };
    for (const auto& [what, change] : quiet) {
        SCOPED_TRACE(what);
        QCoreApplication::processEvents();
        change();
        // The kernel queued any event before the call returned: the event loop hands it over at once.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
    ASSERT_TRUE(QDir().mkpath(Paths::userFontsFolder()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() > 0; }, kEventuallyMs));
}
