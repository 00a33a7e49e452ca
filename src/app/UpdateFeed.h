#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: an RSS 2.0 document with one <item> per release, each naming its <version> (dotted
// numbers), <title>, <link> (the release's web page) and <description> (its notes). Only those are read:
// an <enclosure> or any other element is ignored, and nothing the feed names is ever fetched.
//
// The document comes from the network: pugixml reads it without a DTD, entities beyond the five XML
// ones or any outside reference, and the caller caps its size.
namespace UpdateFeed {

struct Release {
    QString version; // as the feed writes it, spaces trimmed
    QString title;
    QUrl link; // an https address with a host, else empty
    QString notes; // plain text, never interpreted as markup
    bool operator==(const Release& other) const = default;
};

// What a feed says about the program at a version.
struct Reading {
    // The release of the highest version above the current one, when there is one.
    std::optional<Release> update;
    // The feed could not be read (the text the user may see); `update` is then empty.
    std::optional<QString> error;
};

// A dotted version: one to eight parts of one to nine ASCII digits each. Nothing for anything else.
std::optional<QList<quint32>> parseVersion(const QString& text);
// Compares numerically, part by part; a missing part counts as 0 ("1.2" equals "1.2.0"). <0, 0 or >0.
int compareVersions(const QList<quint32>& a, const QList<quint32>& b);

// Items whose version cannot be read are passed over; a feed whose items all have unreadable versions
// is an error, a feed without items is up to date. An unreadable current version counts as 0.
Reading read(const QByteArray& document, const QString& currentVersion);

} // namespace UpdateFeed
