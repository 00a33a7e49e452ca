/*
 * Gives entries an equality and a hash that agree with each other: texts compare by canonical
 * equivalence and hash by their NFC form, so two spellings of one name are equal and hash alike.
 */
#include "adobe/AdobeFontEntry.h"

#include "platform/Text.h"

#include <QHashFunctions>

bool AdobeFontEntry::operator==(const AdobeFontEntry& other) const
{
    return Text::canonicallyEqual(id, other.id) && Text::canonicallyEqual(familyName, other.familyName)
        && Text::canonicallyEqual(variationName, other.variationName) && familyURL == other.familyURL
        && isActiveOnMac == other.isActiveOnMac && hasLocalFile == other.hasLocalFile;
}

size_t qHash(const AdobeFontEntry& entry, size_t seed)
{
    seed = qHashMulti(seed, Text::nfc(entry.id), Text::nfc(entry.familyName), Text::nfc(entry.variationName));
    // Mixing in whether a URL is present keeps an absent URL apart from a present one before the
    // URL itself is hashed.
    seed = qHashMulti(seed, entry.familyURL.has_value());
    if (entry.familyURL)
        seed = qHashMulti(seed, *entry.familyURL);
    return qHashMulti(seed, entry.isActiveOnMac, entry.hasLocalFile);
}
