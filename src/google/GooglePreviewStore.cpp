/*
 * Keeps in-memory preview fonts per family, keyed by the NFC form of the family name. request()
 * skips families that are ready, pending or still waiting after a failure, then fetch() runs
 * previewFetch, which downloads the subset and opens it on the pool. Its callback either records a
 * failure, which schedules a retry wait that doubles with each failure, or stores the font, moves
 * it to the end of m_shownOrder and trims to the budget before announcing it. m_heldBytes tracks
 * the byte total of m_descriptors, and trim() relies on it.
 */
#include "google/GooglePreviewStore.h"

#include "google/GoogleSubsets.h"
#include "platform/MainThread.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QDir>
#include <QPointer>
#include <QtConcurrent>

namespace {

QCoro::Task<> previewFetch(QPointer<GooglePreviewStore> store, std::shared_ptr<HttpClient> client, QThreadPool* pool,
    QString family, QString text, std::optional<QString> spec, std::function<void(std::optional<MemoryFont>)> done)
{
    std::optional<QByteArray> bytes = co_await GoogleSubsets::fetch(
        std::move(client), family, text, spec, GoogleSubsets::EmptyBody::returned, pool);
    std::optional<MemoryFont> font;
    // The font is opened only when bytes arrived and the store still exists, and done is not
    // called at all if the store was destroyed during either await, so the callback never sees a
    // dead store from here.
    if (bytes && store) {
        QFuture<std::optional<MemoryFont>> opening = QtConcurrent::run(pool, &MemoryFont::open, *bytes);
        font = co_await opening;
    }
    if (store)
        done(std::move(font));
}

} // namespace

GooglePreviewStore::GooglePreviewStore(
    std::shared_ptr<HttpClient> client, QThreadPool* pool, Scheduler* scheduler, QObject* parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : std::make_shared<NetworkHttpClient>())
    , m_pool(pool ? pool : &WorkPools::userInitiated())
    , m_scheduler(scheduler ? scheduler : &realScheduler())
{
    // Nothing reads or writes this folder any more; an error is of no consequence.
    QDir(oldPreviewsFolder()).removeRecursively();
}

GooglePreviewStore::~GooglePreviewStore()
{
    // A wait of 0 is already over and has no timer; every live timer is cancelled so none fires
    // for a destroyed store.
    for (const Failure& failure : std::as_const(m_failures)) {
        if (failure.wait != 0)
            m_scheduler->cancel(failure.wait);
    }
}

QString GooglePreviewStore::oldPreviewsFolder()
{
    return Paths::caches() + QStringLiteral("/Glyphora/GooglePreviews");
}

std::optional<MemoryFont> GooglePreviewStore::descriptor(const QString& family) const
{
    const auto it = m_descriptors.constFind(Text::nfc(family));
    if (it == m_descriptors.cend())
        return std::nullopt;
    return it.value();
}

bool GooglePreviewStore::isPending(const QString& family) const
{
    return m_pending.contains(Text::nfc(family));
}

bool GooglePreviewStore::hasFailed(const QString& family) const
{
    return m_failures.contains(Text::nfc(family));
}

std::optional<std::chrono::milliseconds> GooglePreviewStore::retryDelay(const QString& family) const
{
    const QString key = Text::nfc(family);
    if (!m_failures.contains(key))
        return std::nullopt;
    // After retryFailed() clears the counts, a family can stay in m_failures with no count; it
    // then reports the first-retry delay.
    return delayAfter(m_failureCounts.value(key, 1));
}

std::chrono::milliseconds GooglePreviewStore::delayAfter(int failures)
{
    std::chrono::milliseconds delay = kFirstRetry;
    // Doubling stops once the cap is reached, so large counts cannot overflow: 1 failure gives 10
    // s, 3 give 40 s, 6 would give 320 s and are capped to 300 s.
    for (int i = 1; i < failures && delay < kLongestRetry; ++i)
        delay *= 2;
    return std::min(delay, kLongestRetry);
}

QString GooglePreviewStore::previewText(const GoogleFontFamily& family)
{
    return GoogleSubsets::identificationAlphabet() + family.shownName();
}

void GooglePreviewStore::request(const GoogleFontFamily& family)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    const QString key = Text::nfc(family.family);
    if (m_descriptors.contains(key)) {
        markShown(key);
        return;
    }
    if (m_pending.contains(key))
        return;
    // A failure whose wait is over is erased, so hasFailed() turns false and the fetch starts
    // below.
    if (const auto failure = m_failures.constFind(key); failure != m_failures.cend()) {
        if (failure->wait != 0)
            return;
        m_failures.erase(failure);
    }
    m_pending.insert(key);
    fetch(key, family.family, previewText(family), family.cssStyleSpec());
}

void GooglePreviewStore::fetch(QString key, QString family, QString text, std::optional<QString> spec)
{
    QPointer<GooglePreviewStore> self(this);
    previewFetch(self, m_client, m_pool, std::move(family), std::move(text), std::move(spec),
        [self, key](std::optional<MemoryFont> font) {
            if (!self)
                return;
            self->m_pending.remove(key);
            if (!font) {
                self->failed(key);
                return;
            }
            self->m_failureCounts.remove(key);
            self->m_descriptors.insert(key, *font);
            self->m_heldBytes += font->bytes().size();
            self->markShown(key);
            // Room is made before the views take the new font: it is the one shown last, and goes last.
            self->trim();
            emit self->descriptorAdded(key);
        });
}

void GooglePreviewStore::failed(const QString& key)
{
    // operator[] starts a missing count at 0, so the first failure counts 1.
    const int count = ++m_failureCounts[key];
    QPointer<GooglePreviewStore> self(this);
    // The entry may have been erased by a later request before the timer fires, so the callback
    // looks it up again rather than keeping an iterator.
    m_failures[key].wait = m_scheduler->schedule(delayAfter(count), [self, key] {
        if (!self)
            return;
        const auto it = self->m_failures.find(key);
        if (it == self->m_failures.end())
            return;
        it->wait = 0;
        emit self->retryDue(key);
    });
    emit previewFailed(key);
}

void GooglePreviewStore::retryFailed()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // Clearing the counts makes each family's next failure wait kFirstRetry again.
    m_failureCounts.clear();
    QStringList due;
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->wait == 0)
            continue;
        m_scheduler->cancel(it->wait);
        it->wait = 0;
        due.append(it.key());
    }
    // Signals go out only after the loop, since a handler calling request() erases entries from
    // m_failures.
    for (const QString& key : std::as_const(due))
        emit retryDue(key);
}

void GooglePreviewStore::markShown(const QString& key)
{
    // This shortcut skips the linear removeOne when the key is already last, which is the case on
    // every repeated request of the same family.
    if (!m_shownOrder.isEmpty() && m_shownOrder.constLast() == key)
        return;
    m_shownOrder.removeOne(key);
    m_shownOrder.append(key);
}

void GooglePreviewStore::trim(qint64 budget)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // The font shown last always stays: a view is about to take it.
    for (qsizetype i = 0; i + 1 < m_shownOrder.size() && m_heldBytes > budget;) {
        const auto it = m_descriptors.find(m_shownOrder.at(i));
        // A key with no font left is dropped without counting bytes.
        if (it == m_descriptors.end()) {
            m_shownOrder.removeAt(i);
            continue;
        }
        // A view drawing with the font holds a copy: the card on screen keeps it.
        if (it->isShared()) {
            ++i;
            continue;
        }
        m_heldBytes -= it->bytes().size();
        m_descriptors.erase(it);
        m_shownOrder.removeAt(i);
    }
}
