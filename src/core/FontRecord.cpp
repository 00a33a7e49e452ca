#include "core/FontRecord.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace FontClasses {

std::optional<FontClass> fromRaw(qint64 raw)
{
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return static_cast<FontClass>(raw);
}

QString label(FontClass fontClass)
{
    switch (fontClass) {
    case FontClass::sans: return QCoreApplication::translate("FontClass", "Sans serif");
    case FontClass::serif: return QCoreApplication::translate("FontClass", "Serif");
    case FontClass::slab: return QCoreApplication::translate("FontClass", "Slab");
    case FontClass::mono: return QCoreApplication::translate("FontClass", "Monospace");
    case FontClass::script: return QCoreApplication::translate("FontClass", "Script");
    case FontClass::display: return QCoreApplication::translate("FontClass", "Display");
    case FontClass::decorative: return QCoreApplication::translate("FontClass", "Fantaisie");
    case FontClass::unknown: break;
    }
    return QCoreApplication::translate("FontClass", "Non classée");
}

}  // namespace FontClasses

namespace EmbeddingRightsInfo {

EmbeddingRights fromFsType(quint16 fsType)
{
    if (fsType & 0x0002)
        return EmbeddingRights::restricted;
    if (fsType & 0x0004)
        return EmbeddingRights::previewAndPrint;
    if (fsType & 0x0008)
        return EmbeddingRights::editable;
    if (fsType & 0x0001)
        return EmbeddingRights::unknown;
    return EmbeddingRights::installable;
}

QString label(EmbeddingRights rights)
{
    switch (rights) {
    case EmbeddingRights::installable: return QCoreApplication::translate("EmbeddingRights", "Intégration libre");
    case EmbeddingRights::restricted: return QCoreApplication::translate("EmbeddingRights", "Intégration interdite");
    case EmbeddingRights::previewAndPrint:
        return QCoreApplication::translate("EmbeddingRights", "Aperçu et impression seulement");
    case EmbeddingRights::editable: return QCoreApplication::translate("EmbeddingRights", "Intégration modifiable");
    case EmbeddingRights::unknown: break;
    }
    return QCoreApplication::translate("EmbeddingRights", "Inconnu");
}

}  // namespace EmbeddingRightsInfo

int FontRecord::cssWeight() const
{
    // A weight that is not a number counts as regular rather than reaching the integer conversion.
    const double w = std::isnan(weight) ? 0.0 : std::clamp(weight, -1.0, 1.0);
    const double x = w <= 0 ? w * 300 : w * 500;
    // std::round rounds halves away from zero; the small epsilon keeps a value that should be a half but
    // lands a hair below it in binary (a weight stored as a decimal fraction) on the half.
    const double v = (x + 400) / 100;
    return static_cast<int>(std::round(v + (v >= 0 ? 1e-9 : -1e-9))) * 100;
}

namespace {

void putOptional(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

template <typename T>
bool readNumber(const QJsonObject& object, const char* key, T& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    if constexpr (std::is_floating_point_v<T>)
        out = value.toDouble();
    else
        out = static_cast<T>(value.toInteger());
    return true;
}

bool readBool(const QJsonObject& object, const char* key, bool& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool readString(const QJsonObject& object, const char* key, QString& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readOptional(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

}  // namespace

QJsonObject FontRecord::toJson() const
{
    QJsonObject object{
        {QStringLiteral("postScriptName"), postScriptName},
        {QStringLiteral("family"), family},
        {QStringLiteral("style"), style},
        {QStringLiteral("filePath"), filePath},
        {QStringLiteral("mtime"), mtime},
        {QStringLiteral("fileSize"), fileSize},
        {QStringLiteral("weight"), weight},
        {QStringLiteral("width"), width},
        {QStringLiteral("slant"), slant},
        {QStringLiteral("symbolicTraits"), static_cast<qint64>(symbolicTraits)},
        {QStringLiteral("isVariable"), isVariable},
        {QStringLiteral("isMonospace"), isMonospace},
        {QStringLiteral("isColor"), isColor},
        {QStringLiteral("isItalic"), isItalic},
        {QStringLiteral("xHeightRatio"), xHeightRatio},
        {QStringLiteral("capHeightRatio"), capHeightRatio},
        {QStringLiteral("glyphCount"), glyphCount},
        {QStringLiteral("classification"), FontClasses::raw(classification)},
        // JSON numbers are doubles: a mask above 2^53 would lose bits, so it is written as its bit pattern
        // in a signed 64-bit integer, which QJsonValue keeps exactly.
        {QStringLiteral("scriptMask"), static_cast<qint64>(scriptMask)},
        {QStringLiteral("fsType"), static_cast<qint64>(fsType)},
    };
    putOptional(object, "version", version);
    putOptional(object, "foundry", foundry);
    putOptional(object, "designer", designer);
    putOptional(object, "licenseURL", licenseURL);
    putOptional(object, "copyrightNotice", copyrightNotice);
    return object;
}

std::optional<FontRecord> FontRecord::fromJson(const QJsonObject& object)
{
    FontRecord r;
    qint64 classification = 0;
    qint64 mask = 0;
    const bool ok = readString(object, "postScriptName", r.postScriptName) && readString(object, "family", r.family)
        && readString(object, "style", r.style) && readString(object, "filePath", r.filePath)
        && readNumber(object, "mtime", r.mtime) && readNumber(object, "fileSize", r.fileSize)
        && readNumber(object, "weight", r.weight) && readNumber(object, "width", r.width)
        && readNumber(object, "slant", r.slant) && readNumber(object, "symbolicTraits", r.symbolicTraits)
        && readBool(object, "isVariable", r.isVariable) && readBool(object, "isMonospace", r.isMonospace)
        && readBool(object, "isColor", r.isColor) && readBool(object, "isItalic", r.isItalic)
        && readNumber(object, "xHeightRatio", r.xHeightRatio) && readNumber(object, "capHeightRatio", r.capHeightRatio)
        && readNumber(object, "glyphCount", r.glyphCount) && readNumber(object, "classification", classification)
        && readNumber(object, "scriptMask", mask) && readOptional(object, "version", r.version)
        && readOptional(object, "foundry", r.foundry) && readOptional(object, "designer", r.designer)
        && readOptional(object, "licenseURL", r.licenseURL)
        && readOptional(object, "copyrightNotice", r.copyrightNotice) && readNumber(object, "fsType", r.fsType);
    if (!ok)
        return std::nullopt;
    const auto fontClass = FontClasses::fromRaw(classification);
    if (!fontClass)
        return std::nullopt;
    r.classification = *fontClass;
    r.scriptMask = static_cast<quint64>(mask);
    return r;
}

namespace {
size_t hashOptional(size_t seed, const std::optional<QString>& text)
{
    seed = qHashMulti(seed, text.has_value());
    return text ? qHashMulti(seed, *text) : seed;
}
}  // namespace

size_t qHash(const FontRecord& r, size_t seed)
{
    seed = qHashMulti(seed, r.postScriptName, r.family, r.style, r.filePath, r.mtime, r.fileSize, r.weight, r.width,
                      r.slant, r.symbolicTraits, r.isVariable, r.isMonospace, r.isColor, r.isItalic);
    seed = qHashMulti(seed, r.xHeightRatio, r.capHeightRatio, r.glyphCount, FontClasses::raw(r.classification),
                      r.scriptMask);
    for (const auto* text : {&r.version, &r.foundry, &r.designer, &r.licenseURL, &r.copyrightNotice})
        seed = hashOptional(seed, *text);
    return qHashMulti(seed, r.fsType);
}

bool containsFlag(const QList<FontRecord>& records, FontRecordFlag flag)
{
    return std::any_of(records.begin(), records.end(), [flag](const FontRecord& r) { return r.*flag; });
}
