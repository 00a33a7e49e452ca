/*
 * Draws one row of a waterfall: a size label right-aligned in a fixed column, the sample or a
 * placeholder bar on the same baseline clipped to the remaining width, and a faint one-pixel
 * divider at the bottom. The owner first passes the face's ascent and descent, so the row's height
 * is known before any sample arrives. It then builds the row's request from a face source and
 * later hands over a sample together with the request that sample answers. shows and sameTextAs
 * compare that recorded request with a new one to decide whether the current sample can stay.
 */
#include "ui/panes/WaterfallLine.h"

#include "ui/panes/SampleLabel.h"
#include "ui/widgets/Styles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kLinePaddingV = 5;
constexpr int kLinePaddingH = 20;
constexpr int kLabelWidth = 26;
constexpr int kLabelGap = 14;
constexpr int kLabelPixelSize = 10;
constexpr double kLineDividerOpacity = 0.4;

QFont labelFont()
{
    return Styles::font(kLabelPixelSize);
}

} // namespace

WaterfallLine::WaterfallLine(double size, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setProperty("size", size);
    setProperty("label", label);
    setProperty("ready", false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString WaterfallLine::keyOf(double size)
{
    // Seventeen significant digits give each distinct double its own text, so two different sizes
    // never share a key.
    return QString::number(size, 'g', 17);
}

double WaterfallLine::sampleWidth() const
{
    // Width left after both side paddings, the label column and the gap: a 300-pixel line gets 300
    // - 40 - 26 - 14 = 220, and a line of 80 pixels or less still gets 1.
    return std::max(1, width() - 2 * kLinePaddingH - kLabelWidth - kLabelGap);
}

void WaterfallLine::setSampleMetrics(double ascent, double descent)
{
    // updateGeometry runs only when the metrics differ, because it makes the layout recompute; a
    // repaint is queued either way.
    if (ascent != m_ascent || descent != m_descent) {
        m_ascent = ascent;
        m_descent = descent;
        updateGeometry();
    }
    update();
}

void WaterfallLine::setSample(const FaceRenderer::Sample& sample, const FaceRenderer::Request& request)
{
    m_sample = sample;
    m_shown = request;
    setProperty("ready", true);
    update();
}

void WaterfallLine::clearSample()
{
    m_sample.reset();
    m_shown.reset();
    setProperty("ready", false);
    update();
}

FaceRenderer::Request WaterfallLine::request(FaceRenderer::Request source) const
{
    // Size, pixel ratio, colour, width and overflow come from the line and override the source's
    // values; face and text are kept.
    source.pixelSize = m_size;
    source.devicePixelRatio = devicePixelRatioF();
    source.color = Styles::primaryLabel(palette());
    source.maxWidth = sampleWidth();
    source.overflow = FaceRenderer::Overflow::elide;
    source.maxLines = 1;
    return source;
}

bool WaterfallLine::shows(const FaceRenderer::Request& request) const
{
    // Needs both a sample and its recorded request, with every field compared by == equal.
    return m_sample && m_shown && *m_shown == request;
}

bool WaterfallLine::sameTextAs(const FaceRenderer::Request& request) const
{
    if (!m_shown)
        return false;
    // Giving the new request the shown width makes the comparison ignore width alone, so a request
    // that differs only in maxWidth returns true.
    FaceRenderer::Request sameWidth = request;
    sameWidth.maxWidth = m_shown->maxWidth;
    return sameWidth == *m_shown;
}

QSize WaterfallLine::sizeHint() const
{
    const QFontMetricsF label(labelFont());
    // The height fits the taller of label and sample above and below the baseline, plus padding
    // and the divider pixel; with ascent 20, descent 5 and a smaller label that is ceil(25) + 10 +
    // 1 = 36.
    const double above = std::max(label.ascent(), m_ascent);
    const double below = std::max(label.descent(), m_descent);
    // The hinted width is only paddings, label and gap (80); the Expanding policy lets the layout
    // widen it.
    return { kLinePaddingH * 2 + kLabelWidth + kLabelGap,
        static_cast<int>(std::ceil(above + below)) + 2 * kLinePaddingV + 1 };
}

void WaterfallLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // A rounded baseline puts label and sample on the same whole pixel row.
    const double baseline = std::round(kLinePaddingV + std::max(metrics.ascent(), m_ascent));

    painter.setFont(font);
    painter.setPen(Styles::secondaryLabel(palette()));
    const QString label = property("label").toString();
    const double labelRight = kLinePaddingH + kLabelWidth;
    // Each label ends at labelRight, so labels of different lengths line up on their right edge.
    painter.drawText(QPointF(labelRight - metrics.horizontalAdvance(label), baseline), label);

    const double sampleLeft = labelRight + kLabelGap;
    painter.save();
    // The clip keeps a sample or placeholder from running past the line's right side.
    painter.setClipRect(QRectF(sampleLeft, 0, sampleWidth(), height()));
    drawSampleArea(painter, sampleLeft, baseline);
    painter.restore();

    QColor divider = Styles::separator(palette());
    // The divider uses 40% of the separator colour's own alpha.
    divider.setAlphaF(divider.alphaF() * kLineDividerOpacity);
    painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
}

void WaterfallLine::drawSampleArea(QPainter& painter, double left, double baseline)
{
    if (m_sample) {
        SampleLabel::drawSample(painter, *m_sample, QPointF(left, baseline));
    } else {
        // The placeholder is a bar resting on the baseline, half the ascent tall but at least 3
        // pixels, across 40% of the sample width; before any metrics arrive the ascent is 0, so
        // the bar is 3 pixels.
        const double bar = std::max(3.0, m_ascent * 0.5);
        SampleLabel::drawPlaceholder(
            painter, QRectF(left, baseline - bar, sampleWidth() * 0.4, bar), placeholderColour());
    }
}

QColor WaterfallLine::placeholderColour() const
{
    return Styles::primaryLabel(palette());
}
