/*
 * Tracks one label's request still pending on the render queue and the request behind the sample
 * it shows. ask shows a sample the queue already holds, or else records the request; the
 * sampleReady connection completes a pending request when the arriving key is the label's current
 * key.
 */
#include "ui/panes/QueuedSample.h"

#include "render/SampleRenderQueue.h"

#include <utility>

QueuedSample::QueuedSample(SampleRenderQueue& queue, QObject* label, CurrentKey currentKey, Display display)
    : m_queue(queue)
    , m_display(std::move(display))
{
    QObject::connect(&m_queue, &SampleRenderQueue::sampleReady, label,
        [this, currentKey = std::move(currentKey)](const QString& key, const FaceRenderer::Sample& sample) {
            // Samples for other keys, or arriving when nothing is pending (after restart or a
            // direct hit), are dropped; taking the pending request out means a second arrival for
            // the key is ignored.
            if (!m_requested || currentKey() != key)
                return;
            this->display(sample, *std::exchange(m_requested, std::nullopt));
        });
}

void QueuedSample::ask(const QString& key, const FaceRenderer::Request& request)
{
    if (std::optional<FaceRenderer::Sample> ready = m_queue.sample(key, request)) {
        // A sample already at hand supersedes anything still pending.
        m_requested.reset();
        display(*ready, request);
        return;
    }
    m_requested = request;
}

void QueuedSample::restart(bool keepShown)
{
    m_requested.reset();
    if (!keepShown)
        m_shown.reset();
}

void QueuedSample::forgetShownFailure(const QString& key)
{
    if (!m_shown)
        return;
    // A render of the item begun while the file was away would bring that failure back.
    m_queue.forget(key);
    m_queue.renderer().forgetFailure(*m_shown);
    m_shown.reset();
    m_requested.reset();
}

void QueuedSample::display(const FaceRenderer::Sample& sample, const FaceRenderer::Request& request)
{
    m_shown = request;
    m_display(sample);
}
