/*
 * Keeps a waterfall's lines in a vertical column inside a scroll area and routes samples from the
 * render queue to them. The constructor builds the empty column and listens for sampleReady.
 * setLines must then be called once to fill the column and start watching the content's resizes.
 * requestSamples tells the queue which keys are wanted and fills lines from samples the queue
 * already holds; later samples arrive through the sampleReady handler, which matches each one to a
 * line by key. A content resize posts widthChanged through the event loop so the owner measures
 * after the lines have their new geometry.
 */
#include "ui/panes/WaterfallBody.h"

#include "render/SampleRenderQueue.h"
#include "ui/panes/WaterfallLine.h"

#include <QEvent>
#include <QVBoxLayout>

WaterfallBody::WaterfallBody(SampleRenderQueue& queue, RequestFor requestFor, QWidget* parent)
    : QScrollArea(parent)
    , m_queue(queue)
    , m_requestFor(std::move(requestFor))
{
    setFrameShape(QFrame::NoFrame);
    // Lines stretch to the viewport's width instead of scrolling sideways, and each line's sample
    // width is derived from that width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    m_content = new QWidget(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, WaterfallLine::kStackPadding, 0, WaterfallLine::kStackPadding);
    m_column->setSpacing(0);
    connect(&m_queue, &SampleRenderQueue::sampleReady, this,
        [this](const QString& key, const FaceRenderer::Sample& sample) {
            // The first line with the sample's key takes it, recorded against the line's request
            // as it stands now.
            for (WaterfallLine* line : std::as_const(m_lines)) {
                if (line->key() == key) {
                    line->setSample(sample, m_requestFor(*line));
                    return;
                }
            }
        });
}

void WaterfallBody::setLines(const QList<WaterfallLine*>& lines)
{
    m_lines = lines;
    for (WaterfallLine* line : lines)
        m_column->addWidget(line);
    // The trailing stretch keeps the lines packed at the top when they are shorter than the
    // viewport.
    m_column->addStretch(1);
    setWidget(m_content);
    // Content resizes raise widthChanged only from here on.
    m_content->installEventFilter(this);
}

QList<QWidget*> WaterfallBody::lineWidgets() const
{
    QList<QWidget*> widgets;
    for (WaterfallLine* line : m_lines)
        widgets.append(line);
    return widgets;
}

void WaterfallBody::requestSamples()
{
    QStringList keys;
    for (WaterfallLine* line : std::as_const(m_lines))
        keys.append(line->key());
    // Every line's key is listed, so the queue treats the whole column as visible.
    m_queue.setVisibleItems(keys);
    for (WaterfallLine* line : std::as_const(m_lines)) {
        const FaceRenderer::Request request = m_requestFor(*line);
        // A line already showing an answer to its current request is left alone.
        if (line->shows(request))
            continue;
        // A held sample is shown at once; otherwise a line of the same text at another width keeps
        // its sample until sampleReady brings the new one.
        if (auto sample = m_queue.sample(line->key(), request))
            line->setSample(*sample, request);
        else if (!line->sameTextAs(request))
            line->clearSample(); // another face or text: the old sample would mislead
    }
}

void WaterfallBody::clearSamples()
{
    for (WaterfallLine* line : std::as_const(m_lines))
        line->clearSample();
}

bool WaterfallBody::eventFilter(QObject* watched, QEvent* event)
{
    // The sample width follows the content's width; the lines get their new geometry first.
    if (watched == m_content && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &WaterfallBody::widthChanged, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, event);
}
