// The real program on a display of its own, while a font the window's texts need is rewritten in place.
#include "platform/Paths.h"

#include "Eventually.h"
#include "Sandbox.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <functional>

#ifndef GLYPHORA_PROGRAM
#error "GLYPHORA_PROGRAM must name the built program"
#endif

namespace {

// Fonts of Debian packages the build installs that draw CJK letters; the first one present is used.
const char* const kCjkFonts[] = {
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
};

QString firstCjkFont()
{
    for (const char* path : kCjkFonts) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

bool xdotool(const QProcessEnvironment& environment, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ended = process.waitForFinished(kEventuallyMs) && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ended;
}

int linesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}

// Waits until the condition holds or the program ends; true for the condition. The program's end is
// only seen while waiting on it.
bool waitFor(const std::function<bool()>& condition, QProcess& program)
{
    QDeadlineTimer deadline(kEventuallyMs * 2);
    while (!deadline.hasExpired() && program.state() == QProcess::Running) {
        if (condition())
            return true;
        program.waitForFinished(50);
    }
    return false;
}

bool holds(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

} // namespace

// A family whose name has letters only a font of the user's folder draws: Qt used to draw them from that
// file, mapped, and the file rewritten in place by a smaller one crashed the program at the next text laid
// out (a resize, a key press, a capture).
TEST(RewrittenFont, mendedTheWindowOutlivesAUsersFontRewrittenInPlace)
{
    if (!XvfbServer::isInstalled() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const QString cjk = firstCjkFont();
    if (cjk.isEmpty())
        GTEST_SKIP() << "no CJK font installed";
    XvfbServer server;
    ASSERT_FALSE(server.displayName().isEmpty());

    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("measure-sans.ttf") });
    const QString userFonts = Paths::userFontsFolder();
    ASSERT_TRUE(QDir().mkpath(userFonts));
    const QString fallback = userFonts + QStringLiteral("/fallback.") + QFileInfo(cjk).suffix();
    ASSERT_TRUE(QFile::copy(cjk, fallback));
    // "Glyphora Fixture" renamed "Glyphora Fixtu字体", the same length in the name table's UTF-16.
    QFile fixture(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (const QChar c : text)
            bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xFF);
        return bytes;
    };
    QByteArray renamed = fixture.readAll();
    ASSERT_TRUE(renamed.contains(utf16(QStringLiteral("Glyphora Fixture"))));
    renamed.replace(utf16(QStringLiteral("Glyphora Fixture")), utf16(QStringLiteral("Glyphora Fixtu字体")));
    QFile essai(userFonts + QStringLiteral("/essai.ttf"));
    ASSERT_TRUE(essai.open(QIODevice::WriteOnly) && essai.write(renamed) == renamed.size());
    essai.close();
    sandbox.setFontFolders({ system });

    QProcessEnvironment environment = server.programEnvironment();
    environment.insert(QStringLiteral("GLYPHORA_STARTUP_TRACE"), sandbox.path(QStringLiteral("trace.txt")));
    // The target journal writes a line a second from the event loop: a pulse that shows the loop went on.
    const QString journal = sandbox.path(QStringLiteral("journal.txt"));
    const QString trace = sandbox.path(QStringLiteral("trace.txt"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(GLYPHORA_PROGRAM), { QStringLiteral("--journal-cible"), journal });
    ASSERT_TRUE(program.waitForStarted(kEventuallyMs));

    // The families drawn once, the fallback file rewritten in place (same file, shorter).
    ASSERT_TRUE(waitFor([&] { return holds(trace, "families-on-screen") && holds(trace, "load-finished"); }, program))
        << program.readAll().toStdString();
    QFile serif(Sandbox::fixture(QStringLiteral("measure-serif.ttf")));
    ASSERT_TRUE(serif.open(QIODevice::ReadOnly));
    const QByteArray smaller = serif.readAll();
    QFile rewritten(fallback);
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(rewritten.write(smaller), smaller.size());
    rewritten.close();

    // Texts laid out again: resizes and keys, then two more pulses of the event loop.
    QByteArray window;
    ASSERT_TRUE(xdotool(environment,
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(program.processId()) },
        &window));
    const QString id = QString::fromLatin1(window.split('\n').value(0));
    ASSERT_FALSE(id.isEmpty());
    for (const auto& [width, height] : { std::pair { 700, 500 }, { 1100, 720 }, { 900, 600 } })
        xdotool(environment, { QStringLiteral("windowsize"), id, QString::number(width), QString::number(height) });
    xdotool(environment,
        { QStringLiteral("key"), QStringLiteral("--window"), id, QStringLiteral("Tab"), QStringLiteral("Down"),
            QStringLiteral("Down"), QStringLiteral("Up") });
    const int pulses = linesOf(journal);
    EXPECT_TRUE(waitFor([&] { return linesOf(journal) >= pulses + 2; }, program));
    EXPECT_EQ(program.state(), QProcess::Running)
        << (program.exitStatus() == QProcess::CrashExit ? "crashed: " : "ended: ")
        << program.readAll().right(2000).toStdString();
    program.kill();
    program.waitForFinished(kEventuallyMs);
}
