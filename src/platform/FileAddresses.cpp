/*
 * Finds the first file address a drop or the clipboard carries: text/uri-list first, else the
 * GNOME list, whose opening line is skipped and whose first non-blank line is parsed strictly.
 * firstLocalFile turns that address into a path only when it is a local file.
 */
#include "platform/FileAddresses.h"

#include <QMimeData>

namespace FileAddresses {

std::optional<QUrl> first(const QMimeData& data)
{
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        if (!urls.isEmpty())
            return urls.first();
    }
    const QString gnome = QString::fromLatin1(kGnomeCopiedFiles);
    if (!data.hasFormat(gnome))
        return std::nullopt;
    // Another program's text of any length: only its first lines are looked at.
    const QByteArray list = data.data(gnome);
    // Starting at the first newline passes over the copy or cut word; text with no newline yields
    // nothing.
    qsizetype start = list.indexOf('\n');
    while (start >= 0 && start < list.size()) {
        const qsizetype end = list.indexOf('\n', start + 1);
        const QByteArray line = list.mid(start + 1, end < 0 ? -1 : end - start - 1).trimmed();
        if (!line.isEmpty()) {
            const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
            return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
        }
        start = end;
    }
    return std::nullopt;
}

std::optional<QString> firstLocalFile(const QMimeData& data)
{
    const std::optional<QUrl> url = first(data);
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url->toLocalFile();
}

} // namespace FileAddresses
