/*
 * Tests that the managed library folder is created under the sandbox's data home, and that
 * GlyphoraJson writes pretty-printed JSON with escaped slashes and keys sorted at every depth,
 * which Qt's parser reads back unchanged. The date tests check that isoDate converts to UTC and
 * drops milliseconds. They also check that parseIsoDate accepts a Z or offset form but rejects a
 * bare date, fractional seconds, month 13, free text and empty input.
 */
#include "library/GlyphoraJson.h"
#include "library/LibraryMover.h"
#include "library/MigrationManifest.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

TEST(ManagedLibrary, isCreatedInTheUserLibraryMapping)
{
    Sandbox sandbox;
    const QString path = LibraryMover::managedLibraryURL();
    EXPECT_EQ(path, sandbox.dataHome() + QStringLiteral("/Glyphora/Library"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(GlyphoraJson, escapesSlashesAndReadsBackUnchanged)
{
    const QString path = QStringLiteral("/usr/share/fonts/Caf\u00e9 \"Bold\".otf");
    const QByteArray bytes = GlyphoraJson::encode(QJsonArray { path });
    EXPECT_TRUE(bytes.contains("\\/usr\\/share\\/fonts\\/"));
    // No plain slash is left anywhere, so every "/" in the path was written as "\/".
    EXPECT_FALSE(bytes.contains("/usr/"));
    EXPECT_TRUE(bytes.contains('\n')); // pretty printed
    const QJsonDocument back = QJsonDocument::fromJson(bytes);
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.array().at(0).toString(), path);
}

TEST(GlyphoraJson, sortsKeysAtEveryLevel)
{
    const QJsonObject object { { QStringLiteral("b"), 1 },
        { QStringLiteral("a"), QJsonObject { { QStringLiteral("z"), true }, { QStringLiteral("y"), 2.5 } } } };
    const QByteArray bytes = GlyphoraJson::encode(object);
    EXPECT_LT(bytes.indexOf("\"a\""), bytes.indexOf("\"b\""));
    EXPECT_LT(bytes.indexOf("\"y\""), bytes.indexOf("\"z\""));
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(), object);
}

TEST(GlyphoraJson, datesAreUtcToTheSecond)
{
    // 09:05:07.450 at UTC+1 (3600 s) becomes 08:05:07Z: one hour back, with the 450 ms dropped.
    const QDateTime date(QDate(2026, 3, 1), QTime(9, 5, 7, 450), QTimeZone(3600));
    EXPECT_EQ(GlyphoraJson::isoDate(date), QStringLiteral("2026-03-01T08:05:07Z"));
    EXPECT_EQ(GlyphoraJson::parseIsoDate(QStringLiteral("2026-03-01T08:05:07Z")),
        QDateTime(QDate(2026, 3, 1), QTime(8, 5, 7), QTimeZone::utc()));
    // The offset is normalised, so 09:05:07+01:00 equals 08:05:07 UTC.
    EXPECT_EQ(GlyphoraJson::parseIsoDate(QStringLiteral("2026-03-01T09:05:07+01:00")),
        QDateTime(QDate(2026, 3, 1), QTime(8, 5, 7), QTimeZone::utc()));
    for (const char* bad : { "2026-03-01", "2026-03-01T08:05:07.123Z", "2026-13-01T08:05:07Z", "yesterday", "" })
        EXPECT_FALSE(GlyphoraJson::parseIsoDate(QString::fromLatin1(bad))) << bad;
}
