/*
 * Checks a queue that renders text samples on a thread pool and reports each one through
 * sampleReady. A first ask returns no value and starts a render, and asking again for a pending
 * key starts no second render. Finished samples arrive on the main thread and are then served from
 * the cache. Visible keys go first and hidden ones are dropped, a newer request for a key replaces
 * the older one, and destroying the queue delivers nothing. Gate keeps a one-thread pool busy so
 * that each test decides when queued renders may start.
 */
#include "render/SampleRenderQueue.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {

// Every request uses the same fixture face at 24 pixels, so two requests differ only in their
// text.
FaceRenderer::Request sampleOf(const QString& text)
{
    FaceRenderer::Request request;
    request.face = { Sandbox::fixture(QStringLiteral("plain-regular.ttf")), 0 };
    request.text = text;
    request.pixelSize = 24;
    return request;
}

// Holds the pool's only thread until released, so the test decides when rendering starts.
class Gate {
public:
    // The task signals m_started and then blocks on m_open. Waiting on m_started here means the
    // pool's thread is already taken when the constructor returns, so with one thread every later
    // task queues behind it.
    explicit Gate(QThreadPool& pool)
    {
        pool.start([this] {
            m_started.release();
            m_open.acquire();
        });
        m_started.acquire();
    }
    // Opening on destruction lets the blocked task return even if a test fails before calling
    // open(), since destroying the pool waits for its tasks.
    ~Gate() { open(); }
    void open()
    {
        // The flag keeps a second call, such as the destructor's after an explicit open(), from
        // releasing another permit.
        if (!m_opened) {
            m_opened = true;
            m_open.release();
        }
    }

private:
    QSemaphore m_started;
    QSemaphore m_open;
    bool m_opened = false;
};

struct Delivery {
    QString key;
    QString text;
    bool onMainThread = false;
};

} // namespace

// The second ask comes before the render can start (a render done between the two asks would serve the
// second from the cache, as it should, and leave nothing to deliver).
TEST(SampleRenderQueue, deliversOnTheMainThreadThenServesFromTheCache)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    FaceRenderer renderer;
    Gate gate(pool);
    SampleRenderQueue queue(renderer, &pool);
    QList<Delivery> deliveries;
    QObject::connect(&queue, &SampleRenderQueue::sampleReady, [&](const QString& key, const FaceRenderer::Sample& s) {
        // Compares the thread running the slot with the application's thread, so a delivery made
        // straight from a pool thread would record false.
        deliveries.append({ key, QString(), QThread::currentThread() == qApp->thread() });
        EXPECT_FALSE(s.isNull());
    });
    const FaceRenderer::Request request = sampleOf(QStringLiteral("Abc"));
    EXPECT_FALSE(queue.sample(QStringLiteral("a"), request).has_value()) << "a placeholder first";
    EXPECT_FALSE(queue.sample(QStringLiteral("a"), request).has_value());
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deliveries.isEmpty(); }, kEventuallyMs));
    // Any further delivery still queued is handled before the count, so a duplicate render would
    // fail the size check.
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 1) << "asking twice renders once";
    EXPECT_TRUE(deliveries[0].onMainThread);
    EXPECT_EQ(deliveries[0].key, QStringLiteral("a"));
    ASSERT_TRUE(queue.sample(QStringLiteral("a"), request).has_value());
    EXPECT_EQ(queue.pendingCount(), 0);
    EXPECT_EQ(queue.inFlightCount(), 0);
}

TEST(SampleRenderQueue, visibleItemsComeFirstAndHiddenOnesAreDropped)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    FaceRenderer renderer;
    QStringList order;
    {
        Gate gate(pool);
        SampleRenderQueue queue(renderer, &pool);
        queue.setMaxInFlight(1);
        QObject::connect(&queue, &SampleRenderQueue::sampleReady,
            [&](const QString& key, const FaceRenderer::Sample&) { order.append(key); });
        for (const char* key : { "a", "b", "c", "d", "e" })
            queue.sample(QString::fromLatin1(key), sampleOf(QString::fromLatin1(key).repeated(3)));
        EXPECT_EQ(queue.inFlightCount(), 2); // "a" and "b" handed over, waiting behind the gate
        EXPECT_EQ(queue.pendingCount(), 3);
        // "x" was never asked for; the expected delivery order, e then b, follows this list.
        queue.setVisibleItems({ QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("x") });
        EXPECT_EQ(queue.pendingCount(), 0) << "c and d are no longer on screen; e is handed over";
        EXPECT_EQ(queue.inFlightCount(), 2) << "a was taken back";
        gate.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return order.size() == 2; }, kEventuallyMs));
        // A short wait lets a stray delivery, such as one for a dropped key, arrive before the
        // order is compared.
        QTest::qWait(20);
        EXPECT_EQ(order, (QStringList { QStringLiteral("e"), QStringLiteral("b") }));
        // Each key rendered its letter three times, so these are the texts of a, c and d; none of
        // them reached the renderer's cache.
        for (const char* dropped : { "aaa", "ccc", "ddd" })
            EXPECT_FALSE(renderer.cached(sampleOf(QString::fromLatin1(dropped))).has_value()) << dropped;
    }
}

TEST(SampleRenderQueue, aNewerRequestReplacesTheOlderOne)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    FaceRenderer renderer;
    Gate gate(pool);
    SampleRenderQueue queue(renderer, &pool);
    QList<FaceRenderer::Sample> delivered;
    QObject::connect(&queue, &SampleRenderQueue::sampleReady,
        [&](const QString&, const FaceRenderer::Sample& sample) { delivered.append(sample); });
    queue.sample(QStringLiteral("k"), sampleOf(QStringLiteral("old"))); // starts, behind the gate
    queue.sample(QStringLiteral("k"), sampleOf(QStringLiteral("newer text")));
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delivered.isEmpty(); }, kEventuallyMs));
    QTest::qWait(50);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered[0].image, renderer.render(sampleOf(QStringLiteral("newer text"))).image);
}

TEST(SampleRenderQueue, destroyingTheQueueWaitsForRendersAndDeliversNothing)
{
    QThreadPool pool;
    // Two threads and no gate, so renders really run while the queue is destroyed at the end of
    // the block.
    pool.setMaxThreadCount(2);
    FaceRenderer renderer;
    int delivered = 0;
    {
        SampleRenderQueue queue(renderer, &pool);
        QObject::connect(&queue, &SampleRenderQueue::sampleReady, [&] { ++delivered; });
        for (int i = 0; i < 50; ++i)
            queue.sample(QString::number(i), sampleOf(QStringLiteral("item %1").arg(i)));
    }
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0);
    // Lets every started task finish before the renderer, declared after the pool and so destroyed
    // before it, goes away.
    pool.waitForDone();
}
