/*
 * Parses the RSS update feed with pugixml and picks the newest release above the running version.
 * parseVersion turns dotted text into lists of numbers, and compareVersions orders them. read
 * walks the channel's items once, keeping the highest version seen so far together with that
 * item's fields.
 */
#include "app/UpdateFeed.h"

#include <QCoreApplication>

#include <pugixml.hpp>

#include <algorithm>

namespace {

// These caps keep the sum from overflowing: nine digits reach at most 999999999, well under
// quint32's limit of about 4.29e9.
constexpr int kMaxParts = 8;
constexpr int kMaxDigits = 9;

// Every text and CDATA piece under the node, in order: notes are often wrapped in CDATA.
QString textOf(const pugi::xml_node& node)
{
    std::string text;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    // The pieces are joined before trimming, so spaces around a CDATA block are removed from the
    // whole text, not from each piece.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

QUrl httpsLink(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // A link that is not https with a host becomes an empty URL; the release is still reported
    // without it.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return {};
    return url;
}

} // namespace

namespace UpdateFeed {

std::optional<QList<quint32>> parseVersion(const QString& text)
{
    // Empty pieces are kept, so "", "1." and "1..2" all fail on an empty part.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > kMaxParts)
        return std::nullopt;
    QList<quint32> numbers;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > kMaxDigits)
            return std::nullopt;
        quint32 number = 0;
        for (const QChar c : part) {
            // Only ASCII digits are accepted: "1.2a", "+1" or a version with a leading "v" is
            // refused.
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + static_cast<quint32>(c.unicode() - u'0');
        }
        numbers.append(number);
    }
    return numbers;
}

int compareVersions(const QList<quint32>& a, const QList<quint32>& b)
{
    const qsizetype count = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Missing parts read as 0: "1.2" against "1.2.1" compares 0 with 1 in the third part and
        // gives −1.
        const quint32 left = a.value(i, 0);
        const quint32 right = b.value(i, 0);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

Reading read(const QByteArray& document, const QString& currentVersion)
{
    Reading reading;
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(
        document.constData(), static_cast<size_t>(document.size()), pugi::parse_default, pugi::encoding_utf8);
    const pugi::xml_node channel = xml.child("rss").child("channel");
    if (!parsed || !channel) {
        reading.error = QCoreApplication::translate("UpdateFeed", "le flux des mises à jour est illisible.");
        return reading;
    }

    // An unreadable current version becomes an empty list, which compares as all zeros, so any
    // version above 0 counts as an update ("0.0" does not).
    const QList<quint32> current = parseVersion(currentVersion).value_or(QList<quint32>());
    std::optional<QList<quint32>> best;
    bool sawItem = false;
    bool sawVersion = false;
    for (const pugi::xml_node item : channel.children("item")) {
        sawItem = true;
        const QString version = textOf(item.child("version"));
        const std::optional<QList<quint32>> number = parseVersion(version);
        if (!number)
            continue;
        sawVersion = true;
        // Keeps a version only when it is above both the current one and the best so far, so the
        // first of equal versions wins. Example: with current 1.2 and items 1.3, 1.5, 1.4, release
        // 1.5 is kept.
        if (compareVersions(*number, current) <= 0 || (best && compareVersions(*number, *best) <= 0))
            continue;
        best = number;
        reading.update = Release { version, textOf(item.child("title")), httpsLink(textOf(item.child("link"))),
            textOf(item.child("description")) };
    }
    // Items exist but none has a readable version, so any update is dropped and the feed counts as
    // unreadable.
    if (sawItem && !sawVersion) {
        reading.error
            = QCoreApplication::translate("UpdateFeed", "le flux des mises à jour ne donne aucune version lisible.");
        reading.update.reset();
    }
    return reading;
}

} // namespace UpdateFeed
