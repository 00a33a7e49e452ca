/*
 * Gives a watched folder its equality, hash and JSON form; equality takes id and path as
 * canonically equivalent text, and the hash takes their NFC forms to agree with it.
 */
#include "library/WatchedFolder.h"

#include "platform/Text.h"

#include <QHashFunctions>

bool WatchedFolder::operator==(const WatchedFolder& other) const
{
    return autoActivate == other.autoActivate && isManagedLibrary == other.isManagedLibrary
        && Text::canonicallyEqual(id, other.id) && Text::canonicallyEqual(path, other.path);
}

QJsonObject WatchedFolder::toJson() const
{
    return QJsonObject {
        { QStringLiteral("autoActivate"), autoActivate },
        { QStringLiteral("id"), id },
        { QStringLiteral("isManagedLibrary"), isManagedLibrary },
        { QStringLiteral("path"), path },
    };
}

std::optional<WatchedFolder> WatchedFolder::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue path = object.value(QLatin1String("path"));
    const QJsonValue autoActivate = object.value(QLatin1String("autoActivate"));
    const QJsonValue isManagedLibrary = object.value(QLatin1String("isManagedLibrary"));
    // A missing key reads as undefined, which is neither string nor bool, so an incomplete object
    // is rejected rather than given defaults.
    if (!id.isString() || !path.isString() || !autoActivate.isBool() || !isManagedLibrary.isBool())
        return std::nullopt;
    return WatchedFolder { id.toString(), path.toString(), autoActivate.toBool(), isManagedLibrary.toBool() };
}

size_t qHash(const WatchedFolder& folder, size_t seed)
{
    // Hashing the NFC forms gives two folders equal under canonical equivalence the same hash, as
    // QHash and QSet lookups need.
    return qHashMulti(seed, Text::nfc(folder.id), Text::nfc(folder.path), folder.autoActivate, folder.isManagedLibrary);
}
