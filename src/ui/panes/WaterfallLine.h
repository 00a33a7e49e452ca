#pragma once

#include "render/FaceRenderer.h"

#include <QWidget>

#include <optional>

class QPainter;

// One size of a waterfall: its label, right-aligned in a fixed column, and the sample on the same
// baseline, with a divider under it. The label (property "label"), the size ("size") and whether a
// sample has arrived ("ready") are properties. A pane's line may draw something else in the sample's
// place (drawSampleArea) and decide when a sample still answers a request.
class WaterfallLine : public QWidget {
public:
    // Above and below all the lines of a waterfall.
    static constexpr int kStackPadding = 10;

    WaterfallLine(double size, const QString& label, QWidget* parent);

    // The render queue's key of a size.
    static QString keyOf(double size);

    double size() const { return m_size; }
    QString key() const { return keyOf(m_size); }
    double sampleWidth() const;

    // The sample's ascent and descent: the line's height follows them before the sample comes.
    void setSampleMetrics(double ascent, double descent);
    void setSample(const FaceRenderer::Sample& sample, const FaceRenderer::Request& request);
    void clearSample();

    // The request of this line over the face source's (its face and text): one line at this size, cut at
    // the column's end, in the primary text colour.
    FaceRenderer::Request request(FaceRenderer::Request source) const;
    // Whether what is shown answers this request as it stands.
    virtual bool shows(const FaceRenderer::Request& request) const;
    // Only the width differs: the sample shown stays until the new one comes, rather than blinking.
    bool sameTextAs(const FaceRenderer::Request& request) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The sample, or its placeholder in this colour until it comes; clipped to the sample's column.
    virtual void drawSampleArea(QPainter& painter, double left, double baseline);
    virtual QColor placeholderColour() const;

    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    const std::optional<FaceRenderer::Sample>& sample() const { return m_sample; }
    const std::optional<FaceRenderer::Request>& shown() const { return m_shown; }

private:
    double m_size;
    double m_ascent = 0;
    double m_descent = 0;
    std::optional<FaceRenderer::Sample> m_sample;
    std::optional<FaceRenderer::Request> m_shown;
};
