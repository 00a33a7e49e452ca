#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// One font of the Creative Cloud font list. Identified by `id`; equal when every field is equal
// (texts by canonical equivalence).
struct AdobeFontEntry {
    QString id; // Creative Cloud's font id, trimmed; never empty
    QString familyName; // never empty
    QString variationName; // the style name; may be empty
    std::optional<QUrl> familyURL; // the family's page on the Adobe Fonts site
    bool isActiveOnMac = false; // Creative Cloud installed the font on this computer
    bool hasLocalFile = false; // Creative Cloud's font cache holds a copy

    bool operator==(const AdobeFontEntry& other) const;
};

// Moved by a plain copy of its bytes: a list of a million entries grows in place instead of through a
// second copy of itself.
Q_DECLARE_TYPEINFO(AdobeFontEntry, Q_RELOCATABLE_TYPE);

size_t qHash(const AdobeFontEntry& entry, size_t seed = 0);
