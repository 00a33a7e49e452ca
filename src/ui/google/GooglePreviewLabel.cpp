/*
 * Draws one text either as a sample rendered by the shared queue in the family's preview font, or,
 * without that font, as interface-font lines laid out here. setContent stores the content and
 * keeps the shown sample only when the render would be the same. refresh builds a request from the
 * content, width, palette and pixel ratio, and asks the queue only while visible and when the
 * request differs from what is shown. display stores the arrived sample and repaints. With
 * followsSampleHeight, the size hints report the block's height.
 */
#include "ui/google/GooglePreviewLabel.h"

#include "ui/panes/SampleLabel.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <utility>

namespace {

// A line's height in the preview font before its sample says otherwise, in ems.
constexpr double kPreviewLineFactor = 1.3;

} // namespace

// QTextLayout finds each line's break, and the text is cut by hand. With maxLines 3, the first two
// lines are the layout's own lines, trimmed. The third line takes the whole remaining text, elided
// to the width.
QStringList GooglePreviewLabel::fallbackLines(const QString& text, const QFont& font, qreal width, int maxLines)
{
    const QFontMetricsF metrics(font);
    // A maxLines of 0 or less counts as 1. A width of 0 or less skips wrapping, and the elide
    // width is clamped to 0.
    maxLines = std::max(1, maxLines);
    if (maxLines == 1 || width <= 0)
        return { metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width)) };
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // Reached when the line about to be added is the last one allowed. For example, with
        // maxLines 2 this happens once one line is in the list.
        if (lines.size() + 1 == maxLines) {
            // The last line allowed takes the rest, cut at its end.
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the spaces that the word wrap leaves at the break.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Callers always get at least one line, even when the layout makes none.
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

// The queue reads the item key from the content (none without content) and hands each finished
// sample to display.
GooglePreviewLabel::GooglePreviewLabel(SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_queued(
          queue, this,
          [this]() -> std::optional<QString> { return m_content ? std::optional(m_content->key) : std::nullopt; },
          [this](const FaceRenderer::Sample& sample) { display(sample); })
{
    // Expands horizontally, so the layout decides the width that the rendered sample is fitted to.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void GooglePreviewLabel::setContent(const Content& content)
{
    // Identical content changes nothing, so no new render is asked for.
    if (m_content && *m_content == content)
        return;
    // Only the width-free parts decide whether the sample shown can stay until the new one comes.
    const bool sameSample = m_content && m_content->key == content.key && m_content->font == content.font
        && m_content->text == content.text && m_content->pixelSize == content.pixelSize
        && m_content->maxLines == content.maxLines;
    m_content = content;
    m_queued.restart(sameSample);
    // A change in maxHeight or minScale alone keeps the old image on screen until the new one
    // arrives.
    if (!sameSample)
        m_sample.reset();
    if (m_followsHeight)
        updateGeometry();
    update();
    // A visible label asks for the new render at once.
    refresh();
}

// Without content, paintEvent draws nothing and request returns none.
void GooglePreviewLabel::clearContent()
{
    m_content.reset();
    m_sample.reset();
    m_queued.restart(false);
    update();
}

void GooglePreviewLabel::setFollowsSampleHeight(bool follows)
{
    if (follows == m_followsHeight)
        return;
    m_followsHeight = follows;
    updateGeometry();
}

// The request depends on the width, palette and pixel ratio as well as the content. A resize, a
// palette change or a screen change therefore gives a different request, and refresh asks again.
std::optional<FaceRenderer::Request> GooglePreviewLabel::request() const
{
    if (!m_content || m_content->font.isNull() || contentsRect().width() <= 0)
        return std::nullopt;
    FaceRenderer::Request request;
    request.memoryFont = m_content->font;
    request.text = m_content->text;
    request.pixelSize = m_content->pixelSize;
    request.devicePixelRatio = devicePixelRatioF();
    request.color = Styles::primaryLabel(palette());
    request.maxWidth = contentsRect().width();
    request.overflow = FaceRenderer::Overflow::elide;
    request.maxLines = std::max(1, m_content->maxLines);
    request.maxHeight = m_content->maxHeight;
    request.minScale = m_content->minScale;
    return request;
}

QFont GooglePreviewLabel::fallbackFont() const
{
    QFont font = Styles::font(12);
    // The size is rounded and kept at least 1. For example, 0.4 becomes 1 and 17.6 becomes 18.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_content ? m_content->pixelSize : 12))));
    return font;
}

// The interface-font path uses one line height plus a line spacing for each further line. For
// example, 3 lines with height 15 and spacing 17 give 49. A preview font with a rendered sample
// uses that sample's height. Before the sample arrives it guesses 1.3 ems, so pixelSize 24 gives
// 31.2, which rounds up to 32.
int GooglePreviewLabel::blockHeight() const
{
    if (!m_content)
        return 0;
    if (!inPreviewFont()) {
        const QFontMetricsF metrics(fallbackFont());
        const qsizetype lines
            = fallbackLines(m_content->text, fallbackFont(), contentsRect().width(), m_content->maxLines).size();
        return static_cast<int>(std::ceil(metrics.height() + (lines - 1) * metrics.lineSpacing()));
    }
    if (m_sample && m_sample->metrics.lineCount > 0)
        return static_cast<int>(std::ceil(m_sample->metrics.height()));
    return static_cast<int>(std::ceil(m_content->pixelSize * kPreviewLineFactor));
}

QSize GooglePreviewLabel::sizeHint() const
{
    // Width 0 leaves the width to the layout. Only the height follows the block, and only when
    // asked.
    return { 0, m_followsHeight ? blockHeight() : QWidget::sizeHint().height() };
}

QSize GooglePreviewLabel::minimumSizeHint() const
{
    return m_followsHeight ? QSize(0, blockHeight()) : QWidget::minimumSizeHint();
}

void GooglePreviewLabel::paintEvent(QPaintEvent*)
{
    if (!m_content)
        return;
    QPainter painter(this);
    const QRectF area = contentsRect();
    painter.setClipRect(area);
    if (!inPreviewFont()) {
        const QFont font = fallbackFont();
        const QFontMetricsF metrics(font);
        const QStringList lines = fallbackLines(m_content->text, font, area.width(), m_content->maxLines);
        const qreal height = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
        // The baseline is placed so that the block of lines sits centred vertically in the
        // contents rect.
        qreal baseline = area.top() + (area.height() - height) / 2 + metrics.ascent();
        painter.setFont(font);
        painter.setPen(m_content->fallbackTone == FallbackTone::faint ? Styles::quaternaryLabel(palette())
                                                                      : Styles::secondaryLabel(palette()));
        for (const QString& line : lines) {
            painter.drawText(QPointF(area.left(), baseline), line);
            baseline += metrics.lineSpacing();
        }
        return;
    }
    if (!m_sample) {
        // While the render is pending, a placeholder bar is drawn. It is at most 12 px tall, or a
        // third of the height if smaller, and 40% of the width, centred vertically.
        const qreal bar = std::min<qreal>(12, area.height() / 3);
        SampleLabel::drawPlaceholder(painter, QRectF(area.left(), area.center().y() - bar / 2, area.width() * 0.4, bar),
            palette().color(QPalette::WindowText));
        return;
    }
    const FaceRenderer::Metrics& metrics = m_sample->metrics;
    // The sample is centred vertically by its measured height, and its baseline sits one ascent
    // below its top.
    const qreal baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent;
    SampleLabel::drawSample(painter, *m_sample, QPointF(area.left(), baseline));
}

void GooglePreviewLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The interface-font line count depends on the width, so the height hint changes on resize. A
    // preview sample's height changes only when its new render arrives.
    if (m_followsHeight && m_content && !inPreviewFont())
        updateGeometry();
    refresh();
}

void GooglePreviewLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void GooglePreviewLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The text colour is part of the request, so a palette change needs a new render.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

// The sample's height may differ from the 1.3 em guess, so the geometry is updated when the label
// follows it.
void GooglePreviewLabel::display(const FaceRenderer::Sample& sample)
{
    m_sample = sample;
    if (m_followsHeight)
        updateGeometry();
    update();
}

void GooglePreviewLabel::refresh()
{
    // A hidden label waits: its sample would only keep the workers busy.
    if (!isVisible())
        return;
    const std::optional<FaceRenderer::Request> current = request();
    // This skips asking again when the queue already shows exactly this request, as after a resize
    // that keeps the contents width.
    if (!current || (m_queued.shown() && *m_queued.shown() == *current))
        return;
    // m_content is set here, because request returns a value only when content exists.
    m_queued.ask(m_content->key, *current);
}
