#include "platform/FontConfig.h"
#include "platform/FontSystem.h"
#include "platform/Paths.h"
#include "platform/ProcessFontRegistry.h"
#include "platform/WorkPools.h"

#include "FifoReads.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

bool lists(const QString& postScriptName)
{
    const QList<FontDescriptor> faces = FontSystem::availableDescriptors(true);
    return std::any_of(faces.begin(), faces.end(),
        [&](const FontDescriptor& face) { return face.postScriptName == postScriptName; });
}

} // namespace

// fontconfig opens every file of its folders, and opening a FIFO waits for a writer: one in the user's
// font folder held every configuration build (and fc-list) for ever.
TEST(FontConfig, mendedFifoInTheUserFontFoldersIsLeftOutUnopenedAndNamed)
{
    Sandbox sandbox;
    const QString fonts = Paths::userFontsFolder();
    const QString legacy = Paths::legacyUserFontsFolder() + QStringLiteral("/deep");
    QDir().mkpath(fonts + QStringLiteral("/Famille"));
    QDir().mkpath(legacy);
    // Beside a FIFO, a font is left out with its folder; in a subfolder, it is listed.
    QFile::copy(Sandbox::fixture(QStringLiteral("plain-regular.ttf")), fonts + QStringLiteral("/Famille/plain-regular.ttf"));
    QFile::copy(Sandbox::fixture(QStringLiteral("mono.ttf")), fonts + QStringLiteral("/mono.ttf"));
    const QStringList fifos { fonts + QStringLiteral("/x.ttf"), legacy + QStringLiteral("/y.otf") };
    for (const QString& fifo : fifos)
        ASSERT_TRUE(makeFifo(fifo));
    // A link to one, as our activation links are links.
    ASSERT_TRUE(QFile::link(fifos.at(0), fonts + QStringLiteral("/z.ttf")));

    for (const QString& fifo : fifos)
        EXPECT_TRUE(endsWithoutWaiting(fifo, [] { FontConfig::reinitialize(); }));
    EXPECT_EQ(FontConfig::nonRegularFiles(), (QStringList { legacy + QStringLiteral("/y.otf"), fifos.at(0), fonts + QStringLiteral("/z.ttf") }));
    EXPECT_TRUE(endsWithoutWaiting(fifos.at(0), [] { FontConfig::refreshFolder(Paths::userFontsFolder()); }));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixture-Regular")));
    EXPECT_FALSE(lists(QStringLiteral("GlyphoraFixed-Regular")));

    // Gone again: nothing to name.
    for (const QString& path : fifos + QStringList { fonts + QStringLiteral("/z.ttf") })
        QFile::remove(path);
    FontConfig::reinitialize();
    EXPECT_TRUE(FontConfig::nonRegularFiles().isEmpty());
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixture-Regular")));
    EXPECT_TRUE(lists(QStringLiteral("GlyphoraFixed-Regular")));
}

// A fontconfig call that never returns (a FIFO in a folder that cannot be rejected) held the quit for
// ever: closing fontconfig waited for its lock without limit, and so did the teardown after it.
TEST(FontConfigDeathTest, mendedQuitEndsWithinTwoSecondsWhileAFontconfigCallNeverReturns)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Killed instead of hanging when the quit waits.
            ::alarm(20);
            Sandbox sandbox;
            const QString folder = sandbox.path(QStringLiteral("Polices"));
            QDir().mkpath(folder);
            sandbox.setFontFolders({ folder });
            auto registry = std::make_unique<ProcessFontRegistry>();
            const QString fifo = folder + QStringLiteral("/x.ttf");
            if (!makeFifo(fifo))
                ::_exit(3);
            std::thread([] { FontConfig::reinitialize(); }).detach();
            // Until the worker waits in fontconfig, holding the lock.
            while (FontConfig::mutex().try_lock()) {
                FontConfig::mutex().unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            QElapsedTimer quitting;
            quitting.start();
            WorkPools::stopForQuit();
            registry.reset();
            ::_exit(quitting.elapsed() < 2000 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
