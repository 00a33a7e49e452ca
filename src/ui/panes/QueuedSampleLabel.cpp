/*
 * Turns a label's content, width, palette and device pixel ratio into a render request and passes
 * it to a QueuedSample, which feeds finished samples back through display. Every trigger (new
 * content, resize, show, palette change, unread fallback) ends in refresh, which builds the
 * request and skips the ask when the shown sample still fits. When the label follows the sample's
 * height, each new content or sample updates its geometry so that sizeHint can report the new
 * height.
 */
#include "ui/panes/QueuedSampleLabel.h"

#include "platform/PostScriptResolver.h"
#include "ui/widgets/Styles.h"

#include <QEvent>

#include <cmath>
#include <utility>

namespace {

// A line's height before its sample says otherwise, in ems.
constexpr double kSampleLineFactor = 1.3;

} // namespace

FaceLocation QueuedSampleLabel::locate(const FontRecord& face)
{
    // A name the resolver cannot place yields a default FaceLocation rather than failing.
    return PostScriptResolver::shared().resolve(face.postScriptName, face.filePath).value_or(FaceLocation {});
}

QueuedSampleLabel::QueuedSampleLabel(SampleRenderQueue& queue, QWidget* parent)
    : SampleLabel(parent)
    , m_queued(
          queue, this,
          [this]() -> std::optional<QString> { return m_content ? std::optional(m_content->key) : std::nullopt; },
          [this](const FaceRenderer::Sample& sample) { display(sample); })
{
}

void QueuedSampleLabel::setContent(const Content& content)
{
    if (m_content && *m_content == content)
        return;
    // Tone, line count, PostScript name, variations and features are left out: when only they
    // change, the shown sample stays until its replacement arrives.
    const bool sameText = m_content && m_content->key == content.key && m_content->face == content.face
        && m_content->fileStamp == content.fileStamp && m_content->text == content.text
        && m_content->pixelSize == content.pixelSize;
    m_content = content;
    m_queued.restart(sameText);
    if (!sameText)
        clearSample();
    // Until a sample comes, the height hint depends on the content's pixel size.
    if (m_followsHeight)
        updateGeometry();
    refresh();
}

void QueuedSampleLabel::clearContent()
{
    m_content.reset();
    m_queued.restart(false);
    clearSample();
}

void QueuedSampleLabel::readAgainIfUnread()
{
    // Only a shown sample drawn in the fallback face is asked for again.
    if (!m_content || !hasSample() || !sample()->metrics.usedFallback)
        return;
    m_queued.forgetShownFailure(m_content->key);
    refresh();
}

void QueuedSampleLabel::setFollowsSampleHeight(bool follows)
{
    if (follows == m_followsHeight)
        return;
    m_followsHeight = follows;
    updateGeometry();
}

std::optional<FaceRenderer::Request> QueuedSampleLabel::request() const
{
    // Without width nothing is asked; a later resize or show that gives the label width asks.
    if (!m_content || contentsRect().width() <= 0)
        return std::nullopt;
    FaceRenderer::Request request;
    request.face = m_content->face;
    request.fileStamp = m_content->fileStamp;
    request.postScriptName = m_content->postScriptName;
    request.text = m_content->text;
    request.pixelSize = m_content->pixelSize;
    request.devicePixelRatio = devicePixelRatioF();
    request.color
        = m_content->tone == Tone::primary ? Styles::primaryLabel(palette()) : Styles::secondaryLabel(palette());
    request.maxWidth = contentsRect().width();
    request.overflow = FaceRenderer::Overflow::elide;
    // A maxLines of zero or below still asks for one line.
    request.maxLines = std::max(1, m_content->maxLines);
    request.variations = m_content->variations;
    request.features = m_content->features;
    return request;
}

QSize QueuedSampleLabel::sizeHint() const
{
    if (!m_followsHeight)
        return SampleLabel::sizeHint();
    int height = 0;
    if (hasSample())
        height = static_cast<int>(std::ceil(sample()->metrics.height()));
    // Without a sample height, one line of the content's size: pixelSize 12 gives ceil(15.6) = 16.
    if (height <= 0 && m_content)
        height = static_cast<int>(std::ceil(m_content->pixelSize * kSampleLineFactor));
    return { 0, height };
}

QSize QueuedSampleLabel::minimumSizeHint() const
{
    return m_followsHeight ? QSize(0, sizeHint().height()) : SampleLabel::minimumSizeHint();
}

void QueuedSampleLabel::resizeEvent(QResizeEvent* event)
{
    SampleLabel::resizeEvent(event);
    refresh();
}

void QueuedSampleLabel::showEvent(QShowEvent* event)
{
    SampleLabel::showEvent(event);
    refresh();
}

void QueuedSampleLabel::changeEvent(QEvent* event)
{
    SampleLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

bool QueuedSampleLabel::stillFits(const FaceRenderer::Request& request) const
{
    const std::optional<FaceRenderer::Request>& shown = m_queued.shown();
    if (!shown || !hasSample())
        return false;
    if (*shown == request)
        return true;
    // Only the width differs: the sample stays when it is one untruncated line no wider than the
    // new width, so an advance of 120 shown at width 300 survives a shrink to 200 but not to 100.
    FaceRenderer::Request sameWidth = request;
    sameWidth.maxWidth = shown->maxWidth;
    const FaceRenderer::Metrics& metrics = sample()->metrics;
    return sameWidth == *shown && !metrics.truncated && metrics.lineCount <= 1 && metrics.advance <= request.maxWidth;
}

void QueuedSampleLabel::display(const FaceRenderer::Sample& sample)
{
    setSample(sample);
    if (m_followsHeight)
        updateGeometry();
}

void QueuedSampleLabel::refresh()
{
    const std::optional<FaceRenderer::Request> current = request();
    if (!current || stillFits(*current))
        return;
    m_queued.ask(m_content->key, *current);
}
