// The real program started while fontconfig's cache writer cannot finish, and asked to quit meanwhile.
#include "platform/Paths.h"

#include "CacheWriters.h"
#include "Eventually.h"
#include "FileContents.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <signal.h>

#include <optional>

#ifndef GLYPHORA_PROGRAM
#error "GLYPHORA_PROGRAM must name the built program"
#endif

using namespace CacheWriters;

// A font of the user's folder rewritten while the program was closed has its folder's cache written anew at
// the next start. The start waited for the writer before its window showed: 19 s of a black window for
// 20,000 fonts, and up to the writer's time limit when another program held fontconfig's lock on the cache.
// A quit asked for meanwhile waited as long. The window shows what the index holds at once, the writer works
// behind it, and a quit ends the program and its writer.
TEST(CacheWriterStart, mendedTheWindowShowsAndAQuitEndsWhileTheCacheWriterWaits_bothWaitedForIt)
{
    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("measure-sans.ttf") });
    sandbox.setFontFolders({ system });
    const QString font = settledUserFace(QStringLiteral("plain-regular.ttf"));
    ASSERT_FALSE(font.isEmpty());
    const QString cache = cacheFileOf(sandbox, QFileInfo(font).path());
    ASSERT_TRUE(QFileInfo(cache).isFile());

    // Rewritten in place while the program is closed, then its cache held by another program.
    ASSERT_TRUE(rewriteInPlace(font, bytesOf(Sandbox::fixture(QStringLiteral("plain-bold.ttf")))));
    const HeldCache held(cache);
    ASSERT_TRUE(held.held());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString trace = sandbox.path(QStringLiteral("trace.txt"));
    environment.insert(QStringLiteral("GLYPHORA_STARTUP_TRACE"), trace);
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_SITE"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("GLYPHORA_GOOGLE_FONTS_CSS_API"), QStringLiteral("http://127.0.0.1:9"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(GLYPHORA_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(kEventuallyMs));

    // The window is painted, and the writer seen waiting on the held cache, before any writer ended: one that
    // ended could only have been killed at its time limit, since the cache is held all along.
    std::optional<qint64> writer;
    bool writerEnded = false;
    bool painted = false;
    QDeadlineTimer deadline(kEventuallyMs * 2);
    while (!deadline.hasExpired() && program.state() == QProcess::Running && !(painted && writer) && !writerEnded) {
        painted = bytesOf(trace).contains("window-painted");
        if (writer && !isAlive(*writer))
            writerEnded = true;
        else if (!writer)
            writer = writerOf(program.processId());
        program.waitForFinished(20);
    }
    EXPECT_TRUE(painted && writer && !writerEnded)
        << "painted " << painted << " writer " << writer.has_value() << " ended " << writerEnded << "\n"
        << program.readAll().right(2000).toStdString();
    ASSERT_EQ(program.state(), QProcess::Running);

    // Asked to quit as the desktop does at logout, while the writer still waits on the cache.
    ASSERT_TRUE(!writer || isAlive(*writer));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(kEventuallyMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().right(2000).toStdString();
    // The writer goes with it (its parent's end kills it), the cache still held.
    QDeadlineTimer gone(kEventuallyMs);
    while (writer && isAlive(*writer) && !gone.hasExpired())
        QThread::msleep(10);
    EXPECT_FALSE(writer && isAlive(*writer));
}
