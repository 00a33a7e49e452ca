#include "google/GoogleSubsets.h"

#include "google/GoogleFontsCatalog.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/SafePath.h"
#include "platform/ThreadPools.h"
#include "platform/WebAddresses.h"
#include "render/MemoryFont.h"

#include <QCoro/QCoroFuture>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <mutex>

using namespace std::chrono_literals;

namespace {

constexpr auto kRequestTimeout = 20s;
constexpr auto kRequestDeadline = 60s;

// What the cache folder holds: counted by one walk, then kept up by each store, so that the folder is
// walked again only when a store may take it over its budget, not after every subset stored.
struct CacheSize {
    std::mutex mutex;
    QString folder;
    qint64 bytes = -1; // not counted yet
};

CacheSize& cacheSize()
{
    static CacheSize size;
    return size;
}

// Keeps the body when it is a font, making room for it among the older subsets; a failed write only
// costs a download next time.
bool storeIfFont(const QString& path, const QByteArray& bytes)
{
    if (!MemoryFont::open(bytes))
        return false;
    if (AtomicFile::write(path, bytes))
        return true;
    const QString folder = QFileInfo(path).path();
    CacheSize& size = cacheSize();
    const std::lock_guard lock(size.mutex);
    // A subset written over an older one of its family is counted twice: the walk that follows comes
    // early, never late.
    if (size.folder != folder || size.bytes < 0 || size.bytes + bytes.size() > GoogleSubsets::kCacheBudget) {
        size.folder = folder;
        size.bytes = GoogleSubsets::trimCache(folder, GoogleSubsets::kCacheBudget, path);
    } else {
        size.bytes += bytes.size();
    }
    return true;
}

} // namespace

namespace GoogleSubsets {

const QString& identificationAlphabet()
{
    static const QString alphabet
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                         "\u00e0\u00e2\u00e7\u00e9\u00e8\u00ea\u00eb\u00ee\u00ef\u00f4\u00f9\u00fb\u00fc"
                         "\u00c0\u00c2\u00c7\u00c9\u00c8\u00ca\u00cb\u00ce\u00cf\u00d4\u00d9\u00db\u00dc"
                         " .,'-!?&@#%()[]{}:;\"+=/*_|<>^~\u00b0\u20ac$\u00a3\u00ab\u00bb\u2026\u2019\u2013\u2014");
    return alphabet;
}

QString cacheDirectory()
{
    const QString folder = Paths::caches() + QStringLiteral("/Glyphora/GoogleSubsets");
    Paths::ensureFolder(folder);
    return folder;
}

std::optional<QString> cacheFile(const QString& family)
{
    QString name = family;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    return SafePath::child(cacheDirectory(), name + QStringLiteral(".ttf"));
}

std::optional<MemoryFont> readCached(const QString& path)
{
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen() || file.size() <= 0 || file.size() > kSubsetLimit)
        return std::nullopt;
    std::optional<QByteArray> bytes = file.readAll(kSubsetLimit);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return MemoryFont::open(*bytes);
}

qint64 trimCache(const QString& folder, qint64 budget, const QString& kept)
{
    // Only the folder's own regular files count and go; a link or a folder someone put there stays.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    qint64 total = 0;
    for (const QFileInfo& file : std::as_const(files))
        total += file.size();
    if (total <= budget)
        return total;
    std::sort(files.begin(), files.end(),
        [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() < b.lastModified(); });
    const QString keptPath = QFileInfo(kept).absoluteFilePath();
    for (const QFileInfo& file : std::as_const(files)) {
        if (total <= budget)
            break;
        if (!kept.isEmpty() && file.absoluteFilePath() == keptPath)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            total -= file.size();
    }
    return total;
}

QUrl stylesheetURL(const QString& family, const QString& text, const std::optional<QString>& spec)
{
    const QString familyValue = spec ? family + QLatin1Char(':') + *spec : family;
    return WebAddresses::withQuery(WebAddresses::resolved(WebAddresses::googleFontsCssApi(), QStringLiteral("/css2")),
        { { QStringLiteral("family"), familyValue }, { QStringLiteral("text"), text } });
}

std::optional<QUrl> fontAddress(const QByteArray& stylesheet)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(stylesheet);
    // Invalid UTF-8 gives nothing, as a stylesheet that cannot be read.
    if (decoder.hasError())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("url\\((https?://[^)]+)\\)"));
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QString address = matches.next().captured(1);
        const QUrl url(address, QUrl::StrictMode);
        // Plain http is only ever followed to this machine, under an overridden base address.
        if (address.startsWith(QLatin1String("http://")) && !WebAddresses::isFetchable(url))
            continue;
        if (!url.isValid())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> fetch(std::shared_ptr<HttpClient> client, QString family, QString text,
    std::optional<QString> spec, EmptyBody emptyBody, QThreadPool* pool)
{
    QFuture<std::optional<QString>> locating = QtConcurrent::run(poolOrGlobal(pool), &cacheFile, family);
    const std::optional<QString> path = co_await locating;
    if (!path)
        co_return std::nullopt;
    QFuture<std::optional<MemoryFont>> reading = QtConcurrent::run(poolOrGlobal(pool), &readCached, *path);
    const std::optional<MemoryFont> cached = co_await reading;
    if (cached)
        co_return cached->bytes();

    HttpClient::Request stylesheetRequest;
    stylesheetRequest.url = stylesheetURL(family, text, spec);
    stylesheetRequest.timeout = kRequestTimeout;
    stylesheetRequest.deadline = kRequestDeadline;
    stylesheetRequest.service = GoogleFontsCatalog::serviceName();
    stylesheetRequest.maxBytes = kSubsetLimit;
    if (!stylesheetRequest.url.isValid())
        co_return std::nullopt;
    const HttpClient::Response stylesheet = co_await client->get(std::move(stylesheetRequest));
    // The stylesheet's status is not read: an error page that still names a font is followed.
    if (stylesheet.error)
        co_return std::nullopt;
    QFuture<std::optional<QUrl>> searching = QtConcurrent::run(poolOrGlobal(pool), &fontAddress, stylesheet.body);
    const std::optional<QUrl> address = co_await searching;
    if (!address)
        co_return std::nullopt;

    HttpClient::Request fontRequest;
    fontRequest.url = *address;
    fontRequest.timeout = kRequestTimeout;
    fontRequest.deadline = kRequestDeadline;
    fontRequest.service = GoogleFontsCatalog::serviceName();
    fontRequest.maxBytes = kSubsetLimit;
    HttpClient::Response font = co_await client->get(std::move(fontRequest));
    if (font.error || !font.isHttp || font.status != 200)
        co_return std::nullopt;
    if (font.body.isEmpty()) {
        if (emptyBody == EmptyBody::refused)
            co_return std::nullopt;
        co_return QByteArray();
    }
    QFuture<bool> storing = QtConcurrent::run(poolOrGlobal(pool), &storeIfFont, *path, font.body);
    const bool isFont = co_await storing;
    if (!isFont)
        co_return std::nullopt;
    co_return std::move(font.body);
}

} // namespace GoogleSubsets
