/*
 * Renders samples on a thread pool for keyed items and delivers them on the queue's own thread.
 * sample answers at once from the renderer's cache; otherwise it records a pending request under
 * the item key with a fresh serial. dispatch hands pending requests to pool jobs, visible items
 * first, while fewer than the in-flight limit are running. Each job renders, appends its result to
 * the shared inbox under the mutex, and posts at most one drain per batch. drain emits sampleReady
 * only when a result's serial is still the item's current one, so results of replaced or dropped
 * requests are discarded.
 */
#include "platform/SampleRenderQueue.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {
// One drain may spend 4 ms emitting results before it yields to the event loop.
constexpr qint64 kDrainBudgetNs = 4'000'000;
}

// What the workers and the queue share. Jobs hold it by shared pointer; the queue's destructor cancels
// it and waits until no job touches the renderer or the queue any more.
struct SampleRenderQueue::Shared {
    // A finished render waiting for drain, tagged with the serial of the request it answers.
    struct Result {
        QString key;
        quint64 serial = 0;
        FaceRenderer::Sample sample;
    };

    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;  // jobs handed to the pool and not finished
    bool cancelled = false;
    // True from the moment a drain is posted until that drain takes the inbox, so a burst of
    // finished jobs posts only one call.
    bool drainPosted = false;
    std::vector<Result> inbox;
    QSet<QRunnable*> queued;  // handed to the pool, not started yet
    // Jobs read this only under the mutex and only while cancelled is false; the destructor sets
    // cancelled before the queue goes.
    SampleRenderQueue* receiver = nullptr;
};

class SampleRenderQueue::Job final : public QRunnable {
public:
    Job(std::shared_ptr<SampleRenderQueue::Shared> shared, FaceRenderer& renderer, QString key, quint64 serial,
              FaceRenderer::Request request)
        : m_shared(std::move(shared)), m_renderer(renderer), m_key(std::move(key)), m_serial(serial),
          m_request(std::move(request))
    {
    }

    void run() override;

private:
    std::shared_ptr<SampleRenderQueue::Shared> m_shared;
    FaceRenderer& m_renderer;
    QString m_key;
    quint64 m_serial;
    FaceRenderer::Request m_request;
};

void SampleRenderQueue::Job::run()
{
    auto& shared = *m_shared;
    {
        std::lock_guard lock(shared.mutex);
        // The job removes itself first, so the destructor no longer tries to take back a job that
        // has already started.
        shared.queued.remove(this);
        if (shared.cancelled) {
            --shared.running;
            shared.finished.notify_all();
            return;
        }
    }
    // The render runs without the lock, so other jobs and the queue's thread are not held up by
    // it.
    FaceRenderer::Sample sample = m_renderer.render(m_request);
    std::lock_guard lock(shared.mutex);
    // Checked again because the destructor may have cancelled during the render; the result is
    // then dropped and receiver is not touched.
    if (!shared.cancelled) {
        shared.inbox.push_back({m_key, m_serial, std::move(sample)});
        if (!shared.drainPosted) {
            shared.drainPosted = true;
            SampleRenderQueue* receiver = shared.receiver;
            QMetaObject::invokeMethod(receiver, [receiver] { receiver->drain(); }, Qt::QueuedConnection);
        }
    }
    // running drops on every path and the waiter is woken, since the destructor waits for running
    // to reach 0.
    --shared.running;
    shared.finished.notify_all();
}

SampleRenderQueue::SampleRenderQueue(FaceRenderer& renderer, QThreadPool* pool, QObject* parent)
    : QObject(parent), m_renderer(renderer), m_pool(pool ? pool : defaultPool()),
      m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    // By default, one job per pool thread: a pool of 7 threads allows 7 jobs in flight.
    m_maxInFlight = std::max(1, m_pool->maxThreadCount());
}

SampleRenderQueue::~SampleRenderQueue()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->cancelled = true;
    for (QRunnable* job : std::as_const(m_shared->queued)) {
        // tryTake succeeds only for a job the pool has not started. The pool then gives up that
        // job, so it is deleted and counted out here. Jobs already running finish by themselves,
        // and the wait below covers them.
        if (m_pool->tryTake(job)) {
            delete job;
            --m_shared->running;
        }
    }
    m_shared->queued.clear();
    m_shared->finished.wait(lock, [this] { return m_shared->running == 0; });
}

std::optional<FaceRenderer::Sample> SampleRenderQueue::sample(const QString& itemKey,
                                                              const FaceRenderer::Request& request)
{
    if (auto hit = m_renderer.cached(request)) {
        // Whatever was pending or running for this item is no longer wanted.
        m_pending.remove(itemKey);
        m_current.remove(itemKey);
        m_currentRequest.remove(itemKey);
        return hit;
    }
    // Asking again for the request already current for this item starts no second render. A
    // different request replaces it with a new serial, and drain later discards the older job's
    // result.
    const auto current = m_currentRequest.constFind(itemKey);
    if (current != m_currentRequest.cend() && *current == request)
        return std::nullopt;
    const quint64 serial = m_nextSerial++;
    m_current.insert(itemKey, serial);
    m_currentRequest.insert(itemKey, request);
    m_pending.insert(itemKey, {request, serial});
    // The key is appended on every new request, so it can appear several times; takeNext skips
    // entries that are no longer pending.
    m_requestOrder.append(itemKey);
    dispatch();
    return std::nullopt;
}

void SampleRenderQueue::setVisibleItems(const QStringList& itemKeys)
{
    m_visible = itemKeys;
    const QSet<QString> visible(itemKeys.cbegin(), itemKeys.cend());
    // Pending requests of items no longer visible are dropped along with their current serial, so
    // the result of a job already running for such an item is discarded.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (visible.contains(it.key())) {
            ++it;
            continue;
        }
        m_current.remove(it.key());
        m_currentRequest.remove(it.key());
        it = m_pending.erase(it);
    }
    // Every pending key left is visible, so takeNext finds them all through m_visible and the
    // request order is no longer needed.
    m_requestOrder.clear();
    dispatch();
}

void SampleRenderQueue::clear()
{
    // Jobs in flight keep running. With m_current empty, drain discards their results but still
    // counts them out of m_inFlight.
    m_pending.clear();
    m_current.clear();
    m_currentRequest.clear();
    m_requestOrder.clear();
}

int SampleRenderQueue::pendingCount() const
{
    return static_cast<int>(m_pending.size());
}

int SampleRenderQueue::inFlightCount() const
{
    return m_inFlight;
}

void SampleRenderQueue::setMaxInFlight(int count)
{
    m_maxInFlight = std::max(1, count);
    dispatch();
}

QThreadPool* SampleRenderQueue::defaultPool()
{
    // Created once on first use and never deleted.
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("samples"));
        // For example, 8 ideal threads give a pool of 7, leaving one for the main thread; the pool
        // never has fewer than 1.
        created->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        created->setThreadPriority(QThread::LowPriority);
        // Idle threads keep their open faces warm for the next scroll.
        created->setExpiryTimeout(5 * 60 * 1000);
        return created;
    }();
    return pool;
}

std::optional<QString> SampleRenderQueue::takeNext()
{
    // Visible items are served in the order the view gave them; other requests follow, oldest
    // first.
    for (const QString& key : std::as_const(m_visible)) {
        if (m_pending.contains(key))
            return key;
    }
    while (!m_requestOrder.isEmpty()) {
        const QString key = m_requestOrder.takeFirst();
        if (m_pending.contains(key))
            return key;
    }
    return std::nullopt;
}

void SampleRenderQueue::dispatch()
{
    while (m_inFlight < m_maxInFlight) {
        const std::optional<QString> key = takeNext();
        if (!key)
            return;
        // take removes the pending entry so the same request is not started twice, while m_current
        // keeps its serial for drain.
        const Pending pending = m_pending.take(*key);
        auto* job = new Job(m_shared, m_renderer, *key, pending.serial, pending.request);
        {
            std::lock_guard lock(m_shared->mutex);
            ++m_shared->running;
            m_shared->queued.insert(job);
        }
        // m_inFlight is only touched on this thread; drain lowers it once for each result.
        ++m_inFlight;
        m_pool->start(job);
    }
}

void SampleRenderQueue::drain()
{
    std::vector<Shared::Result> results;
    {
        std::lock_guard lock(m_shared->mutex);
        results.swap(m_shared->inbox);
        m_shared->drainPosted = false;
    }
    QElapsedTimer clock;
    clock.start();
    std::size_t done = 0;
    for (; done < results.size(); ++done) {
        // At least one result is handled per call, so progress is made even when the clock is
        // already past the budget.
        if (done > 0 && clock.nsecsElapsed() > kDrainBudgetNs)
            break;
        Shared::Result& result = results[done];
        // A result is counted out before the serial check, since even a discarded result frees a
        // slot.
        --m_inFlight;
        const auto current = m_current.constFind(result.key);
        if (current == m_current.cend() || *current != result.serial)
            continue;
        m_current.remove(result.key);
        m_currentRequest.remove(result.key);
        emit sampleReady(result.key, result.sample);
    }
    if (done < results.size()) {
        // Over budget: hand the rest back and let the event loop paint first.
        std::lock_guard lock(m_shared->mutex);
        // The leftovers go back in front of results that arrived in the meantime, so they keep
        // their order.
        m_shared->inbox.insert(m_shared->inbox.begin(), std::make_move_iterator(results.begin() + done),
                               std::make_move_iterator(results.end()));
        if (!m_shared->drainPosted) {
            m_shared->drainPosted = true;
            QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
        }
    }
    // Slots freed above let more pending requests start now.
    dispatch();
}
