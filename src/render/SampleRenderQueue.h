#pragma once

#include "render/FaceRenderer.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class QThreadPool;

// Renders the samples of one view's items off the main thread, visible items first. Each view owns a
// queue; queues share the renderer (and so its sample cache) and the pool.
//
// Phases, in order of priority:
//   1. visible: the items the view last reported on screen (setVisibleItems), top to bottom;
//   2. requested: items asked for since that report, in the order asked (a view binds an item before it
//      reports it visible, so this phase is usually empty or short).
// Anything else is stale: a new visible report drops every pending request for an item no longer on
// screen, and a new request for an item replaces its older one. Rendering that already started runs to
// its end; a result whose request is no longer current is ignored (the renderer's cache keeps it).
//
// Budget:
//   - the main thread never renders: sample() is a hash lookup in the renderer's cache;
//   - at most maxInFlight() workers render at once (the pool's thread count by default), and at most as
//     many requests wait handed over to them, so a fast scroll never leaves more than that much work
//     ahead of the items the user now looks at (a new visible report takes back what is stale);
//   - a worker keeps taking handed-over requests until none is left, so waking pool threads (costly
//     system calls) happens once per burst, not once per sample;
//   - results reach the main thread in batches: one queued call drains them and spends at most 4 ms
//     emitting sampleReady before it yields to the event loop and continues on the next turn;
//   - the default pool's threads run niced (below the main thread) and leave one core to the main thread;
//     samples have this pool of their own rather than the utility pool, so that a long background job
//     (a fingerprint build) never holds up what is on screen.
class SampleRenderQueue : public QObject {
    Q_OBJECT
public:
    // The renderer must outlive the queue; the destructor waits for renders it already started.
    explicit SampleRenderQueue(FaceRenderer& renderer, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~SampleRenderQueue() override;

    // The sample when the cache has it; otherwise queues the request and returns nothing, and
    // sampleReady follows. Main thread only.
    std::optional<FaceRenderer::Sample> sample(const QString& itemKey, const FaceRenderer::Request& request);
    // The items on screen, top to bottom. Pending requests of other items are dropped.
    void setVisibleItems(const QStringList& itemKeys);
    // Drops every pending request; results of renders already running are ignored.
    void clear();
    // Drops the item's pending request, and ignores the result of its render already running: its next
    // request is rendered anew.
    void forget(const QString& itemKey);

    // The renderer the queue draws with, for what draws a face of its items on the spot (a drag image).
    FaceRenderer& renderer() const { return m_renderer; }

    int pendingCount() const;
    int inFlightCount() const;
    int maxInFlight() const { return m_maxInFlight; }
    void setMaxInFlight(int count);

signals:
    void sampleReady(const QString& itemKey, const FaceRenderer::Sample& sample);

private:
    struct Shared;
    class Worker;
    struct Pending {
        FaceRenderer::Request request;
        quint64 serial = 0;
    };

    void dispatch();
    void drain();
    std::optional<QString> takeNext();

    FaceRenderer& m_renderer;
    QThreadPool* m_pool;
    std::shared_ptr<Shared> m_shared;
    QHash<QString, Pending> m_pending;
    QHash<QString, quint64> m_current; // serial of the latest request per item, pending or running
    QHash<QString, FaceRenderer::Request> m_currentRequest;
    QStringList m_visible;
    QStringList m_requestOrder;
    quint64 m_nextSerial = 1;
    int m_inFlight = 0;
    int m_maxInFlight = 1;
};
