#pragma once

#include <QString>

#include <vector>

// Lines of a sample text: explicit line breaks, greedy wrapping at spaces within a width, a line limit
// (a number of lines and a height), and eliding at cluster boundaries. Shaping is left to a Shaper, so
// the rules are the same for the exact face (HarfBuzz) and for the default-font fallback, and can be
// tested with a fake shaper. Units are whatever the shaper measures in (the renderer uses device pixels).
//
// Direction: the whole text's embedding levels are resolved once (Unicode's bidirectional algorithm),
// each hard break starting a paragraph at the direction the sample field shows the text in: that of its
// first strong character, else left to right. Each line is reordered from those levels (rules L1-L2), so a
// wrapped line keeps the paragraph's direction whatever character it starts with. A text with nothing
// right to left is one left-to-right run a line, as it always was.
//
// Shrinking to fit (fitScale): a text may be drawn smaller, down to a minimum scale, so that it fits its
// lines and its height with every word whole; only a word that alone is wider than the line at the
// smallest scale is broken, and only what still does not fit there is cut.
class TextLayout {
public:
    struct Glyph {
        quint32 index = 0;
        int face = 0; // which of the shaper's faces draws it (0: the requested face)
        int cluster = 0; // UTF-16 offset of the first character the glyph stands for
        double x = 0; // from the line's start, including the glyph's own offset
        double y = 0; // offset above the baseline
        double advance = 0;
    };

    // A stretch of a line's text at one embedding level, drawn in one direction.
    struct Run {
        int start = 0; // UTF-16 offset into the line's text
        int length = 0;
        bool rightToLeft = false;
    };

    struct Line {
        QString text;
        std::vector<Run> runs; // from left to right, together the whole text
        std::vector<Glyph> glyphs;
        double advance = 0;
    };

    class Shaper {
    public:
        virtual ~Shaper() = default;
        // The runs laid side by side in the order given, each shaped in its own direction; the glyphs
        // from left to right.
        virtual Line shape(const QString& text, const std::vector<Run>& runs) = 0;
        virtual QString ellipsis() const = 0;
        virtual double ascent() const = 0;
        virtual double descent() const = 0;
        virtual double lineHeight() const = 0;
    };

    struct Options {
        double maxWidth = 0; // 0 means no limit
        bool elide = true; // false: lines too wide are clipped at maxWidth
        int maxLines = 1;
        double maxHeight = 0; // 0 means no limit; otherwise fewer lines when maxLines would not fit it
        double minScale = 1; // for fitScale: the smallest size, as a fraction of the shaper's
    };

    static TextLayout build(Shaper& shaper, const QString& text, const Options& options);
    // The largest scale, between options.minScale and 1, at which the text wrapped at spaces fits
    // maxLines lines within maxWidth and maxHeight with no word broken; minScale when none does. The
    // shaper measures at scale 1 (widths and metrics are taken as proportional to the size).
    static double fitScale(Shaper& shaper, const QString& text, const Options& options);

    std::vector<Line> lines; // at least one
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;
    double clipWidth = 0; // > 0 when lines are clipped there rather than elided
    bool truncated = false;
};
