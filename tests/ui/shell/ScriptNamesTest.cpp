// The real program on a display of its own, over a library whose names are in scripts the system's fonts
// lack: where the font that covers them lives must not change what the window draws.
#include "platform/Paths.h"

#include "Eventually.h"
#include "Sandbox.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <optional>

#ifndef GLYPHORA_PROGRAM
#error "GLYPHORA_PROGRAM must name the built program"
#endif

namespace {

// Debian's CJK collection and the window's own font.
const char* const kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QByteArray utf16(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xFF);
    return bytes;
}

// The fixture with another family and PostScript name: each Windows name record that holds the old one
// holds the new one in its place (no longer than the old one), its length set to match.
bool writeRenamedFixture(const QString& target, const QString& family, const QString& postScriptName)
{
    QFile fixture(Sandbox::fixture(QStringLiteral("plain-regular.ttf")));
    if (!fixture.open(QIODevice::ReadOnly))
        return false;
    QByteArray font = fixture.readAll();
    const auto u16 = [&font](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    const auto u32 = [&font](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    qsizetype name = -1;
    for (int i = 0; i < u16(4); ++i) {
        if (font.mid(12 + 16 * i, 4) == "name")
            name = u32(12 + 16 * i + 8);
    }
    if (name < 0)
        return false;
    const qsizetype storage = name + u16(name + 4);
    const std::pair<QString, QString> renames[] = { { QStringLiteral("Glyphora Fixture"), family },
        { QStringLiteral("GlyphoraFixture-Regular"), postScriptName } };
    for (int i = 0; i < u16(name + 2); ++i) {
        const qsizetype record = name + 6 + 12 * i;
        const qsizetype at = storage + u16(record + 10);
        for (const auto& [from, to] : renames) {
            if (u16(record) == 3 && font.mid(at, u16(record + 8)) == utf16(from) && to.size() <= from.size()) {
                font.replace(at, utf16(to).size(), utf16(to));
                qToBigEndian<quint16>(quint16(utf16(to).size()), font.data() + record + 8);
            }
        }
    }
    QFile file(target);
    return file.open(QIODevice::WriteOnly) && file.write(font) == font.size();
}

bool copyTo(const QString& folder, const char* path)
{
    const QString source = QString::fromLatin1(path);
    return QDir().mkpath(folder) && QFile::copy(source, folder + QLatin1Char('/') + QFileInfo(source).fileName());
}

// The main window as the program captures it once the library is on screen; nothing when it never came.
std::optional<QImage> capture(const XvfbServer& server, Sandbox& sandbox)
{
    const QString shot = sandbox.path(QStringLiteral("grid.png"));
    QProcess program;
    program.setProcessEnvironment(server.programEnvironment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(GLYPHORA_PROGRAM),
        { QStringLiteral("--capture-fenetre"), shot, QStringLiteral("--largeur"), QStringLiteral("1000") });
    if (!program.waitForStarted(kEventuallyMs))
        return std::nullopt;
    const QString done = shot + QStringLiteral(".etat.txt");
    QDeadlineTimer deadline(kEventuallyMs * 2);
    while (!QFile::exists(done) && !deadline.hasExpired() && program.state() == QProcess::Running)
        program.waitForFinished(100);
    // The program's own mappings: no file of the user's folder among them.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    const bool mapsUserFile
        = maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(Paths::userFontsFolder()));
    program.kill();
    program.waitForFinished(kEventuallyMs);
    EXPECT_FALSE(mapsUserFile);
    QImage image(shot);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

// Family names in CJK, Thai and Devanagari, with the only CJK font of the machine in the user's folder or
// in a system folder: the grid showed boxes in the first case and the letters in the second. It is now
// the same grid, pixel for pixel (Thai and Devanagari, which no font covers, as boxes in both).
TEST(ScriptNames, mendedTheGridDrawsNamesTheSameWhereverTheirFontLives_userFontsLeftBoxes)
{
    if (!XvfbServer::isInstalled() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!QFile::exists(QString::fromLatin1(kCjkFont)) || !QFile::exists(QString::fromLatin1(kSystemFont)))
        GTEST_SKIP() << "Debian's Noto CJK or DejaVu fonts are not installed";
    XvfbServer server;
    ASSERT_FALSE(server.displayName().isEmpty());
    // The pointer away from the window, which would otherwise hover whichever card lies under it.
    QProcess pointer;
    QProcessEnvironment display = QProcessEnvironment::systemEnvironment();
    display.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.displayName()));
    pointer.setProcessEnvironment(display);
    pointer.start(
        QStringLiteral("xdotool"), { QStringLiteral("mousemove"), QStringLiteral("2000"), QStringLiteral("2000") });
    ASSERT_TRUE(pointer.waitForFinished(kEventuallyMs) && pointer.exitCode() == 0);

    const QString families[] = { QStringLiteral("Essai 字体"), QStringLiteral("测试宋体"), QStringLiteral("ฟอนต์ทดสอบ"),
        QStringLiteral("परीक्षण फ़ॉन्ट") };
    QList<QImage> grids;
    for (const bool cjkInUserFolder : { true, false }) {
        SCOPED_TRACE(cjkInUserFolder ? "CJK font in the user's folder" : "CJK font in a system folder");
        Sandbox sandbox;
        const QString system = sandbox.path(QStringLiteral("system"));
        const QString user = Paths::userFontsFolder();
        ASSERT_TRUE(QDir().mkpath(user));
        ASSERT_TRUE(copyTo(system, kSystemFont));
        ASSERT_TRUE(copyTo(cjkInUserFolder ? user : system, kCjkFont));
        for (int i = 0; i < int(std::size(families)); ++i) {
            ASSERT_TRUE(writeRenamedFixture(user + QStringLiteral("/essai-%1.ttf").arg(i), families[i],
                QStringLiteral("GlyphoraEssai%1-Regular").arg(i)));
        }
        sandbox.setFontFolders({ system });
        const std::optional<QImage> grid = capture(server, sandbox);
        ASSERT_TRUE(grid);
        grids.append(*grid);
    }
    EXPECT_EQ(grids[0].size(), grids[1].size());
    EXPECT_TRUE(grids[0] == grids[1]);
}
