/*
 * Checks TextLayout against a fake shaper with fixed widths. It covers how build breaks, elides or
 * clips text into lines under width, line and height limits, how fitScale picks a shrink factor,
 * and how each line's runs are ordered in a mixed-direction paragraph. Each case compares the
 * resulting line texts, the truncated flag or the run directions with values worked out by
 * counting characters at 10 units each.
 */
#include "render/TextLayout.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every character is 10 units wide, except that "fi" forms one 15-unit ligature (a cluster of two
// characters that must never be cut apart). Runs do not change widths, so glyphs stay in text order.
class FakeShaper final : public TextLayout::Shaper {
public:
    // Each glyph's cluster is the index of its first character, and x is the advance so far. "fi"
    // becomes one 15-unit glyph that skips the i, so "afi" gives glyphs at x 0 and 10 with
    // clusters 0 and 1 and a line advance of 25.
    TextLayout::Line shape(const QString& text, const std::vector<TextLayout::Run>&) override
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
    // One character, which the cases count as 10 units wide: "abcd~" fills exactly 50.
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
    // Worked widths at 10 a character: "abcd~" is 50. In "abc defgh" the space before the ellipsis
    // is dropped, giving "abc~". In "abcfigh" the 15-unit fi would bring abc plus the ellipsis to
    // 55, so the whole cluster goes. "ab cd" is 50, within 55, while adding " ef" would make 80. A
    // maxWidth of 0 sets no width limit, and with one line allowed a following hard line still
    // counts as truncation.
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
        // Eliding leaves clipWidth at 0, while clipping sets it to maxWidth.
        EXPECT_EQ(layout.clipWidth, c.elide ? 0 : c.maxWidth);
        for (const TextLayout::Line& line : layout.lines) {
            // Only eliding with a real width keeps every line within it; a clipped line may run
            // past, as "abcdefgh" does at 80.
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
    // Worked scales: "abc def" is 70 wide and 10 tall, so 1. The 12-letter word is 120 wide,
    // giving 100 × 0.99 / 120 ≈ 0.825. The three lines at width 45 need 10 + 2 × 12 = 34 against
    // 30. Twenty-six letters would need 100 / 260 ≈ 0.385, below the 0.4 minimum, so the minimum
    // is returned. Four hard lines exceed the three allowed and also give the minimum, and a zero
    // width leaves the scale at 1.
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

// Each line of a wrapped sample took the direction of its own first strong character, so a line that
// starts with Arabic in a left-to-right sample, or with Latin in an Arabic- or Hebrew-led one, came out
// mirrored. The levels are the whole paragraph's, each line reordered from them.
TEST(TextLayout, mendedWrappedLinesKeepTheParagraphsDirection_eachLineTookItsFirstStrongCharacters)
{
    struct Piece {
        QString text; // the run's characters, in text order
        bool rightToLeft;
    };
    using Line = std::vector<Piece>; // runs from left to right
    // Widths count 10 a character, spaces included. "Ωμέγα Жук 123" is 130, within 150, and the
    // Arabic word would take it to 210. "مرحبا بكم" is 90, within 110, and "שלום עולם" is 90,
    // within 100. Each second line fills its width exactly.
    const struct {
        const char* what;
        QString text;
        double maxWidth;
        std::vector<Line> lines;
    } cases[] = {
        { "Latin: one run a line", QStringLiteral("ab cd ef"), 55,
            { { { QStringLiteral("ab cd"), false } }, { { QStringLiteral("ef"), false } } } },
        { "left to right, second line led by Arabic", QStringLiteral("Ωμέγα Жук 123 العربية 456 abc"), 150,
            { { { QStringLiteral("Ωμέγα Жук 123"), false } },
                { { QStringLiteral("456"), false }, { QStringLiteral("العربية "), true },
                    { QStringLiteral(" abc"), false } } } },
        { "Arabic-led, second line led by Latin", QStringLiteral("مرحبا بكم abc 12 شكرا"), 110,
            { { { QStringLiteral("مرحبا بكم"), true } },
                { { QStringLiteral(" شكرا"), true }, { QStringLiteral("abc 12"), false } } } },
        { "Hebrew-led, second line led by Latin", QStringLiteral("שלום עולם abc 12 טוב"), 100,
            { { { QStringLiteral("שלום עולם"), true } },
                { { QStringLiteral(" טוב"), true }, { QStringLiteral("abc 12"), false } } } },
        { "a paragraph after a hard break keeps the sample's direction", QStringLiteral("abc\nשלום abc"), 0,
            { { { QStringLiteral("abc"), false } },
                { { QStringLiteral("שלום"), true }, { QStringLiteral(" abc"), false } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeShaper shaper;
        TextLayout::Options options;
        options.maxWidth = c.maxWidth;
        options.maxLines = 3;
        const TextLayout layout = TextLayout::build(shaper, c.text, options);
        // ASSERT ends this case when the line count differs, before lines are indexed by the
        // expected count.
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            const TextLayout::Line& line = layout.lines[i];
            QStringList shown;
            QStringList expected;
            for (const TextLayout::Run& run : line.runs)
                shown.append(line.text.mid(run.start, run.length) + QLatin1String(run.rightToLeft ? " <" : " >"));
            for (const Piece& piece : c.lines[i])
                expected.append(piece.text + QLatin1String(piece.rightToLeft ? " <" : " >"));
            EXPECT_EQ(shown.join(QLatin1String(" | ")).toStdString(), expected.join(QLatin1String(" | ")).toStdString())
                << "line " << i;
        }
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
    // "aaaa" and "bbbb" are 40 each. With "cccc" dropped, the second line takes the ellipsis and
    // loses a letter to stay within 45.
    EXPECT_EQ(texts(layout), (QStringList { QStringLiteral("aaaa"), QStringLiteral("bbb~") }));
    EXPECT_TRUE(layout.truncated);
}
