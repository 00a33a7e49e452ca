/*
 * Shows one font face at a list of sizes, or a placeholder while there is no face. The constructor
 * normalises the sizes, creates its own render queue, and stacks the placeholder with a
 * WaterfallBody holding one Line per size. Changes of face or preview text, palette and font
 * changes, showing, and changes of the body's width all lead to refresh. refresh switches the
 * stack, measures the face once at 100 pixels to give every line its height, then asks the body
 * for samples. Line lets a sample stay when only the width changed and the sample still fits
 * without being cut.
 */
#include "ui/panes/WaterfallView.h"

#include "render/SampleRenderQueue.h"
#include "ui/panes/WaterfallBody.h"
#include "ui/panes/WaterfallLine.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPlaceholderSymbolSize = 40;

} // namespace

// A line of the library's waterfall: a sample that still fits untouched in a new width stays.
class WaterfallView::Line final : public WaterfallLine {
public:
    // Every line is built as this subclass, so the body's checks go through its shows override.
    Line(double size, QWidget* parent)
        : WaterfallLine(size, sizeLabel(size), parent)
    {
    }

    // Whether what is shown still answers this request: the same sample, or one that fits untouched
    // in a new width.
    bool shows(const FaceRenderer::Request& request) const override
    {
        // Without a sample or its recorded request there is nothing to keep.
        if (!sample() || !shown())
            return false;
        if (*shown() == request)
            return true;
        // With the widths evened out, every other field must match; the sample then stays only if
        // it was not truncated and its advance fits, so an untruncated 180-pixel sample stays when
        // maxWidth drops from 250 to 200 but not to 150.
        FaceRenderer::Request sameWidth = request;
        sameWidth.maxWidth = shown()->maxWidth;
        return sameWidth == *shown() && !sample()->metrics.truncated && sample()->metrics.advance <= request.maxWidth;
    }
};

QList<double> WaterfallView::defaultSizes()
{
    return { 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 30, 36, 48, 60, 72, 96 };
}

QList<double> WaterfallView::normalizedSizes(const QList<double>& sizes)
{
    QList<double> result;
    // Non-finite, zero and negative sizes are dropped, as are exact duplicates, keeping first-seen
    // order: {12, 0, 12, 9} gives {12, 9}, and the lines' keys stay distinct.
    for (double size : sizes) {
        if (std::isfinite(size) && size > 0 && !result.contains(size))
            result.append(size);
    }
    return result;
}

QString WaterfallView::sizeLabel(double size)
{
    // Truncated, not rounded: 10.9 is labelled 10.
    return tr("%1").arg(static_cast<qlonglong>(std::trunc(size)));
}

QString WaterfallView::sampleText(const QString& previewText, const QString& familyName)
{
    // An empty preview text falls back to the family name.
    return previewText.isEmpty() ? familyName : previewText;
}

WaterfallView::WaterfallView(FaceRenderer& renderer, QWidget* parent)
    : WaterfallView(renderer, defaultSizes(), parent)
{
}

WaterfallView::WaterfallView(FaceRenderer& renderer, const QList<double>& sizes, QWidget* parent)
    : QWidget(parent)
    , m_renderer(renderer)
    , m_sizes(normalizedSizes(sizes))
{
    // The queue must exist before buildLines, since the body is built over it.
    m_queue = new SampleRenderQueue(renderer, nullptr, this);

    m_stack = new QStackedLayout(this);
    buildPlaceholder();
    buildLines();
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_body);
    // The placeholder stays on top until refresh finds a face.
    m_stack->setCurrentWidget(m_placeholder);
}

WaterfallView::~WaterfallView() = default;

void WaterfallView::buildPlaceholder()
{
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("waterfallPlaceholder"));
    auto* layout = new QVBoxLayout(m_placeholder);
    layout->addStretch(1);
    auto* symbol = new QLabel(m_placeholder);
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setAlignment(Qt::AlignCenter);
    Symbols::setSymbol(symbol, QStringLiteral("arrow.up.and.down.text.horizontal"), kPlaceholderSymbolSize,
        Styles::secondaryLabel(palette()));
    auto* title = new QLabel(tr("Choisissez une police"), m_placeholder);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(Styles::font(Styles::kTitle2, QFont::Bold));
    auto* description = new QLabel(tr("La cascade affiche une police à toutes les tailles."), m_placeholder);
    description->setObjectName(QStringLiteral("description"));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    description->setFont(Styles::font(Styles::kCallout));
    Styles::setTextColour(description, Styles::secondaryLabel(palette()));
    layout->addWidget(symbol);
    layout->addWidget(title);
    layout->addWidget(description);
    layout->addStretch(1);
}

void WaterfallView::buildLines()
{
    m_body = new WaterfallBody(
        *m_queue, [this](const WaterfallLine& line) { return requestFor(line); }, this);
    QList<WaterfallLine*> lines;
    for (double size : std::as_const(m_sizes))
        lines.append(new Line(size, m_body));
    m_body->setLines(lines);
    // A new body width means new sample widths, so the view refreshes in full.
    connect(m_body, &WaterfallBody::widthChanged, this, &WaterfallView::refresh);
}

QList<QWidget*> WaterfallView::lineWidgets() const
{
    return m_body->lineWidgets();
}

void WaterfallView::setFace(const FaceLocation& face, const QString& postScriptName, const QString& familyName)
{
    // Setting the same face again skips the refresh.
    if (m_hasFace && face == m_face && postScriptName == m_postScriptName && familyName == m_familyName)
        return;
    m_hasFace = true;
    m_face = face;
    m_postScriptName = postScriptName;
    m_familyName = familyName;
    refresh();
}

void WaterfallView::clearFace()
{
    // Clearing when no face is set does nothing.
    if (!m_hasFace)
        return;
    m_hasFace = false;
    m_face = {};
    m_postScriptName.clear();
    m_familyName.clear();
    refresh();
}

void WaterfallView::setPreviewText(const QString& text)
{
    if (text == m_previewText)
        return;
    m_previewText = text;
    refresh();
}

void WaterfallView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change alters the colour each line requests; both kinds of change lead to a new
    // measurement check and new requests.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        refresh();
}

void WaterfallView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lines are measured and asked for samples again once the view shows.
    refresh();
}

FaceRenderer::Request WaterfallView::requestFor(const WaterfallLine& line) const
{
    FaceRenderer::Request request;
    request.face = m_face;
    request.postScriptName = m_postScriptName;
    request.text = sampleText(m_previewText, m_familyName);
    // The view supplies face, name and text; the line adds size, ratio, colour and width.
    return line.request(request);
}

void WaterfallView::refresh()
{
    if (!m_hasFace) {
        // Without a face, the queue and every line drop their samples, so nothing old shows when
        // the next face comes.
        m_queue->clear();
        m_body->clearSamples();
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_stack->setCurrentWidget(m_body);

    // Heights come from the face's metrics, which scale with the size: one measurement serves every line.
    FaceRenderer::Request probe;
    probe.face = m_face;
    probe.postScriptName = m_postScriptName;
    probe.text = sampleText(m_previewText, m_familyName);
    probe.pixelSize = 100;
    // The renderer is asked again only when the probe differs from the last one measured.
    if (!m_measured || !(*m_measured == probe)) {
        m_metricsAt100 = m_renderer.measure(probe);
        m_measured = probe;
    }

    for (WaterfallLine* line : m_body->lines()) {
        // Metrics are scaled linearly with size: an ascent of 80 at 100 pixels gives 9.6 at size
        // 12.
        const double scale = line->size() / 100.0;
        line->setSampleMetrics(m_metricsAt100.ascent * scale, m_metricsAt100.descent * scale);
    }
    // Samples are asked for only after every line has its height.
    m_body->requestSamples();
}
