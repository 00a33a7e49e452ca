#include "platform/WebPages.h"

#include <QDesktopServices>

namespace WebPages {

bool isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool open(const QUrl& url)
{
    if (!isOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace WebPages
