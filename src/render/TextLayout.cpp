#include "render/TextLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <unicode/ubidi.h>

namespace {

QStringList paragraphsOf(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QChar(u'\r'), QChar(u'\n'));
    normalized.replace(QChar(0x2028), QChar(u'\n'));
    normalized.replace(QChar(0x2029), QChar(u'\n'));
    return normalized.split(QChar(u'\n'));
}

using BidiPointer = std::unique_ptr<UBiDi, decltype(&ubidi_close)>;

// The embedding levels of the whole text, resolved once; each line's runs come from them. The paragraph
// direction is the one Qt's line edit gives the text (its first strong character, else left to right), so
// a sample reads in the order the sample field shows what was typed.
class Directions {
public:
    explicit Directions(const QStringList& paragraphs)
        : m_text(paragraphs.join(QChar(u'\n')))
        , m_rightToLeft(m_text.isRightToLeft())
    {
        int offset = 0;
        for (const QString& paragraph : paragraphs) {
            m_offsets.push_back(offset);
            offset += static_cast<int>(paragraph.size()) + 1;
        }
        if (m_text.isEmpty())
            return;
        BidiPointer paragraph(ubidi_open(), ubidi_close);
        BidiPointer line(ubidi_open(), ubidi_close);
        UErrorCode status = U_ZERO_ERROR;
        ubidi_setPara(paragraph.get(), reinterpret_cast<const UChar*>(m_text.utf16()),
            static_cast<int32_t>(m_text.size()), m_rightToLeft ? 1 : 0, nullptr, &status);
        // A text with nothing right to left (or that ICU cannot take) stays one left-to-right run a line.
        if (U_FAILURE(status) || ubidi_getDirection(paragraph.get()) == UBIDI_LTR)
            return;
        m_paragraph = std::move(paragraph);
        m_line = std::move(line);
    }

    // The runs, from left to right, of the paragraph's characters [start, end) followed by `extra` units
    // (an ellipsis) at the paragraph's level, as one line.
    std::vector<TextLayout::Run> runs(int paragraph, int start, int end, int extra = 0) const
    {
        const int length = end - start + extra;
        if (!m_paragraph)
            return { { 0, length, false } };
        std::vector<UBiDiLevel> levels;
        levels.reserve(static_cast<std::size_t>(length));
        if (end > start) {
            // The line's own object applies rule L1 (whitespace at its end goes to the paragraph's level).
            const int offset = m_offsets[static_cast<std::size_t>(paragraph)];
            UErrorCode status = U_ZERO_ERROR;
            ubidi_setLine(m_paragraph.get(), offset + start, offset + end, m_line.get(), &status);
            const UBiDiLevel* resolved = U_SUCCESS(status) ? ubidi_getLevels(m_line.get(), &status) : nullptr;
            if (!resolved || U_FAILURE(status))
                return { { 0, length, false } };
            levels.assign(resolved, resolved + (end - start));
        }
        levels.resize(static_cast<std::size_t>(length), m_rightToLeft ? 1 : 0);
        if (levels.empty())
            return { { 0, 0, m_rightToLeft } };
        std::vector<TextLayout::Run> logical;
        std::vector<UBiDiLevel> runLevels;
        for (int i = 0; i < length; ++i) {
            const UBiDiLevel level = levels[static_cast<std::size_t>(i)];
            if (!runLevels.empty() && runLevels.back() == level) {
                ++logical.back().length;
                continue;
            }
            logical.push_back({ i, 1, (level & 1) != 0 });
            runLevels.push_back(level);
        }
        // Rule L2: from the highest level down to the lowest odd one, each stretch at or above it reversed.
        std::vector<int32_t> order(runLevels.size());
        ubidi_reorderVisual(runLevels.data(), static_cast<int32_t>(runLevels.size()), order.data());
        std::vector<TextLayout::Run> visual;
        visual.reserve(logical.size());
        for (const int32_t index : order)
            visual.push_back(logical[static_cast<std::size_t>(index)]);
        return visual;
    }

    // The runs of a whole paragraph, as wrapping measures it.
    std::vector<TextLayout::Run> runs(int paragraph, const QString& text) const
    {
        return runs(paragraph, 0, static_cast<int>(text.size()));
    }

private:
    QString m_text; // the paragraph object points into it
    bool m_rightToLeft = false;
    std::vector<int> m_offsets; // each paragraph's start in m_text
    BidiPointer m_paragraph { nullptr, ubidi_close };
    BidiPointer m_line { nullptr, ubidi_close };
};

// Width before each UTF-16 offset, summed over whole clusters, and where a line may be cut without
// splitting a cluster (a ligature, a base with its marks, a surrogate pair).
struct ClusterWidths {
    std::vector<double> before;
    std::vector<bool> boundary;

    explicit ClusterWidths(const TextLayout::Line& line)
    {
        const int length = static_cast<int>(line.text.size());
        std::vector<double> perCluster(length + 1, 0);
        boundary.assign(length + 1, false);
        boundary[0] = true;
        boundary[length] = true;
        for (const TextLayout::Glyph& glyph : line.glyphs) {
            const int cluster = std::clamp(glyph.cluster, 0, length);
            perCluster[cluster] += glyph.advance;
            boundary[cluster] = true;
        }
        before.assign(length + 1, 0);
        for (int i = 0; i < length; ++i)
            before[i + 1] = before[i] + perCluster[i];
    }

    double width(int from, int to) const { return before[to] - before[from]; }
};

struct Segment {
    int paragraph = 0;
    int start = 0;
    int end = 0;
};

int trimEnd(const QString& text, int start, int end)
{
    while (end > start && text.at(end - 1).isSpace())
        --end;
    return end;
}

// Greedy wrapping at spaces; a word wider than the line is cut at the last cluster that fits.
// Stops once `limit` segments exist, which is enough to know whether lines were dropped.
void wrap(TextLayout::Shaper& shaper, const Directions& directions, const QString& paragraph, int index,
    double maxWidth, std::vector<Segment>& segments, std::size_t limit)
{
    const TextLayout::Line run = shaper.shape(paragraph, directions.runs(index, paragraph));
    const ClusterWidths widths(run);
    const int length = static_cast<int>(paragraph.size());
    int start = 0;
    bool first = true;
    while (segments.size() < limit) {
        if (!first) {
            while (start < length && paragraph.at(start).isSpace())
                ++start;
            if (start >= length)
                return;
        }
        first = false;
        if (widths.width(start, trimEnd(paragraph, start, length)) <= maxWidth) {
            segments.push_back({ index, start, trimEnd(paragraph, start, length) });
            return;
        }
        int best = -1;
        for (int b = start + 1; b < length; ++b) {
            if (!widths.boundary[b] || !paragraph.at(b - 1).isSpace() || paragraph.at(b).isSpace())
                continue;
            const int end = trimEnd(paragraph, start, b);
            if (end <= start)
                continue;
            if (widths.width(start, end) > maxWidth)
                break;
            best = b;
        }
        if (best >= 0) {
            segments.push_back({ index, start, trimEnd(paragraph, start, best) });
            start = best;
            continue;
        }
        int cut = -1;
        for (int b = start + 1; b <= length; ++b) {
            if (!widths.boundary[b])
                continue;
            if (widths.width(start, b) > maxWidth) {
                if (cut < 0)
                    cut = b; // not even one cluster fits: keep it anyway, it gets clipped or elided
                break;
            }
            cut = b;
        }
        if (cut < 0)
            cut = length;
        segments.push_back({ index, start, cut });
        start = cut;
        if (start >= length)
            return;
    }
}

TextLayout::Line shapeLine(TextLayout::Shaper& shaper, const QString& text, std::vector<TextLayout::Run> runs)
{
    TextLayout::Line line = shaper.shape(text, runs);
    line.runs = std::move(runs);
    return line;
}

// The paragraph's characters [start, end) as one line, elided when asked or too wide.
TextLayout::Line fit(TextLayout::Shaper& shaper, const Directions& directions, const QString& paragraph,
    const Segment& segment, const TextLayout::Options& options, bool forceEllipsis, bool& truncated)
{
    const QString text = paragraph.mid(segment.start, segment.end - segment.start);
    TextLayout::Line line = shapeLine(shaper, text, directions.runs(segment.paragraph, segment.start, segment.end));
    const bool tooWide = options.maxWidth > 0 && line.advance > options.maxWidth;
    if (!forceEllipsis && !tooWide)
        return line;
    truncated = true;
    if (!options.elide)
        return line;
    const QString ellipsis = shaper.ellipsis();
    const int ellipsisLength = static_cast<int>(ellipsis.size());
    const double available = options.maxWidth > 0
        ? options.maxWidth - shaper.shape(ellipsis, directions.runs(segment.paragraph, 0, 0, ellipsisLength)).advance
        : std::numeric_limits<double>::infinity();
    const ClusterWidths widths(line);
    int cut = 0;
    for (int b = static_cast<int>(text.size()); b > 0; --b) {
        if (widths.boundary[b] && widths.before[b] <= available) {
            cut = b;
            break;
        }
    }
    cut = trimEnd(text, 0, cut);
    return shapeLine(shaper, text.left(cut) + ellipsis,
        directions.runs(segment.paragraph, segment.start, segment.start + cut, ellipsisLength));
}

// The lines a height holds (at least one): the first takes ascent and descent, each next a line height.
int linesWithin(double height, double ascent, double descent, double lineHeight)
{
    if (height <= 0)
        return std::numeric_limits<int>::max();
    if (lineHeight <= 0)
        return 1;
    return std::max(1, 1 + static_cast<int>(std::floor((height - ascent - descent) / lineHeight + 1e-9)));
}

// A paragraph as its words' widths and the widths of the spaces before each word, for wrapping at any
// width without shaping again.
struct Words {
    std::vector<double> widths;
    std::vector<double> gaps; // gaps[i]: the spaces between word i - 1 and word i (gaps[0] unused)
};

Words wordsOf(TextLayout::Shaper& shaper, const Directions& directions, const QString& paragraph, int index)
{
    const TextLayout::Line run = shaper.shape(paragraph, directions.runs(index, paragraph));
    const ClusterWidths widths(run);
    const int length = static_cast<int>(paragraph.size());
    Words words;
    int i = 0;
    int lastEnd = -1;
    while (i < length) {
        while (i < length && paragraph.at(i).isSpace())
            ++i;
        if (i >= length)
            break;
        int end = i + 1;
        while (end < length && !paragraph.at(end).isSpace())
            ++end;
        words.gaps.push_back(lastEnd < 0 ? 0 : widths.width(lastEnd, i));
        words.widths.push_back(widths.width(i, end));
        lastEnd = end;
        i = end;
    }
    return words;
}

// Lines of greedy wrapping at a width, whole words only; an empty paragraph is one line.
int wrappedLines(const Words& words, double width)
{
    if (words.widths.empty())
        return 1;
    int lines = 1;
    double line = words.widths.front();
    for (std::size_t i = 1; i < words.widths.size(); ++i) {
        const double next = line + words.gaps[i] + words.widths[i];
        if (next > width) {
            ++lines;
            line = words.widths[i];
        } else {
            line = next;
        }
    }
    return lines;
}

} // namespace

double TextLayout::fitScale(Shaper& shaper, const QString& text, const Options& options)
{
    const double minScale = std::clamp(options.minScale, 0.01, 1.0);
    if (minScale >= 1 || options.maxWidth <= 0)
        return 1;
    const QStringList texts = paragraphsOf(text);
    const Directions directions(texts);
    std::vector<Words> paragraphs;
    double widestWord = 0;
    for (int p = 0; p < texts.size(); ++p) {
        paragraphs.push_back(wordsOf(shaper, directions, texts.at(p), p));
        for (const double width : paragraphs.back().widths)
            widestWord = std::max(widestWord, width);
    }
    const int maxLines = std::max(1, options.maxLines);
    // A little room: at the smaller size the glyphs are measured again, and hinting moves advances a bit.
    constexpr double kSlack = 0.99;
    const auto fits = [&](double scale) {
        const double width = options.maxWidth * kSlack / scale;
        if (widestWord > width)
            return false;
        int lineCount = 0;
        for (const Words& words : paragraphs) {
            lineCount += wrappedLines(words, width);
            if (lineCount > maxLines)
                return false;
        }
        if (options.maxHeight > 0) {
            const double height = scale * (shaper.ascent() + shaper.descent() + (lineCount - 1) * shaper.lineHeight());
            if (height > options.maxHeight)
                return false;
        }
        return true;
    };
    if (fits(1))
        return 1;
    if (!fits(minScale))
        return minScale;
    double low = minScale; // fits
    double high = 1; // does not
    for (int i = 0; i < 20 && high - low > 1e-4; ++i) {
        const double middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

TextLayout TextLayout::build(Shaper& shaper, const QString& text, const Options& options)
{
    TextLayout layout;
    layout.ascent = shaper.ascent();
    layout.descent = shaper.descent();
    layout.lineHeight = shaper.lineHeight();
    if (!options.elide && options.maxWidth > 0)
        layout.clipWidth = options.maxWidth;

    const QStringList paragraphs = paragraphsOf(text);
    const Directions directions(paragraphs);

    const int maxLines = std::max(1,
        std::min(options.maxLines, linesWithin(options.maxHeight, layout.ascent, layout.descent, layout.lineHeight)));
    const std::size_t limit = static_cast<std::size_t>(maxLines) + 1;
    const bool wraps = options.maxWidth > 0 && maxLines > 1;
    std::vector<Segment> segments;
    for (int p = 0; p < paragraphs.size() && segments.size() < limit; ++p) {
        if (wraps)
            wrap(shaper, directions, paragraphs.at(p), p, options.maxWidth, segments, limit);
        else
            segments.push_back({ p, 0, static_cast<int>(paragraphs.at(p).size()) });
    }
    if (segments.empty())
        segments.push_back({ 0, 0, 0 });

    const bool dropped = segments.size() > static_cast<std::size_t>(maxLines);
    const std::size_t kept = std::min(segments.size(), static_cast<std::size_t>(maxLines));
    for (std::size_t i = 0; i < kept; ++i) {
        const Segment& segment = segments[i];
        const QString& paragraph = paragraphs.at(segment.paragraph);
        const bool last = i + 1 == kept;
        if (last && dropped) {
            // A soft-wrapped paragraph continues on this line and is elided at the width; after a hard
            // break the line keeps its own text and shows that more follows.
            const bool continues = segments[i + 1].paragraph == segment.paragraph;
            Segment shown = segment;
            if (continues) {
                const int length = static_cast<int>(paragraph.size());
                while (shown.start < length && paragraph.at(shown.start).isSpace())
                    ++shown.start;
                shown.end = trimEnd(paragraph, shown.start, length);
            }
            layout.lines.push_back(fit(shaper, directions, paragraph, shown, options, !continues, layout.truncated));
            layout.truncated = true;
        } else {
            layout.lines.push_back(fit(shaper, directions, paragraph, segment, options, false, layout.truncated));
        }
    }
    return layout;
}
