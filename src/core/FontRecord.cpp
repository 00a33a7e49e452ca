/*
 * Gives face records their labels, CSS weight, JSON form and hash. The JSON both ways and the hash
 * walk the field table FontRecordFields::all, and each field's Kind picks how its value is
 * written, read and hashed. A compile-time check ties that table to the struct's member order.
 * toJson leaves out absent optional texts and a 0 added field, which fromJson reads back as they
 * were and the hash skips the same way. fromJson gives up on the whole record at the first field
 * whose value fails its kind.
 */
#include "core/FontRecord.h"

#include "core/FontRecordFields.h"

#include <QCoreApplication>
#include <QHashFunctions>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>

namespace FontClasses {

// Only 0…7 gives a class. Any other value, such as 8 or −1, gives nothing, and fromJson then
// rejects the whole record.
std::optional<FontClass> fromRaw(qint64 raw)
{
    if (raw < 0 || raw > 7)
        return std::nullopt;
    return static_cast<FontClass>(raw);
}

// FontClass::unknown breaks out of the switch, so it shares the fallback label with any value the
// switch does not name.
QString label(FontClass fontClass)
{
    switch (fontClass) {
    case FontClass::sans:
        return QCoreApplication::translate("FontClass", "Sans serif");
    case FontClass::serif:
        return QCoreApplication::translate("FontClass", "Serif");
    case FontClass::slab:
        return QCoreApplication::translate("FontClass", "Slab");
    case FontClass::mono:
        return QCoreApplication::translate("FontClass", "Monospace");
    case FontClass::script:
        return QCoreApplication::translate("FontClass", "Script");
    case FontClass::display:
        return QCoreApplication::translate("FontClass", "Display");
    case FontClass::decorative:
        return QCoreApplication::translate("FontClass", "Fantaisie");
    case FontClass::unknown:
        break;
    }
    return QCoreApplication::translate("FontClass", "Non classée");
}

} // namespace FontClasses

namespace EmbeddingRightsInfo {

// The bits are tested in this order and the first one set wins. For example, 0x0006 gives
// restricted, 0x000C gives previewAndPrint, 0x0001 alone gives unknown, and 0 gives installable.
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

// EmbeddingRights::unknown shares the fallback label with any value the switch does not name.
QString label(EmbeddingRights rights)
{
    switch (rights) {
    case EmbeddingRights::installable:
        return QCoreApplication::translate("EmbeddingRights", "Intégration libre");
    case EmbeddingRights::restricted:
        return QCoreApplication::translate("EmbeddingRights", "Intégration interdite");
    case EmbeddingRights::previewAndPrint:
        return QCoreApplication::translate("EmbeddingRights", "Aperçu et impression seulement");
    case EmbeddingRights::editable:
        return QCoreApplication::translate("EmbeddingRights", "Intégration modifiable");
    case EmbeddingRights::unknown:
        break;
    }
    return QCoreApplication::translate("EmbeddingRights", "Inconnu");
}

} // namespace EmbeddingRightsInfo

int FontRecord::cssWeight() const
{
    // A weight that is not a number counts as regular rather than reaching the integer conversion.
    const double w = std::isnan(weight) ? 0.0 : std::clamp(weight, -1.0, 1.0);
    // Negative weights scale by 300 and positive ones by 500, so −1, 0 and 1 land on 100, 400 and
    // 900, and the clamp keeps the result within 100…900.
    const double x = w <= 0 ? w * 300 : w * 500;
    // std::round rounds halves away from zero; the small epsilon keeps a value that should be a half but
    // lands a hair below it in binary (a weight stored as a decimal fraction) on the half.
    const double v = (x + 400) / 100;
    // Example: weight −0.5 gives x = −150 and v = 2.5, which rounds to 3, giving 300. Weight 0.25
    // gives v = 5.25, which rounds to 5, giving 500.
    return static_cast<int>(std::round(v + (v >= 0 ? 1e-9 : -1e-9))) * 100;
}

namespace {

// The table of fields holds every member of the record, in the record's order: a member added to the
// struct stops this binding from compiling until the table has it in its place.
namespace fieldOrder {
// A default record exists only so that its bound members and the table's member pointers can be
// compared by address.
const FontRecord probe {};
// A structured binding must name exactly as many members as the struct has, so adding a member
// breaks this line.
const auto& [postScriptName, family, style, filePath, mtime, fileSize, weight, width, slant, symbolicTraits, isVariable,
    isMonospace, isColor, isItalic, xHeightRatio, capHeightRatio, glyphCount, classification, scriptMask, version,
    foundry, designer, licenseURL, copyrightNotice, fsType, fileInode]
    = probe;
// The bound members' addresses, in declaration order, are compared below with the table's entries
// at the same index.
constexpr std::array<const void*, 26> members { &postScriptName, &family, &style, &filePath, &mtime, &fileSize, &weight,
    &width, &slant, &symbolicTraits, &isVariable, &isMonospace, &isColor, &isItalic, &xHeightRatio, &capHeightRatio,
    &glyphCount, &classification, &scriptMask, &version, &foundry, &designer, &licenseURL, &copyrightNotice, &fsType,
    &fileInode };

template <std::size_t... I> constexpr bool tableFollowsMembers(std::index_sequence<I...>)
{
    return sizeof...(I) == members.size()
        && ((static_cast<const void*>(&(probe.*std::get<I>(FontRecordFields::all).member)) == members[I]) && ...);
}
static_assert(tableFollowsMembers(std::make_index_sequence<FontRecordFields::count>()),
    "every member of FontRecord has its line in FontRecordFields::all, in the members' order");
} // namespace fieldOrder

using FontRecordFields::Kind;

// The lambdas receive the field as a const reference, so the reference is stripped before the
// Field type's static kind is read.
template <typename Field> constexpr Kind kindOf = std::remove_cvref_t<Field>::kind;

// A bits value travels as its pattern cast to qint64, so a mask with its top bit set becomes a
// negative number.
template <Kind kind, typename T> QJsonValue jsonValue(const T& value)
{
    if constexpr (kind == Kind::bits || kind == Kind::addedBits)
        return static_cast<qint64>(value);
    else if constexpr (kind == Kind::fontClass)
        return FontClasses::raw(value);
    else
        return value;
}

// False when the value is not of the field's JSON type (or, for a class, not one of the classes).
template <Kind kind, typename T> bool readJson(const QJsonValue& value, T& out)
{
    // A missing key reads as undefined, which is not a string, so a required text that is absent
    // rejects the record.
    if constexpr (kind == Kind::text || kind == Kind::sharedText) {
        if (!value.isString())
            return false;
        out = value.toString();
    } else if constexpr (kind == Kind::optionalText) {
        // Both a missing key and a JSON null read as absent. Any other non-string value fails.
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return true;
        }
        if (!value.isString())
            return false;
        out = value.toString();
    } else if constexpr (kind == Kind::addedBits) {
        // A missing key reads 0, so JSON written before the field existed still loads. A null,
        // however, is not a number and fails.
        if (value.isUndefined()) {
            out = 0;
            return true;
        }
        if (!value.isDouble())
            return false;
        out = static_cast<T>(value.toInteger());
    } else if constexpr (kind == Kind::flag) {
        if (!value.isBool())
            return false;
        out = value.toBool();
    } else {
        if (!value.isDouble())
            return false;
        if constexpr (kind == Kind::real || kind == Kind::trait || kind == Kind::measure) {
            // No range is applied here: the number is taken as it stands.
            out = value.toDouble();
        } else if constexpr (kind == Kind::fontClass) {
            const std::optional<FontClass> fontClass = FontClasses::fromRaw(value.toInteger());
            if (!fontClass)
                return false;
            out = *fontClass;
        } else {
            // size, count and bits take the integer value, and a negative pattern casts back to
            // the unsigned bits it was written from. A number that is not whole reads as 0 through
            // toInteger rather than failing.
            out = static_cast<T>(value.toInteger());
        }
    }
    return true;
}

template <Kind kind, typename T> size_t hashValue(size_t seed, const T& value)
{
    if constexpr (kind == Kind::optionalText) {
        // An absent text differs from an empty one.
        seed = qHashMulti(seed, value.has_value());
        // An absent text hashes only the false flag, while an empty one hashes true and the empty
        // string, so the two give different hashes.
        return value ? qHashMulti(seed, *value) : seed;
    } else if constexpr (kind == Kind::addedBits) {
        // Not known hashes as before the field was added.
        return value != 0 ? qHashMulti(seed, value) : seed;
    } else if constexpr (kind == Kind::fontClass) {
        return qHashMulti(seed, FontClasses::raw(value));
    } else {
        return qHashMulti(seed, value);
    }
}

} // namespace

QJsonObject FontRecord::toJson() const
{
    QJsonObject object;
    FontRecordFields::forEach([&](const auto& field, int) {
        constexpr Kind kind = kindOf<decltype(field)>;
        const auto& value = this->*field.member;
        if constexpr (kind == Kind::optionalText) {
            // An absent optional text writes no key, which fromJson reads back as absent.
            if (value)
                object.insert(QLatin1String(field.key), *value);
        } else if constexpr (kind == Kind::addedBits) {
            // Not known is written as before the field was added.
            if (value != 0)
                object.insert(QLatin1String(field.key), jsonValue<kind>(value));
        } else {
            object.insert(QLatin1String(field.key), jsonValue<kind>(value));
        }
    });
    return object;
}

std::optional<FontRecord> FontRecord::fromJson(const QJsonObject& object)
{
    FontRecord record;
    // The record starts from its defaults. allOf stops at the first field that fails, and the
    // partly filled record is then discarded.
    const bool ok = FontRecordFields::allOf([&](const auto& field, int) {
        return readJson<kindOf<decltype(field)>>(object.value(QLatin1String(field.key)), record.*field.member);
    });
    if (!ok)
        return std::nullopt;
    return record;
}

size_t qHash(const FontRecord& record, size_t seed)
{
    // The seed is threaded through every field in table order, so the same values always give the
    // same hash.
    FontRecordFields::forEach(
        [&](const auto& field, int) { seed = hashValue<kindOf<decltype(field)>>(seed, record.*field.member); });
    return seed;
}

bool containsFlag(const QList<FontRecord>& records, FontRecordFlag flag)
{
    // The flag is a pointer to a bool member, read on each record; an empty list gives false.
    return std::any_of(records.begin(), records.end(), [flag](const FontRecord& r) { return r.*flag; });
}
