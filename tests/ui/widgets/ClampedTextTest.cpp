/*
 * Checks ClampedText made with a four-line limit. Text is split into at most four lines for a
 * width, breaking at line feeds and inside words too long for the width. The last shown line ends
 * with an ellipsis when text is cut, and no line is wider than the width plus one pixel. Empty
 * text gives no lines and no height.
 */
#include "ui/widgets/ClampedText.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

namespace {

// Qt writes three dots where the font has no ellipsis character (the sandbox's fixture fonts have none).
bool endsWithEllipsis(const QString& line)
{
    // 0x2026 is the single-character horizontal ellipsis. The three-dot form covers fonts that
    // lack that character.
    return line.endsWith(QChar(0x2026)) || line.endsWith(QLatin1String("..."));
}

TEST(ClampedText, wrapsAnywhereAndEndsTheLastLineShownWithAnEllipsis)
{
    const QString word = QStringLiteral("Copyright");
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += word + QLatin1Char(' ');
    const QString path
        = QStringLiteral("/usr/share/fonts/opentype/averyveryveryverylongfoldernamewithoutanybreak/Face.otf");

    struct Case {
        const char* name;
        QString text;
        int width;
        int lines;
        bool ellipsis;
    };
    const Case cases[] = {
        { "short", QStringLiteral("Copyright 2024"), 200, 1, false },
        { "line feeds break, the rest is cut", QStringLiteral("a\nb\nc\nd\ne"), 200, 4, true },
        { "long text", longText, 150, 4, true },
        { "a word longer than the width wraps inside it", path, 80, 4, true },
        { "nothing", QString(), 200, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClampedText text(c.text, 4);
        const QStringList lines = text.lines(c.width);
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(!lines.isEmpty() && endsWithEllipsis(lines.last()), c.ellipsis);
        const QFontMetricsF metrics(text.font());
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width + 1) << line.toStdString();
        // A positive height is expected exactly when at least one line is produced, so empty text
        // measures zero.
        EXPECT_EQ(text.heightForWidth(c.width) > 0, c.lines > 0);
    }
}

} // namespace
