#include "render/SampleRenderQueue.h"

#include "platform/MainThread.h"
#include "platform/MemoryRelease.h"
#include "platform/WorkPools.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QRunnable>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <condition_variable>

#include <deque>
#include <mutex>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr qint64 kDrainBudgetNs = 4'000'000;
constexpr int kWorkerNiceness = 10;

// Qt's thread priorities map to nothing for ordinary Linux threads (SCHED_OTHER has a single static
// priority); what does lower a thread under Linux is its own nice value, which setpriority sets per
// thread for the calling thread.
void lowerCurrentThreadPriority()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    setpriority(PRIO_PROCESS, 0, kWorkerNiceness);
}

} // namespace

// What the workers and the queue share. Workers hold it by shared pointer; the queue's destructor
// cancels it and waits until no worker touches the renderer or the queue any more.
struct SampleRenderQueue::Shared {
    struct Work {
        QString key;
        quint64 serial = 0;
        FaceRenderer::Request request;
    };
    struct Result {
        QString key;
        quint64 serial = 0;
        FaceRenderer::Sample sample;
    };

    std::mutex mutex;
    std::condition_variable finished;
    std::deque<Work> ready; // handed over, in the order to render
    int workers = 0; // worker jobs handed to the pool and not finished
    bool cancelled = false;
    bool drainPosted = false;
    std::vector<Result> inbox;
    QSet<QRunnable*> queued; // worker jobs handed to the pool, not started yet
    SampleRenderQueue* receiver = nullptr;
};

class SampleRenderQueue::Worker final : public QRunnable {
public:
    Worker(std::shared_ptr<Shared> shared, FaceRenderer& renderer, bool lowPriority)
        : m_shared(std::move(shared))
        , m_renderer(renderer)
        , m_lowPriority(lowPriority)
    {
    }

    void run() override;

private:
    std::shared_ptr<Shared> m_shared;
    FaceRenderer& m_renderer;
    bool m_lowPriority;
};

void SampleRenderQueue::Worker::run()
{
    if (m_lowPriority)
        lowerCurrentThreadPriority();
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    shared.queued.remove(this);
    while (!shared.cancelled && !shared.ready.empty()) {
        Shared::Work work = std::move(shared.ready.front());
        shared.ready.pop_front();
        lock.unlock();
        FaceRenderer::Sample sample = m_renderer.render(work.request);
        lock.lock();
        if (shared.cancelled)
            break;
        shared.inbox.push_back({ std::move(work.key), work.serial, std::move(sample) });
        if (!shared.drainPosted) {
            shared.drainPosted = true;
            SampleRenderQueue* receiver = shared.receiver;
            QMetaObject::invokeMethod(
                receiver, [receiver] { receiver->drain(); }, Qt::QueuedConnection);
        }
    }
    --shared.workers;
    shared.finished.notify_all();
}

SampleRenderQueue::SampleRenderQueue(FaceRenderer& renderer, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_renderer(renderer)
    , m_pool(pool ? pool : &WorkPools::samples())
    , m_shared(std::make_shared<Shared>())
{
    m_shared->receiver = this;
    m_maxInFlight = std::max(1, m_pool->maxThreadCount());
}

SampleRenderQueue::~SampleRenderQueue()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->ready.clear();
    for (QRunnable* worker : std::as_const(m_shared->queued)) {
        if (m_pool->tryTake(worker)) {
            delete worker;
            --m_shared->workers;
        }
    }
    m_shared->queued.clear();
    m_shared->finished.wait(lock, [this] { return m_shared->workers == 0; });
}

std::optional<FaceRenderer::Sample> SampleRenderQueue::sample(
    const QString& itemKey, const FaceRenderer::Request& request)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (auto hit = m_renderer.cached(request)) {
        // Whatever was pending or running for this item is no longer wanted.
        forget(itemKey);
        return hit;
    }
    const auto current = m_currentRequest.constFind(itemKey);
    if (current != m_currentRequest.cend() && *current == request)
        return std::nullopt;
    const quint64 serial = m_nextSerial++;
    m_current.insert(itemKey, serial);
    m_currentRequest.insert(itemKey, request);
    m_pending.insert(itemKey, { request, serial });
    m_requestOrder.append(itemKey);
    dispatch();
    return std::nullopt;
}

void SampleRenderQueue::setVisibleItems(const QStringList& itemKeys)
{
    m_visible = itemKeys;
    QHash<QString, int> order;
    order.reserve(itemKeys.size());
    for (int i = 0; i < itemKeys.size(); ++i)
        order.insert(itemKeys.at(i), i);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (order.contains(it.key())) {
            ++it;
            continue;
        }
        m_current.remove(it.key());
        m_currentRequest.remove(it.key());
        it = m_pending.erase(it);
    }
    m_requestOrder.clear();
    {
        // Take back handed-over work that left the screen, and put the rest in screen order.
        std::lock_guard lock(m_shared->mutex);
        auto& ready = m_shared->ready;
        for (auto it = ready.begin(); it != ready.end();) {
            if (order.contains(it->key)) {
                ++it;
                continue;
            }
            if (m_current.value(it->key) == it->serial) {
                m_current.remove(it->key);
                m_currentRequest.remove(it->key);
            }
            --m_inFlight;
            it = ready.erase(it);
        }
    }
    dispatch();
}

void SampleRenderQueue::clear()
{
    m_pending.clear();
    m_current.clear();
    m_currentRequest.clear();
    m_requestOrder.clear();
    std::lock_guard lock(m_shared->mutex);
    m_inFlight -= static_cast<int>(m_shared->ready.size());
    m_shared->ready.clear();
}

void SampleRenderQueue::forget(const QString& itemKey)
{
    m_pending.remove(itemKey);
    m_current.remove(itemKey);
    m_currentRequest.remove(itemKey);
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

std::optional<QString> SampleRenderQueue::takeNext()
{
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
    // Up to one request per worker waits handed over beyond those being rendered.
    const int handOverLimit = 2 * m_maxInFlight;
    std::vector<Shared::Work> handed;
    while (m_inFlight + static_cast<int>(handed.size()) < handOverLimit) {
        const std::optional<QString> key = takeNext();
        if (!key)
            break;
        Pending pending = m_pending.take(*key);
        handed.push_back({ *key, pending.serial, std::move(pending.request) });
    }
    // Nothing new to hand over (the usual case while a view asks for many items at once): what waits
    // handed over is in screen order already and has its workers, since a worker only ends once nothing
    // is left to take.
    if (handed.empty())
        return;
    QHash<QString, int> order;
    order.reserve(m_visible.size());
    for (int i = 0; i < m_visible.size(); ++i)
        order.insert(m_visible.at(i), i);
    int start = 0;
    {
        std::lock_guard lock(m_shared->mutex);
        auto& ready = m_shared->ready;
        for (Shared::Work& work : handed)
            ready.push_back(std::move(work));
        // Screen order first, then the order asked; what left the screen was taken back already.
        std::stable_sort(ready.begin(), ready.end(), [&order](const Shared::Work& a, const Shared::Work& b) {
            return order.value(a.key, INT_MAX) < order.value(b.key, INT_MAX);
        });
        m_inFlight += static_cast<int>(handed.size());
        start = std::min(static_cast<int>(ready.size()), m_maxInFlight - m_shared->workers);
        m_shared->workers += std::max(0, start);
    }
    for (int i = 0; i < start; ++i) {
        auto* worker = new Worker(m_shared, m_renderer, m_pool == &WorkPools::samples());
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->queued.insert(worker);
        }
        m_pool->start(worker);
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
        if (done > 0 && clock.nsecsElapsed() > kDrainBudgetNs)
            break;
        Shared::Result& result = results[done];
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
        m_shared->inbox.insert(m_shared->inbox.begin(), std::make_move_iterator(results.begin() + done),
            std::make_move_iterator(results.end()));
        if (!m_shared->drainPosted) {
            m_shared->drainPosted = true;
            QMetaObject::invokeMethod(
                this, [this] { drain(); }, Qt::QueuedConnection);
        }
    }
    dispatch();
    if (m_inFlight == 0 && m_pending.isEmpty())
        MemoryRelease::releaseWhenIdle();
}
