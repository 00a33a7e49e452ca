#include "platform/SafePath.h"

#include <QDir>

namespace SafePath {

bool isSafeComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return false;
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    if (cleanRoot.isEmpty() || cleanPath.size() <= cleanRoot.size())
        return false;
    const QString prefix = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

std::optional<QString> child(const QString& root, const QString& name)
{
    if (!isSafeComponent(name))
        return std::nullopt;
    const QString path = QDir::cleanPath(root) + QLatin1Char('/') + name;
    if (!isInside(path, root))
        return std::nullopt;
    return path;
}

}  // namespace SafePath
