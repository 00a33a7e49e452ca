/*
 * Paints either the current sample or, while none is set, a pill-shaped placeholder, placed by an
 * optional fixed baseline and optional horizontal centring; each setter that changes what is drawn
 * schedules a repaint.
 */
#include "ui/panes/SampleLabel.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

SampleLabel::SampleLabel(QWidget* parent)
    : QWidget(parent)
{
    // Not opaque: paintEvent covers only the sample or the placeholder, so the parent's background
    // must show through the rest.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SampleLabel::setSample(const FaceRenderer::Sample& sample)
{
    m_sample = sample;
    update();
    emit sampleChanged();
}

void SampleLabel::clearSample()
{
    if (!m_sample)
        return;
    m_sample.reset();
    update();
    emit sampleChanged();
}

void SampleLabel::setBaseline(std::optional<qreal> y)
{
    if (y == m_baseline)
        return;
    m_baseline = y;
    update();
}

void SampleLabel::setCentredHorizontally(bool centred)
{
    if (centred == m_centredHorizontally)
        return;
    m_centredHorizontally = centred;
    update();
}

void SampleLabel::drawSample(QPainter& painter, const FaceRenderer::Sample& sample, const QPointF& baselineStart)
{
    if (sample.isNull())
        return;
    // Whole device pixels: a fractional position would resample the glyphs' edges.
    const qreal ratio = sample.image.devicePixelRatio();
    // origin is where the pen starts inside the image, so subtracting it gives the image's corner;
    // with ratio 2, x = 10.3 becomes round(20.6) / 2 = 10.5.
    const QPointF topLeft = baselineStart - sample.origin;
    painter.drawImage(
        QPointF(std::round(topLeft.x() * ratio) / ratio, std::round(topLeft.y() * ratio) / ratio), sample.image);
}

void SampleLabel::drawPlaceholder(QPainter& painter, const QRectF& area, const QColor& textColor)
{
    if (area.isEmpty())
        return;
    QColor fill = textColor;
    fill.setAlphaF(0.06);
    QPainterPath bar;
    // A radius of half the height rounds the ends fully.
    bar.addRoundedRect(area, area.height() / 2, area.height() / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(bar, fill);
    painter.restore();
}

void SampleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = contentsRect();
    if (!m_sample) {
        // At most 12 pixels and at most a third of the area: an area 30 pixels tall gives 10.
        const qreal height = std::min<qreal>(12, area.height() / 3);
        const qreal top = m_baseline ? *m_baseline - height : area.center().y() - height / 2;
        const qreal width = area.width() * 0.4;
        const qreal left = m_centredHorizontally ? area.left() + (area.width() - width) / 2 : area.left();
        drawPlaceholder(painter, QRectF(left, top, width, height), palette().color(QPalette::WindowText));
        return;
    }
    const FaceRenderer::Metrics& metrics = m_sample->metrics;
    // Centred block: an area 40 tall with a 20-pixel block and ascent 15 puts the baseline at 10 +
    // 15 = 25.
    const qreal baseline
        = m_baseline ? *m_baseline : area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent;
    const qreal left = m_centredHorizontally ? area.left() + (area.width() - metrics.advance) / 2 : area.left();
    painter.setClipRect(area);
    drawSample(painter, *m_sample, QPointF(left, baseline));
}
