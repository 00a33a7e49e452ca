#pragma once

#include "render/FaceRenderer.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class SampleRenderQueue;

// What a sample label keeps of its render queue under its item key: the request asked of the queue and
// not arrived yet, and the request of the sample shown. The queue hands over only the latest request of
// a key, the one remembered here; a sample comes to the label through `display`, once `shown` says what
// it answers.
class QueuedSample {
public:
    using Display = std::function<void(const FaceRenderer::Sample&)>;
    // The label's key now; nothing while it has no content.
    using CurrentKey = std::function<std::optional<QString>()>;

    // The label is the context: nothing comes once it is gone.
    QueuedSample(SampleRenderQueue& queue, QObject* label, CurrentKey currentKey, Display display);

    // Shows the queue's sample of the request at once when it has it, else asks for it.
    void ask(const QString& key, const FaceRenderer::Request& request);
    // A new content: what was asked no longer stands; with `keepShown`, the sample shown stays until the
    // new one comes.
    void restart(bool keepShown);
    const std::optional<FaceRenderer::Request>& shown() const { return m_shown; }
    // The sample shown was drawn in the default face: the renderer forgets it, and the next ask reads the
    // face's file again.
    void forgetShownFailure(const QString& key);

private:
    void display(const FaceRenderer::Sample& sample, const FaceRenderer::Request& request);

    SampleRenderQueue& m_queue;
    Display m_display;
    std::optional<FaceRenderer::Request> m_shown;
    std::optional<FaceRenderer::Request> m_requested;
};
