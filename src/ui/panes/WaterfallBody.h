#pragma once

#include "render/FaceRenderer.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;
class SampleRenderQueue;
class WaterfallLine;

// The scrolling column of a waterfall's lines over one render queue: a line's sample is asked for under
// the line's key, and the face source (the pane's request for a line) says what to draw. When the
// column's width changes, widthChanged comes once the lines have their new geometry, for the pane to
// measure again and ask.
class WaterfallBody final : public QScrollArea {
    Q_OBJECT
public:
    using RequestFor = std::function<FaceRenderer::Request(const WaterfallLine&)>;

    WaterfallBody(SampleRenderQueue& queue, RequestFor requestFor, QWidget* parent);

    // What goes above the lines (a header), in the column.
    QVBoxLayout* column() const { return m_column; }
    // Once, after what goes above them.
    void setLines(const QList<WaterfallLine*>& lines);
    const QList<WaterfallLine*>& lines() const { return m_lines; }
    QList<QWidget*> lineWidgets() const;

    // Asks the queue for every line's sample, visible lines all; a line keeps a sample that still
    // answers, or the one of the same text until the new one comes.
    void requestSamples();
    void clearSamples();

signals:
    void widthChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SampleRenderQueue& m_queue;
    RequestFor m_requestFor;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<WaterfallLine*> m_lines;
};
