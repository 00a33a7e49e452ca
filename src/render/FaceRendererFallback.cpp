/*
 * Draws or measures a request in the application's default font when its face cannot be opened.
 * QtShaper adapts Qt's own shaping to TextLayout's Shaper interface, so wrapping, eliding, line
 * limits and shrinking to fit follow the same rules as for an opened face. RunLayout lays out one
 * direction run with QTextLayout and serves both the measuring and the painting. Lines of one run
 * are painted whole with QPainter::drawText. Lines of several runs are painted run by run, each
 * after the natural widths of those before, the same widths the shaper measured.
 */
#include "render/FaceRenderer.h"

#include "render/TextLayout.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One run of a line in one direction, laid out by Qt alone, so that Qt's own reordering keeps within it.
struct RunLayout {
    QTextLayout layout;
    QTextLine line;

    // A given direction is forced, so each run keeps the order TextLayout split it in; without
    // one, Qt takes the direction from the text. NoWrap keeps the run on the single line created
    // here.
    RunLayout(const QString& text, const QFont& font, std::optional<bool> rightToLeft)
        : layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        if (rightToLeft)
            option.setTextDirection(*rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        layout.endLayout();
    }
};

// Measures in logical pixels with Qt's own shaping. One pseudo-glyph per cursor position gives the
// cluster widths that wrapping and eliding need.
class QtShaper final : public TextLayout::Shaper {
public:
    explicit QtShaper(const QFont& font)
        : m_font(font)
        , m_metrics(font)
    {
    }

    // A line of one run is laid out whole, as Qt lays out a line; a line of several, run by run.
    TextLayout::Line shape(const QString& text, const std::vector<TextLayout::Run>& runs) override
    {
        TextLayout::Line line;
        line.text = text;
        // With no run or one run, the whole text is placed at pen 0, and Qt reorders any mixed
        // directions within it itself.
        if (runs.size() < 2) {
            line.advance = place(text, 0, std::nullopt, 0, line);
            return line;
        }
        // Runs follow each other from left to right: each starts at the advance of those before
        // it, and its clusters are offset to its start in the line.
        for (const TextLayout::Run& run : runs)
            line.advance += place(text.mid(run.start, run.length), run.start, run.rightToLeft, line.advance, line);
        return line;
    }

    QString ellipsis() const override { return QStringLiteral("\u2026"); }
    double ascent() const override { return m_metrics.ascent(); }
    double descent() const override { return m_metrics.descent(); }
    // Line spacing can fall below ascent plus descent when leading is negative; the max keeps
    // lines from overlapping.
    double lineHeight() const override { return std::max(m_metrics.lineSpacing(), ascent() + descent()); }

private:
    // One pseudo-glyph per cursor position of the run; its advance.
    double place(
        const QString& text, int offset, std::optional<bool> rightToLeft, double pen, TextLayout::Line& line) const
    {
        if (text.isEmpty())
            return 0;
        const RunLayout run(text, m_font, rightToLeft);
        if (!run.line.isValid())
            return 0;
        const int length = static_cast<int>(text.size());
        int start = 0;
        while (start < length) {
            int next = start + 1;
            while (next < length && !run.layout.isValidCursorPosition(next))
                ++next;
            TextLayout::Glyph glyph;
            glyph.cluster = offset + start;
            glyph.x = pen + run.line.cursorToX(start);
            // cursorToX decreases across a right-to-left run, hence the absolute value.
            glyph.advance = std::abs(run.line.cursorToX(next) - run.line.cursorToX(start));
            line.glyphs.push_back(glyph);
            start = next;
        }
        // The run's advance is Qt's natural width, not the sum of the pseudo-glyph advances.
        return run.line.naturalTextWidth();
    }

    QFont m_font;
    QFontMetricsF m_metrics;
};

} // namespace

FaceRenderer::Sample FaceRenderer::renderWithDefaultFont(const Request& request, bool rasterise)
{
    Sample sample;
    // Without a GUI application, the sample returned has this flag, zero metrics and a null image.
    sample.metrics.usedFallback = true;
    // Without a GUI application Qt has no font database to draw with.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return sample;

    QFont font = QGuiApplication::font();
    // A non-finite size becomes 1, and any other is held within 1..4096 px and then rounded to
    // Qt's whole pixel size, so 34.6 draws at 35.
    const double size = std::isfinite(request.pixelSize) ? std::clamp(request.pixelSize, 1.0, 4096.0) : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    TextLayout::Options options;
    options.maxWidth = std::isfinite(request.maxWidth) ? std::max(0.0, request.maxWidth) : 0.0;
    options.elide = request.overflow == Overflow::elide;
    options.maxLines = std::max(1, request.maxLines);
    options.maxHeight = std::isfinite(request.maxHeight) ? std::max(0.0, request.maxHeight) : 0.0;
    options.minScale = std::isfinite(request.minScale) ? std::clamp(request.minScale, 0.1, 1.0) : 1.0;
    // The scale is found with the full-size font and then applied to the size: 34 px at scale 0.5
    // becomes 17 px. minScale is held within 0.1..1 above.
    if (options.minScale < 1) {
        QtShaper measure(font);
        const double scale = TextLayout::fitScale(measure, request.text, options);
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * scale))));
    }
    QtShaper shaper(font);
    const TextLayout layout = TextLayout::build(shaper, request.text, options);

    Metrics& metrics = sample.metrics;
    metrics.ascent = layout.ascent;
    metrics.descent = layout.descent;
    metrics.lineHeight = layout.lineHeight;
    metrics.lineCount = static_cast<int>(layout.lines.size());
    metrics.truncated = layout.truncated;
    for (const TextLayout::Line& line : layout.lines)
        metrics.advance = std::max(metrics.advance, line.advance);
    // A clipped line wider than the clip width reports only the clip width, and is marked
    // truncated.
    if (layout.clipWidth > 0 && metrics.advance > layout.clipWidth) {
        metrics.advance = layout.clipWidth;
        metrics.truncated = true;
    }
    // The origin's baseline is rounded as every line's baseline is rounded below, so it meets the
    // first line as drawn.
    sample.origin = QPointF(0, std::round(layout.ascent));
    if (!rasterise)
        return sample;

    // The ratio is capped at 8, and each side of the image at 16384 device pixels. An empty text
    // gives zero width or height and so a null image.
    const double ratio = std::isfinite(request.devicePixelRatio) && request.devicePixelRatio > 0
        ? std::min(request.devicePixelRatio, 8.0)
        : 1.0;
    const int width = std::min(16384, static_cast<int>(std::ceil(metrics.advance * ratio)));
    const int height = std::min(16384, static_cast<int>(std::ceil(metrics.height() * ratio)));
    if (width <= 0 || height <= 0)
        return sample;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(request.color.isValid() ? request.color : QColor(Qt::black));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const double baseline = std::round(layout.ascent + static_cast<double>(i) * layout.lineHeight);
        const TextLayout::Line& line = layout.lines[i];
        if (line.runs.size() < 2) {
            painter.drawText(QPointF(0, baseline), line.text);
            continue;
        }
        double pen = 0;
        for (const TextLayout::Run& run : line.runs) {
            const RunLayout laid(line.text.mid(run.start, run.length), font, run.rightToLeft);
            if (!laid.line.isValid())
                continue;
            // QTextLine::draw takes the line's top, so its ascent is subtracted to put the run on
            // the shared baseline.
            laid.line.draw(&painter, QPointF(pen, baseline - laid.line.ascent()));
            pen += laid.line.naturalTextWidth();
        }
    }
    painter.end();
    sample.image = image;
    return sample;
}
