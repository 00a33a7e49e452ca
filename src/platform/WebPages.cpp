#include "platform/WebPages.h"

#include <QDesktopServices>

namespace WebPages {

bool canOpen(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool open(const QUrl& url)
{
    if (!canOpen(url))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

} // namespace WebPages
