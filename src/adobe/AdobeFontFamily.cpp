/*
 * Derives a family's page address and active count from its entries, and gives families an
 * equality and a hash that agree: the name by its canonical form, then the entries in order.
 */
#include "adobe/AdobeFontFamily.h"

#include "platform/Text.h"

#include <QHashFunctions>

#include <algorithm>

std::optional<QUrl> AdobeFontFamily::familyURL() const
{
    for (const AdobeFontEntry& entry : entries) {
        if (entry.familyURL)
            return entry.familyURL;
    }
    return std::nullopt;
}

qsizetype AdobeFontFamily::activeCount() const
{
    return std::count_if(
        entries.cbegin(), entries.cend(), [](const AdobeFontEntry& entry) { return entry.isActiveOnMac; });
}

bool AdobeFontFamily::operator==(const AdobeFontFamily& other) const
{
    return Text::canonicallyEqual(name, other.name) && entries == other.entries;
}

size_t qHash(const AdobeFontFamily& family, size_t seed)
{
    seed = qHashMulti(seed, Text::nfc(family.name));
    // Each entry's hash is chained in list order, so the same entries in another order hash
    // differently, just as == on the lists tells them apart.
    for (const AdobeFontEntry& entry : family.entries)
        seed = qHashMulti(seed, qHash(entry));
    return seed;
}
