/*
 * Checks and builds path components taken from outside data. isSafeComponent is the strict test,
 * and child applies it before joining a name to a root; child then uses isInside to confirm that
 * the cleaned result still lies below that root. isFileSystemName is a looser test for names of
 * files that exist on disk. fileName does not refuse bad text: it rewrites any text into a usable
 * name.
 */
#include "platform/SafePath.h"

#include <QDir>

#include <algorithm>

namespace SafePath {

bool isSafeComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return false;
        // This catches control characters above ASCII, such as U+0080 to U+009F, which the
        // code-point test above lets through.
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isFileSystemName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

bool isInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString cleanPath = QDir::cleanPath(path);
    // A path equal to the root cleans to the same length and is refused, so only paths strictly
    // below the root count.
    if (cleanRoot.isEmpty() || cleanPath.size() <= cleanRoot.size())
        return false;
    // The trailing "/" keeps "/data2/x" from counting as inside "/data". A root of "/" already
    // ends with one and is used as it is.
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

QString fileName(const QString& name, int reservedBytes)
{
    constexpr qsizetype kMaxBytes = 255;
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar ch : name) {
        const bool control = ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control;
        cleaned.append(ch == QLatin1Char('/') || ch == QLatin1Char('\\') || control ? QChar(u'_') : ch);
    }
    qsizetype start = 0;
    // Dots are dropped only after separators were replaced, so "/.x" becomes "_.x" and keeps its
    // dot.
    while (start < cleaned.size() && cleaned.at(start) == QLatin1Char('.'))
        ++start;
    cleaned.remove(0, start);

    // For example, reservedBytes 4 (".ttf") leaves 251 bytes for the name. A negative reservation
    // counts as 0, and the budget never drops below 1.
    const qsizetype budget = std::max<qsizetype>(1, kMaxBytes - std::max(0, reservedBytes));
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < cleaned.size()) {
        // A surrogate pair is one character of four UTF-8 bytes; a lone surrogate is written as three.
        const bool pair
            = cleaned.at(end).isHighSurrogate() && end + 1 < cleaned.size() && cleaned.at(end + 1).isLowSurrogate();
        const ushort unit = cleaned.at(end).unicode();
        // For example, "é" (U+00E9) counts 2 bytes and "€" (U+20AC) counts 3. The loop stops
        // before the first character that would pass the budget, so a surrogate pair is never
        // split.
        const qsizetype length = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + length > budget)
            break;
        bytes += length;
        end += pair ? 2 : 1;
    }
    cleaned.truncate(end);
    return cleaned.isEmpty() ? QStringLiteral("_") : cleaned;
}

} // namespace SafePath
