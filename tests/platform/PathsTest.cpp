#include "platform/Paths.h"
#include "platform/SafePath.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>

TEST(Paths, followTheEnvironmentAtEachCall)
{
    Sandbox sandbox;
    EXPECT_EQ(Paths::dataFolder(), sandbox.dataHome() + QStringLiteral("/Glyphora"));
    EXPECT_EQ(Paths::userFontsFolder(), sandbox.dataHome() + QStringLiteral("/fonts"));
    EXPECT_EQ(Paths::activationLinkFolder(), sandbox.dataHome() + QStringLiteral("/fonts/Glyphora"));
    EXPECT_EQ(Paths::legacyUserFontsFolder(), sandbox.home() + QStringLiteral("/.fonts"));
    qputenv("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(Paths::dataHome(), sandbox.home() + QStringLiteral("/.local/share"));
}

// A path in a wrapping text once broke inside a folder name ("glyphora-" / "capture"): lines may break after
// its separators only, and the text still reads as the path.
TEST(Paths, aWrappingDisplayPathBreaksOnlyAfterItsSeparators)
{
    Sandbox sandbox;
    const QString paths[] = {
        sandbox.home() + QStringLiteral("/.local/share/fonts"),
        QStringLiteral("/tmp/glyphora-capture-2024/My Fonts (old)/data 2.0/fonts"),
        QStringLiteral("/srv/資料/フォント/x"),
        QStringLiteral("relative/name-with-dash/"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString wrapping = Paths::wrappingDisplayPath(path);
        QString read = wrapping;
        read.remove(QChar(0x200B)).remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(read, Paths::displayPath(path));
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, wrapping);
        for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < wrapping.size(); at = breaks.toNextBoundary()) {
            // Zero-width characters aside, what comes before a break is a separator.
            qsizetype before = at - 1;
            while (before > 0 && (wrapping.at(before) == QChar(0x200B) || wrapping.at(before) == QChar(0x2060)))
                --before;
            EXPECT_EQ(wrapping.at(before), QLatin1Char('/')) << "break at " << at;
        }
    }
    // Each separator but the root's lets a line break after it.
    EXPECT_EQ(Paths::wrappingDisplayPath(QStringLiteral("/a/b")), QStringLiteral("/a/\u200Bb"));
}

TEST(DataFolder, isCreatedUnderTheSandboxedDataHome)
{
    Sandbox sandbox;
    const QString expected = sandbox.dataHome() + QStringLiteral("/Glyphora");
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(Paths::createdDataFolder(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(Paths::createdDataFolder(), expected);
}

TEST(DataFolder, isAnsweredEvenWhenAFileStandsInItsPlace)
{
    Sandbox sandbox;
    QFile blocker(sandbox.dataHome() + QStringLiteral("/Glyphora"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Paths::createdDataFolder(), blocker.fileName());
    EXPECT_FALSE(QFileInfo(blocker.fileName()).isDir());
}

// A name built from outside data is one plain component; a name of a file on disk may hold what Linux
// allows (a backslash, a line break), but never leads anywhere but to its folder's child.
TEST(SafePath, rejectsComponentsThatLeaveTheRoot)
{
    const QString root = QStringLiteral("/srv/fonts");
    struct Case {
        QString name;
        bool accepted;
        bool onDisk;
    };
    const Case cases[] = {
        { QStringLiteral("Roboto"), true, true },
        { QStringLiteral("Noto Sans JP"), true, true },
        { QStringLiteral("..Roboto"), true, true },
        { QString(), false, false },
        { QStringLiteral("."), false, false },
        { QStringLiteral(".."), false, false },
        { QStringLiteral("a/b"), false, false },
        { QStringLiteral("a\\b"), false, true },
        { QStringLiteral("bad\nname"), false, true },
        { QStringLiteral("bad\tname"), false, true },
        { QStringLiteral("bad\u0085name"), false, true },
        { QStringLiteral("bad") + QChar(u'\0') + QStringLiteral("name"), false, false },
    };
    for (const Case& c : cases) {
        const auto path = SafePath::child(root, c.name);
        EXPECT_EQ(path.has_value(), c.accepted) << c.name.toStdString();
        if (path) {
            EXPECT_TRUE(SafePath::isInside(*path, root));
        }
        EXPECT_EQ(SafePath::isFileSystemName(c.name), c.onDisk) << c.name.toStdString();
    }
    EXPECT_FALSE(SafePath::isInside(QStringLiteral("/srv/fonts-other/x"), root));
    EXPECT_FALSE(SafePath::isInside(QStringLiteral("/srv/fonts/../x"), root));
}
