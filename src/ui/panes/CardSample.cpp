/*
 * Builds the sample of a family card and keeps one card's label in step with the render queue. The
 * static helpers derive the text, the size and the full render request, and setKey and clear
 * forget what was last asked. refresh decides, for each request, whether to ask the queue, keep
 * the image already shown or clear it. Deliveries from the queue come through the one connection
 * made in the constructor and are applied only under the current key.
 */
#include "ui/panes/CardSample.h"

#include "render/SampleRenderQueue.h"
#include "ui/panes/SampleLabel.h"
#include "ui/widgets/Styles.h"

#include <QWidget>

#include <algorithm>

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Same face, text and size: only the width or the colours differ.
bool sameContent(FaceRenderer::Request a, const FaceRenderer::Request& b)
{
    a.maxWidth = b.maxWidth;
    a.color = b.color;
    a.devicePixelRatio = b.devicePixelRatio;
    return a == b;
}

} // namespace

QString CardSample::text(const QString& previewText, const QString& familyName)
{
    qsizetype begin = 0;
    qsizetype end = previewText.size();
    while (begin < end && isSpaceOrTab(previewText.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(previewText.at(end - 1)))
        --end;
    // Example: two spaces, Abc and a tab give Abc; a text of nothing but spaces and tabs, or an
    // empty one, gives the family name.
    return begin == end ? familyName : previewText.mid(begin, end - begin);
}

double CardSample::fontSize(double previewSize)
{
    // Example: a preview size of 20 gives 16; any size under 16.25 gives the floor of 13.
    return std::max(previewSize * 0.8, 13.0);
}

FaceRenderer::Request CardSample::request(
    const FontRecord& face, const QString& text, double fontSize, int maxWidth, double maxHeight, const QWidget& card)
{
    FaceRenderer::Request request;
    request.postScriptName = face.postScriptName;
    request.fileStamp = face.fileStamp();
    request.text = text;
    request.pixelSize = fontSize;
    request.devicePixelRatio = card.devicePixelRatioF();
    request.color = Styles::primaryLabel(card.palette());
    // Clamped so that a zero or negative width never reaches the request.
    request.maxWidth = std::max(1, maxWidth);
    request.maxHeight = maxHeight;
    request.overflow = FaceRenderer::Overflow::elide;
    request.maxLines = kMaximumLines;
    request.minScale = kMinimumScale;
    return request;
}

CardSample::CardSample(SampleRenderQueue& queue, SampleLabel& label, QWidget& card)
    : m_queue(queue)
    , m_label(label)
    , m_card(card)
{
    QObject::connect(&m_queue, &SampleRenderQueue::sampleReady, &card,
        [this](const QString& key, const FaceRenderer::Sample& sample) {
            // A sample for an earlier key, or any sample that arrives after clear, is dropped.
            if (!m_key.isEmpty() && key == m_key)
                m_label.setSample(sample);
        });
}

void CardSample::setKey(const QString& key)
{
    if (key == m_key)
        return;
    m_label.clearSample();
    m_requested.reset();
    m_key = key;
}

void CardSample::clear()
{
    m_key.clear();
    m_requested.reset();
    m_pending = false;
    m_label.clearSample();
}

void CardSample::refresh(const std::function<std::optional<FaceRenderer::Request>()>& request)
{
    // A hidden card only notes that it owes a refresh; the request function is not even called.
    if (!m_card.isVisible()) {
        m_pending = true;
        return;
    }
    m_pending = false;
    const std::optional<FaceRenderer::Request> current = request();
    // No request means no sample, and a request equal to the last one is not handed over again;
    // either way the label stays as it is.
    if (!current || (m_requested && *m_requested == *current))
        return;
    // Worked out before m_requested is overwritten, since it compares against the previous
    // request.
    const bool keepShown = m_requested && sameContent(*m_requested, *current);
    m_requested = current;
    // A sample the queue already has is shown at once; otherwise the old image stays only when
    // just the width, colour or pixel ratio changed.
    if (auto ready = m_queue.sample(m_key, *current))
        m_label.setSample(*ready);
    else if (!keepShown)
        m_label.clearSample();
}
