#include "platform/InterfaceFonts.h"
#include "platform/Paths.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

// Qt reads only the system's font folders: a desktop font the user installed in their own fonts folder
// reaches the window from a copy in memory, which a rewrite of the file on disk cannot reach.
TEST(InterfaceFonts, copiesIntoMemoryOnlyTheDesktopFontsThatLiveInTheUsersFolders)
{
    Sandbox sandbox;
    const QString system = sandbox.copyFixtures(QStringLiteral("system"), { QStringLiteral("measure-sans.ttf") });
    const QString userFonts = sandbox.copyFixtures(QStringLiteral("home/.local/share/fonts"),
        { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") });
    ASSERT_EQ(userFonts, Paths::userFontsFolder());
    sandbox.setFontFolders({ system });

    const struct {
        const char* family;
        QStringList added;
    } cases[] = {
        { "Glyphora Fixture", { QStringLiteral("Glyphora Fixture") } }, // in the user's folder only
        { "Probe Gamma", {} }, // in a system folder: Qt reads it there
        { "Nulle Part", {} }, // nowhere: the window's fallbacks draw it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(InterfaceFonts::addPrivateCopies({ QString::fromUtf8(c.family) }), c.added);
    }

    QFont font(QStringLiteral("Glyphora Fixture"), 24);
    font.setBold(true);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Glyphora Fixture"));
    EXPECT_TRUE(QFontInfo(font).bold());
    // The files emptied in place: the copies still draw.
    for (const QString& name : { QStringLiteral("plain-regular.ttf"), QStringLiteral("plain-bold.ttf") }) {
        QFile file(userFonts + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(10, 40, QStringLiteral("Glyphora 0123 ~{}"));
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixel(x, y) != QColor(Qt::white).rgb() ? 1 : 0;
    }
    EXPECT_GT(inked, 0);
}
