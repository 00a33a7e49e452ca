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
    if (bytes && store) {
        QFuture<std::optional<MemoryFont>> opening = QtConcurrent::run(pool, &MemoryFont::open, *bytes);
        font = co_await opening;
    }
    if (store)
        done(std::move(font));
}

} // namespace

GooglePreviewStore::GooglePreviewStore(std::shared_ptr<HttpClient> client, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : std::make_shared<NetworkHttpClient>())
    , m_pool(pool ? pool : &WorkPools::userInitiated())
{
    // Nothing reads or writes this folder any more; an error is of no consequence.
    QDir(oldPreviewsFolder()).removeRecursively();
}

GooglePreviewStore::~GooglePreviewStore() = default;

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
    return m_failed.contains(Text::nfc(family));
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
    if (m_pending.contains(key) || m_failed.contains(key))
        return;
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
                self->m_failed.insert(key);
                return;
            }
            self->m_descriptors.insert(key, *font);
            self->m_heldBytes += font->bytes().size();
            self->markShown(key);
            // Room is made before the views take the new font: it is the one shown last, and goes last.
            self->trim();
            emit self->descriptorAdded(key);
        });
}

void GooglePreviewStore::markShown(const QString& key)
{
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
