/*
 * Keeps the Google Fonts identification candidates, one in-memory subset font per family, keyed by
 * the family's NFC form. build walks the families in chunks of kChunkSize, awaits each chunk's
 * downloads in order, stores every font that opened, and publishes progress and the ready count
 * after each chunk. loadFromCache reads cached subsets on the pool and stores them the same way.
 * Both skip families already ready, and store never replaces an entry, so a family is fetched at
 * most once per index. Each property setter emits its signal only when the value changes.
 */
#include "similarity/GoogleIdentifyIndex.h"

#include "google/GoogleSubsets.h"
#include "platform/Guarded.h"
#include "platform/NetworkHttpClient.h"
#include "platform/Text.h"
#include "platform/WorkPools.h"

#include <QCoro/QCoroFuture>

#include <QFile>
#include <QPointer>
#include <QtConcurrent>

#include <utility>

namespace {

// An absent font means the download, or opening its bytes as a font, failed.
struct Fetched {
    QString family;
    std::optional<MemoryFont> font;
};

// A download of the family's subset; never fails, an absent font says it could not be had.
QCoro::Task<Fetched> fetchFamily(
    std::shared_ptr<HttpClient> client, QThreadPool* pool, QString family, std::optional<QString> spec)
{
    const std::optional<QByteArray> bytes = co_await GoogleSubsets::fetch(std::move(client), family,
        GoogleSubsets::identificationAlphabet(), std::move(spec), GoogleSubsets::EmptyBody::refused, pool);
    if (!bytes)
        co_return Fetched { family, std::nullopt };
    // The bytes are opened as a font on the pool, away from the calling thread; a font that does
    // not open ends as an absent font, like a failed download.
    QFuture<std::optional<MemoryFont>> opening = QtConcurrent::run(pool, &MemoryFont::open, *bytes);
    std::optional<MemoryFont> font = co_await opening;
    co_return Fetched { family, std::move(font) };
}

// On a worker: the usable cached subsets among these families.
QList<Fetched> readCache(const QStringList& families)
{
    QList<Fetched> found;
    for (const QString& family : families) {
        // A family with no cache path, or whose cached file does not read, is skipped and stays
        // missing.
        const std::optional<QString> path = GoogleSubsets::cacheFile(family);
        if (!path)
            continue;
        if (std::optional<MemoryFont> font = GoogleSubsets::readCached(*path))
            found.append(Fetched { family, std::move(font) });
    }
    return found;
}

} // namespace

GoogleIdentifyIndex::GoogleIdentifyIndex(std::shared_ptr<HttpClient> client, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_client(client ? std::move(client) : std::make_shared<NetworkHttpClient>())
    , m_pool(pool ? pool : &WorkPools::userInitiated())
{
}

GoogleIdentifyIndex::~GoogleIdentifyIndex() = default;

QList<std::shared_ptr<const FontSource>> GoogleIdentifyIndex::sources() const
{
    return m_sources.values();
}

bool GoogleIdentifyIndex::isReady(const QString& family) const
{
    // Names that differ only in Unicode normalisation, such as a decomposed and a precomposed "é",
    // are the same family.
    return m_sources.contains(Text::nfc(family));
}

void GoogleIdentifyIndex::cancel()
{
    // A cancel outside a build is ignored, so it cannot stop the next build before that build
    // starts.
    if (m_isBuilding)
        m_cancelRequested = true;
}

void GoogleIdentifyIndex::store(const QString& family, const MemoryFont& font)
{
    const QString key = Text::nfc(family);
    // The first font stored for a family stays; a later one is dropped, so the shared candidates
    // already handed out stay current.
    if (!m_sources.contains(key))
        m_sources.insert(key, std::make_shared<const FontSource>(family, font));
}

QCoro::Task<> GoogleIdentifyIndex::build(QList<GoogleFontFamily> families)
{
    if (m_isBuilding)
        co_return;
    // The index may be destroyed while the coroutine is suspended; this guard ends the loop
    // instead of touching freed members after an await.
    QPointer<GoogleIdentifyIndex> self(this);
    m_cancelRequested = false;
    setIsBuilding(true);
    setLastError(std::nullopt);
    // At least 1, so an empty list yields no division by zero and progress still ends at 1.0.
    const qsizetype total = std::max<qsizetype>(1, families.size());
    qsizetype processed = 0;
    qsizetype requested = 0;
    qsizetype added = 0;
    for (qsizetype start = 0; start < families.size(); start += kChunkSize) {
        if (m_cancelRequested)
            break;
        const qsizetype end = std::min(families.size(), start + kChunkSize);
        // The chunk's downloads all start here and run together; each is taken as it is awaited.
        std::vector<QCoro::Task<Fetched>> downloads;
        for (qsizetype i = start; i < end; ++i) {
            const GoogleFontFamily& family = families.at(i);
            if (!isReady(family.family))
                downloads.push_back(fetchFamily(m_client, m_pool, family.family, family.cssStyleSpec()));
        }
        requested += qsizetype(downloads.size());
        for (QCoro::Task<Fetched>& download : downloads) {
            Fetched fetched = co_await download;
            if (!self)
                co_return;
            if (fetched.font) {
                store(fetched.family, *fetched.font);
                ++added;
            }
        }
        // Ready families count as processed: with 10 families, 4 of them ready, the first chunk
        // reports 0.6 even if only 2 were downloaded.
        processed += end - start;
        setProgress(double(processed) / double(total));
        updateReadyCount();
    }
    setProgress(1.0);
    updateReadyCount();
    // Completing an index that already holds families must not fail in silence either: a build that asked
    // for families and got none of them says so, unless the user stopped it.
    const bool gotNothing = requested > 0 && added == 0 && !m_cancelRequested;
    // An index that is still empty has no candidates at all, even when nothing was requested.
    if (m_sources.isEmpty() || gotNothing)
        setLastError(tr("Aucune police n'a pu être téléchargée. Vérifiez votre connexion."));
    // Cleared so that a cancel made during this build does not carry over to the next one.
    m_cancelRequested = false;
    setIsBuilding(false);
}

QCoro::Task<> GoogleIdentifyIndex::loadFromCache(QList<GoogleFontFamily> families)
{
    QStringList missing;
    for (const GoogleFontFamily& family : families) {
        if (!isReady(family.family))
            missing.append(family.family);
    }
    if (missing.isEmpty())
        co_return;
    // The families whose cached samples did not read are built again when the user asks for them.
    auto reading = Guarded::result(
        this, m_pool, [missing] { return readCache(missing); }, [](const Guarded::Failure&) {});
    const std::optional<QList<Fetched>> found = co_await reading;
    if (!found)
        co_return;
    for (const Fetched& fetched : *found)
        store(fetched.family, *fetched.font);
    updateReadyCount();
}

void GoogleIdentifyIndex::setIsBuilding(bool building)
{
    if (building == m_isBuilding)
        return;
    m_isBuilding = building;
    emit isBuildingChanged();
}

void GoogleIdentifyIndex::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void GoogleIdentifyIndex::setLastError(const std::optional<QString>& error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    emit lastErrorChanged();
}

void GoogleIdentifyIndex::updateReadyCount()
{
    const qint64 count = m_sources.size();
    if (count == m_readyCount)
        return;
    m_readyCount = count;
    emit readyCountChanged();
}
