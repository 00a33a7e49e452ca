#include "platform/WebAddresses.h"

namespace WebAddresses {

QUrl adobeFontsSite()
{
    return QUrl(QStringLiteral("https://fonts.adobe.com"));
}

} // namespace WebAddresses
