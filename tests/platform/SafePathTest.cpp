/*
 * Feeds SafePath::fileName names with separators, control characters, leading dots, empty or
 * overlong text, and checks each result is one safe component whose UTF-8 size plus the reserved
 * bytes stays within 255.
 */
#include "platform/SafePath.h"

#include <gtest/gtest.h>

TEST(SafePath, fileNameStaysOneVisibleComponentWithinTheLimit)
{
    struct Case {
        QString name;
        int reserved;
        QString expected;
    };
    const QString emoji = QStringLiteral("\U0001F600"); // four bytes in UTF-8
    const Case cases[] = {
        { QStringLiteral("Avenir — spécimen"), 4, QStringLiteral("Avenir — spécimen") },
        { QStringLiteral("a/b\\c"), 0, QStringLiteral("a_b_c") },
        { QStringLiteral("tab\there\u0001\u007f\u0085"), 0, QStringLiteral("tab_here___") },
        { QStringLiteral("...hidden.name"), 0, QStringLiteral("hidden.name") },
        { QStringLiteral("."), 0, QStringLiteral("_") },
        { QString(), 4, QStringLiteral("_") },
        { QString(300, u'a'), 4, QString(251, u'a') },
        { QString(200, u'é'), 0, QString(127, u'é') },
        // A character that does not fit whole is left out whole, surrogate pairs included.
        { emoji.repeated(100), 4, emoji.repeated(62) },
    };
    for (const Case& c : cases) {
        const QString name = SafePath::fileName(c.name, c.reserved);
        EXPECT_EQ(name, c.expected) << c.name.left(20).toStdString();
        EXPECT_TRUE(SafePath::isSafeComponent(name));
        // Worked limits: 300 'a' with 4 reserved keep 251; 200 'é' at two bytes stop at 127, 254
        // bytes; emojis at four bytes stop at 62, as 63 need 252 of 251.
        EXPECT_LE(name.toUtf8().size() + c.reserved, 255);
    }
}
