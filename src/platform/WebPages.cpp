/*
 * Gates browser launches: open() awaits DesktopLaunch::open only for addresses canOpen() accepts,
 * and answers false at once otherwise.
 */
#include "platform/WebPages.h"

#include "platform/DesktopLaunch.h"

namespace WebPages {

bool canOpen(const QUrl& url)
{
    // An address with no host, such as "https:" alone, is refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

QCoro::Task<bool> open(QUrl url)
{
    if (!canOpen(url))
        co_return false;
    co_return co_await DesktopLaunch::open(url);
}

} // namespace WebPages
