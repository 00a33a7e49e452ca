#include "core/FontIndexStore.h"
#include "library/FolderLibrary.h"
#include "library/GlyphoraJson.h"
#include "library/WatchedFolder.h"
#include "platform/Settings.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>

namespace {

// Enough files that registering them for the program takes a good second.
constexpr int kCopies = 4000;

// A watched folder of many font files, in a sandbox the probe inherits.
struct QuitFixture {
    Sandbox sandbox { { Sandbox::fixturesFolder() } };

    QuitFixture()
    {
        const QString folder = sandbox.path(QStringLiteral("Polices"));
        QDir().mkpath(folder);
        const QStringList fixtures { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf"),
            QStringLiteral("mono.ttf"), QStringLiteral("collection.ttc") };
        for (int i = 0; i < kCopies; ++i) {
            const QString name = fixtures.at(i % fixtures.size());
            QFile::copy(Sandbox::fixture(name), folder + QStringLiteral("/%1-%2").arg(i).arg(name));
        }
        QDir().mkpath(QFileInfo(FolderLibrary::stateFilePath()).path());
        const WatchedFolder watched { QStringLiteral("6E0C1A52-2E59-4C7B-9A4E-0B1D3F5A7C90"), folder, false, false };
        GlyphoraJson::writeAtomically(
            FolderLibrary::stateFilePath(), GlyphoraJson::encode(QJsonArray { watched.toJson() }));
    }

    // The probe's exit: "exit 0" after a clean quit, which also wrote the settings (the probe sets one as
    // it asks to quit) and checkpointed the index's journal into the index.
    QString run(const QString& mode, int delay) const
    {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QStringLiteral(GLYPHORA_QUIT_PROBE), { mode, QString::number(delay) });
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished();
            return QStringLiteral("still running after 60 s");
        }
        if (probe.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("crashed: ") + QString::fromLocal8Bit(probe.readAll().right(2000));
        if (probe.exitCode() != 0)
            return QStringLiteral("exit %1: ").arg(probe.exitCode())
                + QString::fromLocal8Bit(probe.readAll().right(2000));
        if (Settings().integer(QStringLiteral("quitProbeDelay")) != delay)
            return QStringLiteral("exit 0, settings not written");
        const QFileInfo journal(FontIndexStore::defaultURL() + QStringLiteral("-wal"));
        if (journal.exists() && journal.size() > 0)
            return QStringLiteral("exit 0, journal not checkpointed");
        return QStringLiteral("exit 0");
    }
};

} // namespace

// Quitting while the watched folder's files were being registered used to crash: the registration went
// on in the background while the application tore down fontconfig's configuration under it. A SIGTERM
// (the desktop's quit at logout) used to end the program on the spot, without writing its settings or
// closing its index.
TEST(GlyphoraQuit, quittingAtAnyMomentOfTheStartExitsCleanly)
{
    QuitFixture fixture;
    const struct {
        const char* mode;
        QList<int> delays;
    } cases[] = { { "quit", { 0, 100, 200, 300, 450, 600, 800, 1100 } }, { "sigterm", { 0, 250, 500, 900 } } };
    for (const auto& c : cases) {
        for (const int delay : c.delays) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 after %2 ms").arg(QLatin1String(c.mode)).arg(delay)));
            EXPECT_EQ(fixture.run(QLatin1String(c.mode), delay), QStringLiteral("exit 0"));
        }
    }
}
