#include "platform/Paths.h"
#include "platform/SafePath.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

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

TEST(SafePath, rejectsComponentsThatLeaveTheRoot)
{
    const QString root = QStringLiteral("/srv/fonts");
    struct Case {
        QString name;
        bool accepted;
    };
    const Case cases[] = {
        {QStringLiteral("Roboto"), true},
        {QStringLiteral("Noto Sans JP"), true},
        {QStringLiteral("..Roboto"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("bad\nname"), false},
        {QStringLiteral("bad\u0085name"), false},
    };
    for (const Case& c : cases) {
        const auto path = SafePath::child(root, c.name);
        EXPECT_EQ(path.has_value(), c.accepted) << c.name.toStdString();
        if (path) {
            EXPECT_TRUE(SafePath::isInside(*path, root));
        }
    }
    EXPECT_FALSE(SafePath::isInside(QStringLiteral("/srv/fonts-other/x"), root));
    EXPECT_FALSE(SafePath::isInside(QStringLiteral("/srv/fonts/../x"), root));
}
