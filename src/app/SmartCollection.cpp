/*
 * Equality and hashing for saved filter sets.
 */
#include "app/SmartCollection.h"

#include "platform/Text.h"

#include <QHashFunctions>

bool SmartCollection::operator==(const SmartCollection& other) const
{
    return Text::canonicallyEqual(id, other.id) && Text::canonicallyEqual(name, other.name) && filters == other.filters;
}

size_t qHash(const SmartCollection& collection, size_t seed)
{
    // Only the NFC id is hashed, so collections that share an id but differ in name still hash
    // alike.
    return qHash(Text::nfc(collection.id), seed);
}
