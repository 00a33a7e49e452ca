#pragma once

#include "render/FaceRenderer.h"

#include <QWidget>

#include <optional>

// Shows one rendered sample, or a quiet placeholder until the sample arrives. The text block is centred
// vertically unless the owner fixes where the first baseline goes (to line it up with other text).
class SampleLabel : public QWidget {
    Q_OBJECT
public:
    explicit SampleLabel(QWidget* parent = nullptr);

    void setSample(const FaceRenderer::Sample& sample);
    void clearSample();
    bool hasSample() const { return m_sample.has_value(); }
    const std::optional<FaceRenderer::Sample>& sample() const { return m_sample; }

    // Distance from the widget's top to the first baseline; nothing centres the block.
    void setBaseline(std::optional<qreal> y);
    // Centres the text block across the width instead of starting it at the leading edge.
    void setCentredHorizontally(bool centred);

    // Draws a sample with its first line's pen start at `baselineStart` (logical coordinates).
    static void drawSample(QPainter& painter, const FaceRenderer::Sample& sample, const QPointF& baselineStart);
    // A faint bar standing where text will appear.
    static void drawPlaceholder(QPainter& painter, const QRectF& area, const QColor& textColor);

signals:
    // A sample came or went.
    void sampleChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<FaceRenderer::Sample> m_sample;
    std::optional<qreal> m_baseline;
    bool m_centredHorizontally = false;
};
