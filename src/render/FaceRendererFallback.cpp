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

namespace {

// Measures in logical pixels with Qt's own shaping. One pseudo-glyph per cursor position gives the
// cluster widths that wrapping and eliding need.
class QtShaper final : public TextLayout::Shaper {
public:
    explicit QtShaper(const QFont& font)
        : m_font(font)
        , m_metrics(font)
    {
    }

    TextLayout::Line shape(const QString& text) override
    {
        TextLayout::Line line;
        line.text = text;
        if (text.isEmpty())
            return line;
        QTextLayout layout(text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine textLine = layout.createLine();
        layout.endLayout();
        if (!textLine.isValid())
            return line;
        const int length = static_cast<int>(text.size());
        int start = 0;
        while (start < length) {
            int next = start + 1;
            while (next < length && !layout.isValidCursorPosition(next))
                ++next;
            TextLayout::Glyph glyph;
            glyph.cluster = start;
            glyph.x = textLine.cursorToX(start);
            glyph.advance = std::abs(textLine.cursorToX(next) - glyph.x);
            line.glyphs.push_back(glyph);
            start = next;
        }
        line.advance = textLine.naturalTextWidth();
        return line;
    }

    QString ellipsis() const override { return QStringLiteral("\u2026"); }
    double ascent() const override { return m_metrics.ascent(); }
    double descent() const override { return m_metrics.descent(); }
    double lineHeight() const override { return std::max(m_metrics.lineSpacing(), ascent() + descent()); }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
};

} // namespace

FaceRenderer::Sample FaceRenderer::renderWithDefaultFont(const Request& request, bool rasterise)
{
    Sample sample;
    sample.metrics.usedFallback = true;
    // Without a GUI application Qt has no font database to draw with.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return sample;

    QFont font = QGuiApplication::font();
    const double size = std::isfinite(request.pixelSize) ? std::clamp(request.pixelSize, 1.0, 4096.0) : 1.0;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    TextLayout::Options options;
    options.maxWidth = std::isfinite(request.maxWidth) ? std::max(0.0, request.maxWidth) : 0.0;
    options.elide = request.overflow == Overflow::elide;
    options.maxLines = std::max(1, request.maxLines);
    options.maxHeight = std::isfinite(request.maxHeight) ? std::max(0.0, request.maxHeight) : 0.0;
    options.minScale = std::isfinite(request.minScale) ? std::clamp(request.minScale, 0.1, 1.0) : 1.0;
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
    if (layout.clipWidth > 0 && metrics.advance > layout.clipWidth) {
        metrics.advance = layout.clipWidth;
        metrics.truncated = true;
    }
    sample.origin = QPointF(0, std::round(layout.ascent));
    if (!rasterise)
        return sample;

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
        painter.drawText(QPointF(0, baseline), layout.lines[i].text);
    }
    painter.end();
    sample.image = image;
    return sample;
}
