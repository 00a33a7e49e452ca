#pragma once

#include <QString>

#include <vector>

// Lines of a sample text: explicit line breaks, greedy wrapping at spaces within a width, a line limit,
// and eliding at cluster boundaries. Shaping is left to a Shaper, so the rules are the same for the
// exact face (HarfBuzz) and for the default-font fallback, and can be tested with a fake shaper.
// Units are whatever the shaper measures in (the renderer uses device pixels).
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

    struct Line {
        QString text;
        std::vector<Glyph> glyphs;
        double advance = 0;
    };

    class Shaper {
    public:
        virtual ~Shaper() = default;
        virtual Line shape(const QString& text) = 0;
        virtual QString ellipsis() const = 0;
        virtual double ascent() const = 0;
        virtual double descent() const = 0;
        virtual double lineHeight() const = 0;
    };

    struct Options {
        double maxWidth = 0; // 0 means no limit
        bool elide = true; // false: lines too wide are clipped at maxWidth
        int maxLines = 1;
    };

    static TextLayout build(Shaper& shaper, const QString& text, const Options& options);

    std::vector<Line> lines; // at least one
    double ascent = 0;
    double descent = 0;
    double lineHeight = 0;
    double clipWidth = 0; // > 0 when lines are clipped there rather than elided
    bool truncated = false;
};
