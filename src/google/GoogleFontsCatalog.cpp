/*
 * Turns the Google Fonts metadata document into GoogleFontFamily records, keeps a local JSON copy
 * of them, and performs the catalogue's HTTP requests with their limits. fetchCatalog gets the
 * bytes through get, then runs parseAndCache on a worker. There parseCatalog strips the XSSI
 * prefix, familyFrom builds each record leniently with defaults, and sortedVariants orders its
 * variant keys. writeCache then stores the list through encodeCache. readCache and decodeCache
 * read that copy back strictly. cachedCatalogAge reports its file's age for the freshness check.
 */
#include "google/GoogleFontsCatalog.h"

#include "google/DecimalText.h"
#include "google/JsonNumber.h"
#include "platform/AtomicFile.h"
#include "platform/DataFile.h"
#include "platform/Paths.h"
#include "platform/ThreadPools.h"
#include "platform/WebAddresses.h"

#include <QCoro/QCoroFuture>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QByteArray kXSSIPrefix = QByteArrayLiteral(")]}'");

// The sort key of a variant: twice its weight, plus one for an italic. The weight is the number the
// key's numeric characters spell, 400 when they spell none (or a number of 2^62 or more).
qint64 weightOrder(QStringView key)
{
    // Digits are gathered from anywhere in the key and joined: "a1b2" spells 12. Surrogate pairs
    // are combined first, so a numeric character outside the BMP is seen whole. Any numeric
    // character that is not an ASCII digit makes the key weightless.
    QVarLengthArray<char16_t, 16> digits;
    bool asciiDigits = true;
    for (qsizetype i = 0; i < key.size(); ++i) {
        char32_t ch = key.at(i).unicode();
        if (QChar::isHighSurrogate(ch) && i + 1 < key.size() && key.at(i + 1).isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(key.at(i), key.at(i + 1));
            ++i;
        }
        if (!QChar::isNumber(ch))
            continue;
        if (ch < U'0' || ch > U'9')
            asciiDigits = false;
        else
            digits.append(static_cast<char16_t>(ch));
    }
    qint64 weight = 400;
    if (asciiDigits && !digits.isEmpty()) {
        // A number of 2^62 or more gives nothing and the weight stays 400. Any accepted weight is
        // below 2^62, so doubling it and adding one stays inside qint64. Worked keys: "100" gives
        // 200, "100i" gives 201, "regular" gives 800.
        if (const std::optional<qint64> value = DecimalText::value(QStringView(digits.data(), digits.size()), false))
            weight = *value;
    }
    return weight * 2 + (key.endsWith(u'i') ? 1 : 0);
}

QStringList sortedVariants(const QJsonObject& fonts)
{
    QList<std::pair<qint64, QString>> keyed;
    keyed.reserve(fonts.size());
    for (auto it = fonts.constBegin(); it != fonts.constEnd(); ++it) {
        const QString key = it.key();
        keyed.append({ weightOrder(key), key });
    }
    // The sort is stable, so keys with equal order values, such as two weightless keys, keep the
    // order in which QJsonObject iterated them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList variants;
    variants.reserve(keyed.size());
    for (auto& entry : keyed)
        variants.append(std::move(entry.second));
    return variants;
}

std::optional<GoogleFontFamily> familyFrom(const QJsonObject& object)
{
    const QJsonValue name = object.value(QLatin1String("family"));
    // A missing, mistyped or empty family name drops only this entry; parseCatalog goes on with
    // the rest.
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    GoogleFontFamily family;
    family.family = name.toString();
    // Every other field is optional. A mistyped one keeps its default: no variants, not variable,
    // no display name, empty category and date, kUnranked ranks. isVariable is set only by a
    // non-empty axes array.
    if (const QJsonValue fonts = object.value(QLatin1String("fonts")); fonts.isObject())
        family.variants = sortedVariants(fonts.toObject());
    if (const QJsonValue axes = object.value(QLatin1String("axes")); axes.isArray())
        family.isVariable = !axes.toArray().isEmpty();
    if (const QJsonValue displayName = object.value(QLatin1String("displayName")); displayName.isString())
        family.displayName = displayName.toString();
    if (const QJsonValue category = object.value(QLatin1String("category")); category.isString())
        family.category = category.toString();
    family.popularity
        = JsonNumber::whole(object.value(QLatin1String("popularity"))).value_or(GoogleFontFamily::kUnranked);
    family.trending = JsonNumber::whole(object.value(QLatin1String("trending"))).value_or(GoogleFontFamily::kUnranked);
    if (const QJsonValue dateAdded = object.value(QLatin1String("dateAdded")); dateAdded.isString())
        family.dateAdded = dateAdded.toString();
    if (const QJsonValue designers = object.value(QLatin1String("designers")); designers.isArray()) {
        // One non-string designer leaves the list empty rather than partial.
        QStringList names;
        bool allText = true;
        for (const QJsonValue& designer : designers.toArray()) {
            if (!designer.isString()) {
                allText = false;
                break;
            }
            names.append(designer.toString());
        }
        if (allText)
            family.designers = names;
    }
    if (const QJsonValue isNoto = object.value(QLatin1String("isNoto")); isNoto.isBool())
        family.isNoto = isNoto.toBool();
    return family;
}

void writeCache(const QList<GoogleFontFamily>& families)
{
    const QString path = GoogleFontsCatalog::cacheFilePath();
    // When the folder cannot be made, nothing is written and nothing is reported.
    if (!Paths::ensureFolder(QFileInfo(path).path()))
        return;
    // A failed write keeps the previous cache, which is all the cache is for.
    AtomicFile::write(path, GoogleFontsCatalog::encodeCache(families));
}

std::optional<QList<GoogleFontFamily>> parseAndCache(const QByteArray& bytes)
{
    // Only a successful parse reaches the cache. A broken or empty document leaves the previous
    // file in place. Both steps run on the worker that fetchCatalog chose.
    std::optional<QList<GoogleFontFamily>> families = GoogleFontsCatalog::parseCatalog(bytes);
    if (families)
        writeCache(*families);
    return families;
}

} // namespace

QString GoogleFontsCatalog::CatalogError::description() const
{
    // Kind::platform falls out of the switch to `detail`, as does any value outside the
    // enumeration.
    switch (kind) {
    case Kind::badResponse:
        return tr("Google Fonts a répondu par une erreur (%1).").arg(QString::number(status));
    case Kind::noFontFiles:
        return tr("Google Fonts ne propose aucun fichier pour « %1 ».").arg(name);
    case Kind::invalidFont:
        return tr("Le fichier « %1 » n'est pas une police valide.").arg(name);
    case Kind::unreadable:
        return tr("Le catalogue Google Fonts est illisible : son format a peut-être changé.");
    case Kind::unusableName:
        return tr("Le nom « %1 » ne peut pas servir de nom de dossier.").arg(name);
    case Kind::cancelled:
        return tr("Installation annulée.");
    case Kind::platform:
        break;
    }
    return detail;
}

QByteArray GoogleFontsCatalog::stripXSSI(const QByteArray& data)
{
    // Data without the prefix comes back unchanged.
    return data.startsWith(kXSSIPrefix) ? data.mid(kXSSIPrefix.size()) : data;
}

std::optional<QList<GoogleFontFamily>> GoogleFontsCatalog::parseCatalog(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stripXSSI(data), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QLatin1String("familyMetadataList"));
    if (!list.isArray())
        return std::nullopt;
    const QJsonArray entries = list.toArray();
    QList<GoogleFontFamily> families;
    families.reserve(entries.size());
    // An entry that is an object but has no usable family is only skipped, through familyFrom.
    for (const QJsonValue& entry : entries) {
        // One entry that is not an object makes the whole list unreadable.
        if (!entry.isObject())
            return std::nullopt;
        if (std::optional<GoogleFontFamily> family = familyFrom(entry.toObject()))
            families.append(std::move(*family));
    }
    // No usable family at all counts as unreadable. Such a document therefore never overwrites the
    // cache.
    if (families.isEmpty())
        return std::nullopt;
    return families;
}

QUrl GoogleFontsCatalog::metadataURL()
{
    return WebAddresses::resolved(WebAddresses::googleFontsSite(), QStringLiteral("/metadata/fonts"));
}

std::optional<QUrl> GoogleFontsCatalog::specimenURL(const QString& family)
{
    QString name = family;
    // "Open Sans" becomes "/specimen/Open+Sans".
    name.replace(QLatin1Char(' '), QLatin1Char('+'));
    const QUrl url = WebAddresses::resolved(WebAddresses::googleFontsSite(), QStringLiteral("/specimen/") + name);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString GoogleFontsCatalog::cacheFilePath()
{
    return Paths::dataFolder() + QStringLiteral("/google-fonts-catalog.json");
}

QByteArray GoogleFontsCatalog::encodeCache(const QList<GoogleFontFamily>& families)
{
    QJsonArray array;
    for (const GoogleFontFamily& family : families)
        array.append(family.toJson());
    // A compact JSON array of toJson records, the form decodeCache requires.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<GoogleFontFamily>> GoogleFontsCatalog::decodeCache(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Unlike parseCatalog, an empty array is accepted here and gives an empty list.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    QList<GoogleFontFamily> families;
    families.reserve(array.size());
    for (const QJsonValue& value : array) {
        std::optional<GoogleFontFamily> family = GoogleFontFamily::fromJson(value);
        // One record that fromJson refuses rejects the whole file.
        if (!family)
            return std::nullopt;
        families.append(std::move(*family));
    }
    return families;
}

std::optional<QList<GoogleFontFamily>> GoogleFontsCatalog::readCache()
{
    // Anything but a regular file in its place (a FIFO would hold the read, and the pane on its loading
    // page, for ever) counts as no cache: the catalogue is fetched again and its write replaces it.
    const DataFile::Contents contents = DataFile::read(cacheFilePath(), kDocumentLimit);
    if (!contents.isRead())
        return std::nullopt;
    return decodeCache(contents.bytes);
}

std::optional<double> GoogleFontsCatalog::cachedCatalogAge()
{
    // A fresh QFileInfo: a cached one would keep the date it first read.
    const QFileInfo info(cacheFilePath());
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    // Milliseconds from the file date to now, over 1000. A file changed 90 s ago gives 90.0. The
    // isFresh limit of 604800 s is seven days.
    return static_cast<double>(modified.msecsTo(QDateTime::currentDateTime())) / 1000.0;
}

QCoro::Task<GoogleFontsCatalog::Body> GoogleFontsCatalog::get(std::shared_ptr<HttpClient> client, QUrl url,
    Resource resource, std::shared_ptr<Cancellation> cancellation,
    std::function<void(qint64 received, qint64 announced)> onReceived)
{
    HttpClient::Request request;
    request.url = std::move(url);
    request.headers = { { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Glyphora") } };
    request.service = serviceName();
    request.timeout = kSilenceTimeout;
    // Font files get the longer deadline, stretched by the byte rate. Documents get only the
    // shorter deadline and the smaller cap.
    if (resource == Resource::fontFile) {
        request.deadline = kFontFileDeadline;
        request.bytesPerExtraSecond = kFontFileBytesPerExtraSecond;
        request.maxBytes = kFontFileLimit;
    } else {
        request.deadline = kDocumentDeadline;
        request.maxBytes = kDocumentLimit;
    }
    request.cancellation = std::move(cancellation);
    request.onReceived = std::move(onReceived);
    HttpClient::Response response = co_await client->get(std::move(request));
    // Cancellation is checked before the error, so a cancelled request reports cancelled even when
    // an error is also set.
    if (response.failure == HttpClient::Failure::cancelled)
        co_return Body { {}, CatalogError::cancelled() };
    if (response.error)
        co_return Body { {}, CatalogError::platform(*response.error) };
    // Status is checked only for HTTP answers. A 304 becomes badResponse(304); 200 through 299
    // pass.
    if (response.isHttp && (response.status < 200 || response.status > 299))
        co_return Body { {}, CatalogError::badResponse(response.status) };
    co_return Body { std::move(response.body), std::nullopt };
}

QCoro::Task<GoogleFontsCatalog::CatalogResult> GoogleFontsCatalog::fetchCatalog(
    std::shared_ptr<HttpClient> client, QThreadPool* pool)
{
    // The catalogue request carries no cancellation and no progress handler.
    Body body = co_await get(client, metadataURL(), Resource::document);
    if (body.error)
        co_return CatalogResult { {}, body.error };
    // Parsing and the cache write are the heavy part (megabytes of JSON): both off the main thread.
    QFuture<std::optional<QList<GoogleFontFamily>>> parsing
        = QtConcurrent::run(poolOrGlobal(pool), &parseAndCache, body.bytes);
    std::optional<QList<GoogleFontFamily>> families = co_await parsing;
    // A parse failure is reported as unreadable. The cache was not written in that case.
    if (!families)
        co_return CatalogResult { {}, CatalogError::unreadable() };
    co_return CatalogResult { std::move(*families), std::nullopt };
}
