/*
 * Builds the web addresses the program fetches from. Each site has a built-in https base that an
 * environment variable may replace, but only with https or plain http to a loopback host. resolved
 * and withQuery turn a base into a request address. isFetchable accepts plain http only while one
 * of the two font-site variables itself points at loopback.
 */
#include "platform/WebAddresses.h"

#include <QMutex>
#include <QSet>
#include <QtGlobal>

#include <cstdio>
#include <optional>

namespace {

const char* const kSiteVariable = "GLYPHORA_GOOGLE_FONTS_SITE";
const char* const kCssApiVariable = "GLYPHORA_GOOGLE_FONTS_CSS_API";
const char* const kMyFontsVariable = "GLYPHORA_MYFONTS_SITE";

bool isHttpLoopback(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") && WebAddresses::isLoopbackHost(url.host());
}

// The replacement the variable holds when it is acceptable.
std::optional<QUrl> replacement(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        return std::nullopt;
    const QUrl url(value, QUrl::StrictMode);
    // StrictMode parsing plus the host check reject values such as "https:" with no host; every
    // rejected value falls through to the warning below.
    if (url.isValid() && !url.host().isEmpty() && (url.scheme() == QLatin1String("https") || isHttpLoopback(url)))
        return url;
    // Once per rejected value, so a long session does not repeat it at every request.
    static QMutex mutex;
    static QSet<QString> warned;
    QMutexLocker lock(&mutex);
    // The key holds the value too, so setting a different bad value later warns again; the lock
    // guards the shared set against concurrent calls.
    const QString key = QString::fromLatin1(variable) + QLatin1Char('=') + value;
    if (!warned.contains(key)) {
        warned.insert(key);
        std::fprintf(stderr, "Glyphora: %s ignored: only https, or http to 127.0.0.1, ::1 or localhost\n", variable);
    }
    return std::nullopt;
}

QUrl base(const char* variable, const char* builtIn)
{
    // The variable is read afresh at each call, so a changed environment applies to the next
    // address built.
    return replacement(variable).value_or(QUrl(QString::fromLatin1(builtIn)));
}

} // namespace

namespace WebAddresses {

QUrl googleFontsSite()
{
    return base(kSiteVariable, "https://fonts.google.com");
}

QUrl googleFontsCssApi()
{
    return base(kCssApiVariable, "https://fonts.googleapis.com");
}

QUrl adobeFontsSite()
{
    // No variable can replace this base.
    return QUrl(QStringLiteral("https://fonts.adobe.com"));
}

QUrl myFontsSite()
{
    return base(kMyFontsVariable, "https://www.myfonts.com");
}

QUrl resolved(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString prefix = base.path();
    // Trailing slashes are dropped because path is joined as given: base path "/fonts/" with
    // "/css2" gives "/fonts/css2". The base's query and fragment never carry over.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl withQuery(const QUrl& url, const QList<std::pair<QString, QString>>& items)
{
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // Percent-encoding keeps an '&' or '=' inside a key or value from splitting the query; any
        // query already in url is replaced.
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    QUrl result = url;
    result.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return result;
}

bool isLoopbackHost(const QString& host)
{
    const QString lower = host.toLower();
    return lower == QLatin1String("127.0.0.1") || lower == QLatin1String("::1") || lower == QLatin1String("[::1]")
        || lower == QLatin1String("localhost");
}

bool isFetchable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (!isHttpLoopback(url))
        return false;
    const std::optional<QUrl> site = replacement(kSiteVariable);
    const std::optional<QUrl> cssApi = replacement(kCssApiVariable);
    return (site && isHttpLoopback(*site)) || (cssApi && isHttpLoopback(*cssApi));
}

} // namespace WebAddresses
