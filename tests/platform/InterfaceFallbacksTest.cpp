#include "platform/InterfaceFallbacks.h"
#include "platform/Paths.h"

#include "Eventually.h"
#include "QtFontReset.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSignalSpy>
#include <QTextLayout>

namespace {

// Debian's fonts for the scripts the window's own fonts (DejaVu here) lack; the test needs them all.
const char* const kScriptFonts[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
};
const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool installed()
{
    for (const char* path : kScriptFonts) {
        if (!QFile::exists(QString::fromLatin1(path)))
            return false;
    }
    return QFile::exists(QString::fromLatin1(kSystemFont));
}

// A system folder with DejaVu only, and the fonts of the scripts in the user's folder.
QString makeFolders(Sandbox& sandbox)
{
    const QString system = sandbox.path(QStringLiteral("system"));
    QDir().mkpath(system);
    QFile::copy(QString::fromLatin1(kSystemFont), system + QStringLiteral("/DejaVuSans.ttf"));
    const QString user = Paths::userFontsFolder();
    QDir().mkpath(user);
    for (const char* path : kScriptFonts) {
        const QString source = QString::fromLatin1(path);
        QFile::copy(source, user + QLatin1Char('/') + QFileInfo(source).fileName());
    }
    sandbox.setFontFolders({ system });
    return user;
}

// The characters of the text that Qt draws with no glyph of any font (boxes), as the window's fields lay
// them out.
QString missingFrom(const QString& text)
{
    QTextLayout layout(text, QFont(QStringLiteral("DejaVu Sans"), 14));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    int missing = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            ++glyphs;
            missing += glyph == 0 ? 1 : 0;
        }
    }
    return glyphs == 0 ? QStringLiteral("nothing drawn") : QString::number(missing);
}

bool settle(InterfaceFallbacks& fallbacks)
{
    QDeadlineTimer deadline(kEventuallyMs);
    while (!fallbacks.isIdle() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return fallbacks.isIdle();
}

} // namespace

// Names and typed text in scripts that only a font of the user's folders covers showed as boxes: Qt reads
// the system's folders only. A copy in memory of the covering font now draws them, and no file of the
// user's folders is mapped for it.
TEST(InterfaceFallbacks, mendedScriptsOnlyTheUsersFontsCoverDrawGlyphs_theyShowedBoxes)
{
    if (!installed())
        GTEST_SKIP() << "Debian's DejaVu and Noto CJK, Thai and Devanagari fonts are not installed";
    const QtFontReset reset;
    Sandbox sandbox;
    const QString user = makeFolders(sandbox);
    InterfaceFallbacks fallbacks;
    QSignalSpy added(&fallbacks, &InterfaceFallbacks::copiesAdded);

    const char* const texts[] = { "Essai 字体", "测试宋体", "ฟอนต์ทดสอบ", "परीक्षण फ़ॉन्ट", "Ag 体" };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Laid out first with what Qt has, as names that arrive before their copies are.
        missingFrom(QString::fromUtf8(text));
        fallbacks.need(QString::fromUtf8(text));
        ASSERT_TRUE(settle(fallbacks));
        EXPECT_EQ(missingFrom(QString::fromUtf8(text)), QStringLiteral("0"));
    }
    // The CJK collection, the Thai and the Devanagari font, each copied once.
    EXPECT_EQ(added.count(), 3);

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(QFile::encodeName(user)));
}
