#pragma once

#include "adobe/AdobeFontEntry.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The fonts of the Creative Cloud list that share one family name, in list order. Identified by
// `name`; in a loaded list every family has at least one entry and every entry carries the family's name.
struct AdobeFontFamily {
    QString name;
    QList<AdobeFontEntry> entries;

    // The first family page an entry gives, in entry order.
    std::optional<QUrl> familyURL() const;
    // Entries Creative Cloud installed on this computer.
    qsizetype activeCount() const;

    bool operator==(const AdobeFontFamily& other) const;
};

size_t qHash(const AdobeFontFamily& family, size_t seed = 0);
