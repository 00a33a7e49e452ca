#include "library/MigrationManifest.h"

#include "library/GlyphoraJson.h"
#include "platform/DataFile.h"
#include "platform/Paths.h"
#include "platform/Sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

std::optional<QString> stringMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> integerMember(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (std::floor(number) != number || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return value.toInteger();
}

std::optional<QDateTime> dateMember(const QJsonObject& object, const char* key)
{
    const auto text = stringMember(object, key);
    if (!text)
        return std::nullopt;
    return GlyphoraJson::parseIsoDate(*text);
}

} // namespace

QJsonObject MigrationManifest::Entry::toJson() const
{
    return QJsonObject {
        { QStringLiteral("originalPath"), originalPath },
        { QStringLiteral("managedPath"), managedPath },
        { QStringLiteral("sha256"), sha256 },
        { QStringLiteral("size"), size },
        { QStringLiteral("movedAt"), GlyphoraJson::isoDate(movedAt) },
    };
}

std::optional<MigrationManifest::Entry> MigrationManifest::Entry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto originalPath = stringMember(object, "originalPath");
    const auto managedPath = stringMember(object, "managedPath");
    const auto sha256 = stringMember(object, "sha256");
    const auto size = integerMember(object, "size");
    const auto movedAt = dateMember(object, "movedAt");
    if (!originalPath || !managedPath || !sha256 || !size || !movedAt)
        return std::nullopt;
    return Entry { *originalPath, *managedPath, *sha256, *size, *movedAt };
}

size_t qHash(const MigrationManifest::Entry& entry, size_t seed)
{
    return qHashMulti(
        seed, entry.originalPath, entry.managedPath, entry.sha256, entry.size, entry.movedAt.toMSecsSinceEpoch());
}

MigrationManifest MigrationManifest::fresh()
{
    MigrationManifest manifest;
    manifest.createdAt = QDateTime::currentDateTimeUtc();
    return manifest;
}

QString MigrationManifest::directory()
{
    const QString folder = Paths::dataFolder();
    Paths::ensureFolder(folder);
    return folder;
}

QString MigrationManifest::defaultPath()
{
    return directory() + QStringLiteral("/migration-manifest.json");
}

QJsonObject MigrationManifest::toJson() const
{
    QJsonArray list;
    for (const Entry& entry : entries)
        list.append(entry.toJson());
    QJsonObject object {
        { QStringLiteral("version"), version },
        { QStringLiteral("createdAt"), GlyphoraJson::isoDate(createdAt) },
        { QStringLiteral("entries"), list },
    };
    if (backupPath)
        object.insert(QStringLiteral("backupPath"), *backupPath);
    return object;
}

std::optional<MigrationManifest> MigrationManifest::fromJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto version = integerMember(object, "version");
    const auto createdAt = dateMember(object, "createdAt");
    const QJsonValue entriesValue = object.value(QLatin1String("entries"));
    if (!version || !createdAt || !entriesValue.isArray())
        return std::nullopt;

    MigrationManifest manifest;
    manifest.version = *version;
    manifest.createdAt = *createdAt;
    const QJsonValue backup = object.value(QLatin1String("backupPath"));
    if (backup.isString())
        manifest.backupPath = backup.toString();
    else if (!backup.isUndefined() && !backup.isNull())
        return std::nullopt;
    for (const QJsonValue& item : entriesValue.toArray()) {
        const auto entry = Entry::fromJson(item);
        if (!entry)
            return std::nullopt;
        manifest.entries.append(*entry);
    }
    return manifest;
}

MigrationManifest MigrationManifest::load(const std::optional<QString>& path)
{
    return loadChecked(path).manifest;
}

MigrationManifest::Loaded MigrationManifest::loadChecked(const std::optional<QString>& path)
{
    const QString location = path.value_or(defaultPath());
    const QFileInfo info(location);
    if (!info.exists() && !info.isSymLink())
        return { fresh(), false };
    // A FIFO or a device in its place is unreadable at once, never waited on.
    const DataFile::Contents contents = DataFile::read(location, kMaximumFileSize);
    if (!contents.isRead())
        return { fresh(), true };
    const auto manifest = fromJson(contents.bytes);
    if (!manifest)
        return { fresh(), true };
    return { *manifest, false };
}

QByteArray MigrationManifest::encodedEntry(const Entry& entry)
{
    // Members in sorted key order, indented as the entries' list nests them.
    QByteArray out("    {\n      \"managedPath\" : ");
    GlyphoraJson::appendString(out, entry.managedPath);
    out.append(",\n      \"movedAt\" : ");
    GlyphoraJson::appendString(out, GlyphoraJson::isoDate(entry.movedAt));
    out.append(",\n      \"originalPath\" : ");
    GlyphoraJson::appendString(out, entry.originalPath);
    out.append(",\n      \"sha256\" : ");
    GlyphoraJson::appendString(out, entry.sha256);
    out.append(",\n      \"size\" : ");
    out.append(QByteArray::number(entry.size));
    out.append("\n    }");
    return out;
}

QByteArray MigrationManifest::encodedWith(const QList<QByteArray>& encodedEntries) const
{
    qsizetype size = 256;
    for (const QByteArray& entry : encodedEntries)
        size += entry.size() + 2;
    QByteArray out;
    out.reserve(size);
    out.append("{\n");
    if (backupPath) {
        out.append("  \"backupPath\" : ");
        GlyphoraJson::appendString(out, *backupPath);
        out.append(",\n");
    }
    out.append("  \"createdAt\" : ");
    GlyphoraJson::appendString(out, GlyphoraJson::isoDate(createdAt));
    if (encodedEntries.isEmpty()) {
        out.append(",\n  \"entries\" : [],\n");
    } else {
        out.append(",\n  \"entries\" : [\n");
        for (qsizetype i = 0; i < encodedEntries.size(); ++i) {
            out.append(encodedEntries.at(i));
            out.append(i + 1 < encodedEntries.size() ? ",\n" : "\n");
        }
        out.append("  ],\n");
    }
    out.append("  \"version\" : ");
    out.append(QByteArray::number(version));
    out.append("\n}");
    return out;
}

QByteArray MigrationManifest::encoded() const
{
    QList<QByteArray> encodedEntries;
    encodedEntries.reserve(entries.size());
    for (const Entry& entry : entries)
        encodedEntries.append(encodedEntry(entry));
    return encodedWith(encodedEntries);
}

std::optional<QString> MigrationManifest::save(const std::optional<QString>& path) const
{
    return GlyphoraJson::writeAtomically(path.value_or(defaultPath()), encoded());
}

std::optional<QString> MigrationManifest::hash(const QString& path)
{
    return Sha256::ofFile(path);
}
