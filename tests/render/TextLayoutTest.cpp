#include "render/TextLayout.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every character is 10 units wide, except that "fi" forms one 15-unit ligature (a cluster of two
// characters that must never be cut apart).
class FakeShaper final : public TextLayout::Shaper {
public:
    TextLayout::Line shape(const QString& text) override
    {
        TextLayout::Line line;
        line.text = text;
        for (int i = 0; i < text.size(); ++i) {
            TextLayout::Glyph glyph;
            glyph.cluster = i;
            glyph.x = line.advance;
            glyph.advance = 10;
            if (text.mid(i, 2) == QStringLiteral("fi")) {
                glyph.advance = 15;
                ++i;
            }
            line.advance += glyph.advance;
            line.glyphs.push_back(glyph);
        }
        return line;
    }
    QString ellipsis() const override { return QStringLiteral("~"); }
    double ascent() const override { return 8; }
    double descent() const override { return 2; }
    double lineHeight() const override { return 12; }
};

QStringList texts(const TextLayout& layout)
{
    QStringList result;
    for (const TextLayout::Line& line : layout.lines)
        result.append(line.text);
    return result;
}

} // namespace

TEST(TextLayout, linesFollowBreaksWidthAndLimit)
{
    struct Case {
        const char* what;
        QString text;
        double maxWidth;
        bool elide;
        int maxLines;
        QStringList lines;
        bool truncated;
    };
    const Case cases[] = {
        { "fits", QStringLiteral("abc def"), 100, true, 1, { QStringLiteral("abc def") }, false },
        { "no limit", QStringLiteral("abc def"), 0, true, 1, { QStringLiteral("abc def") }, false },
        { "elided", QStringLiteral("abcdefgh"), 50, true, 1, { QStringLiteral("abcd~") }, true },
        { "spaces before the ellipsis go", QStringLiteral("abc defgh"), 50, true, 1, { QStringLiteral("abc~") }, true },
        { "a ligature is never cut", QStringLiteral("abcfigh"), 50, true, 1, { QStringLiteral("abc~") }, true },
        { "clip keeps the whole line", QStringLiteral("abcdefgh"), 50, false, 1, { QStringLiteral("abcdefgh") }, true },
        { "wraps at spaces", QStringLiteral("ab cd ef"), 55, true, 3, { QStringLiteral("ab cd"), QStringLiteral("ef") },
            false },
        { "runs of spaces vanish at the break", QStringLiteral("ab   cd"), 40, true, 3,
            { QStringLiteral("ab"), QStringLiteral("cd") }, false },
        { "a long word is cut", QStringLiteral("abcdefghij"), 40, true, 3,
            { QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij") }, false },
        { "hard breaks", QStringLiteral("ab\ncd\r\nef"), 0, true, 3,
            { QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("ef") }, false },
        { "empty lines are kept", QStringLiteral("ab\n\ncd"), 100, true, 3,
            { QStringLiteral("ab"), QString(), QStringLiteral("cd") }, false },
        { "one line shows that more follows", QStringLiteral("ab\ncd"), 0, true, 1, { QStringLiteral("ab~") }, true },
        { "a soft-wrapped last line is elided", QStringLiteral("ab cd ef gh ij"), 55, true, 2,
            { QStringLiteral("ab cd"), QStringLiteral("ef g~") }, true },
        { "lines past a hard break are dropped", QStringLiteral("ab\ncd\nef"), 100, true, 2,
            { QStringLiteral("ab"), QStringLiteral("cd~") }, true },
        { "empty text is one empty line", QString(), 100, true, 3, { QString() }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeShaper shaper;
        TextLayout::Options options;
        options.maxWidth = c.maxWidth;
        options.elide = c.elide;
        options.maxLines = c.maxLines;
        const TextLayout layout = TextLayout::build(shaper, c.text, options);
        EXPECT_EQ(texts(layout), c.lines);
        EXPECT_EQ(layout.truncated, c.truncated);
        EXPECT_EQ(layout.clipWidth, c.elide ? 0 : c.maxWidth);
        for (const TextLayout::Line& line : layout.lines) {
            if (c.elide && c.maxWidth > 0) {
                EXPECT_LE(line.advance, c.maxWidth) << line.text.toStdString();
            }
        }
    }
}

// Family cards cut a one-word sample mid-word ("Hamburgefonsti / v") and after two lines: the text
// shrinks, down to a minimum, to fit its lines and height with its words whole, and only a word too wide
// even at the minimum is broken.
TEST(TextLayout, fitScaleShrinksToKeepWordsWholeWithinTheLinesAndHeight)
{
    struct Case {
        const char* what;
        QString text;
        double maxWidth;
        double maxHeight;
        double scale;
    };
    const Case cases[] = {
        { "fits as it is", QStringLiteral("abc def"), 100, 84, 1 },
        { "one long word: smaller, never broken", QStringLiteral("Hamburgevons"), 100, 84, 100 * 0.99 / 120 },
        { "three lines, too tall: smaller", QStringLiteral("aaaa bbbb cccc"), 45, 30, 30.0 / 34 },
        { "a word too long even at the minimum", QString(26, QLatin1Char('w')), 100, 84, 0.4 },
        { "more explicit lines than allowed", QStringLiteral("a\nb\nc\nd"), 100, 84, 0.4 },
        { "no width to fit", QStringLiteral("anything at all"), 0, 0, 1 },
    };
    FakeShaper shaper;
    for (const Case& c : cases) {
        TextLayout::Options options;
        options.maxWidth = c.maxWidth;
        options.maxHeight = c.maxHeight;
        options.maxLines = 3;
        options.minScale = 0.4;
        EXPECT_NEAR(TextLayout::fitScale(shaper, c.text, options), c.scale, 1e-3) << c.what;
    }
}

TEST(TextLayout, aHeightLimitDropsTheLinesItCannotHold)
{
    FakeShaper shaper;
    TextLayout::Options options;
    options.maxWidth = 45;
    options.maxLines = 3;
    options.maxHeight = 25; // ascent 8 + descent 2, then 12 a line: two lines
    const TextLayout layout = TextLayout::build(shaper, QStringLiteral("aaaa bbbb cccc"), options);
    EXPECT_EQ(texts(layout), (QStringList { QStringLiteral("aaaa"), QStringLiteral("bbb~") }));
    EXPECT_TRUE(layout.truncated);
}
