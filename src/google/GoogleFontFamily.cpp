/*
 * Converts a catalogue family record to and from the JSON form of the local cache, and derives the
 * shown name, the translated category and the CSS axis request from its fields. fromJson accepts a
 * record only when every required key has its JSON type, so a list written through toJson reads
 * back whole; stringArray and toArray carry the string lists each way. cssStyleSpec reads weights
 * from the variant keys through DecimalText and picks one with nearest400.
 */
#include "google/GoogleFontFamily.h"

#include "google/DecimalText.h"
#include "google/JsonNumber.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>

namespace {

// The candidate nearest to 400; on equal distance the earlier one.
std::optional<qint64> nearest400(const QList<qint64>& candidates)
{
    // An empty list gives nothing. The strict "<" keeps the earlier value on a tie: {300, 500} are
    // both 100 from 400, so 300 wins. The values come from DecimalText, which refuses magnitudes
    // of 2^62 or more, so value - 400 cannot overflow.
    std::optional<qint64> best;
    for (const qint64 value : candidates) {
        if (!best || std::abs(value - 400) < std::abs(*best - 400))
            best = value;
    }
    return best;
}

std::optional<QStringList> stringArray(const QJsonValue& value)
{
    // A missing key is not an array either, so an absent list fails like a mistyped one.
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    const QJsonArray array = value.toArray();
    result.reserve(array.size());
    for (const QJsonValue& item : array) {
        // One non-string item rejects the whole list rather than dropping that item.
        if (!item.isString())
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

QJsonArray toArray(const QStringList& list)
{
    QJsonArray array;
    for (const QString& text : list)
        array.append(text);
    return array;
}

} // namespace

const QString& GoogleFontFamily::shownName() const
{
    // A present but empty display name falls back to the family. The result is a reference into
    // this object, valid only while the object lives.
    return displayName && !displayName->isEmpty() ? *displayName : family;
}

std::optional<QString> GoogleFontFamily::cssStyleSpec() const
{
    // Only the exact key "400" stops the search. A family with only "400i" still gets a spec.
    if (variants.contains(QStringLiteral("400")))
        return std::nullopt;
    QList<qint64> upright;
    QList<qint64> italic;
    for (const QString& variant : variants) {
        // "700i" gives italic weight 700. "i" alone leaves an empty number, which DecimalText
        // refuses. Words such as "regular" are skipped. A sign is allowed, so "-5" counts as
        // upright -5.
        const bool isItalic = variant.endsWith(QLatin1Char('i'));
        const QStringView number = isItalic ? QStringView(variant).chopped(1) : QStringView(variant);
        if (const std::optional<qint64> value = DecimalText::value(number, true))
            (isItalic ? italic : upright).append(*value);
    }
    // Upright wins even when an italic lies nearer 400: {"300", "400i"} gives "wght@300".
    if (const std::optional<qint64> weight = nearest400(upright))
        return QStringLiteral("wght@") + QString::number(*weight);
    if (const std::optional<qint64> weight = nearest400(italic))
        return QStringLiteral("ital,wght@1,") + QString::number(*weight);
    return std::nullopt;
}

QString GoogleFontFamily::categoryLabel() const
{
    // Matches are exact and case-sensitive. "sans serif" is unknown and comes back untranslated.
    if (category == QLatin1String("Sans Serif"))
        return tr("Sans serif");
    if (category == QLatin1String("Serif"))
        return tr("Serif");
    if (category == QLatin1String("Display"))
        return tr("Display");
    if (category == QLatin1String("Handwriting"))
        return tr("Manuscrite");
    if (category == QLatin1String("Monospace"))
        return tr("Monospace");
    return category;
}

QJsonObject GoogleFontFamily::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("family"), family);
    // An empty display name is still written, so it reads back as present and empty, not as
    // absent.
    if (displayName)
        object.insert(QStringLiteral("displayName"), *displayName);
    object.insert(QStringLiteral("category"), category);
    object.insert(QStringLiteral("popularity"), popularity);
    object.insert(QStringLiteral("trending"), trending);
    object.insert(QStringLiteral("dateAdded"), dateAdded);
    object.insert(QStringLiteral("designers"), toArray(designers));
    object.insert(QStringLiteral("variants"), toArray(variants));
    object.insert(QStringLiteral("isVariable"), isVariable);
    object.insert(QStringLiteral("isNoto"), isNoto);
    return object;
}

std::optional<GoogleFontFamily> GoogleFontFamily::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue familyValue = object.value(QLatin1String("family"));
    const QJsonValue displayNameValue = object.value(QLatin1String("displayName"));
    const QJsonValue categoryValue = object.value(QLatin1String("category"));
    // These are kept as optionals here. A missing whole number fails the record in the check
    // below, not at this point.
    const std::optional<qint64> popularity = JsonNumber::whole(object.value(QLatin1String("popularity")));
    const std::optional<qint64> trending = JsonNumber::whole(object.value(QLatin1String("trending")));
    const QJsonValue dateAddedValue = object.value(QLatin1String("dateAdded"));
    std::optional<QStringList> designers = stringArray(object.value(QLatin1String("designers")));
    std::optional<QStringList> variants = stringArray(object.value(QLatin1String("variants")));
    const QJsonValue isVariableValue = object.value(QLatin1String("isVariable"));
    const QJsonValue isNotoValue = object.value(QLatin1String("isNoto"));
    // An absent or null displayName is no name; any other type fails the whole record.
    const bool displayNameAbsent = displayNameValue.isUndefined() || displayNameValue.isNull();
    // Every field is checked before any is assigned, so a partly valid record never yields a
    // result.
    if (!familyValue.isString() || !(displayNameAbsent || displayNameValue.isString()) || !categoryValue.isString()
        || !popularity || !trending || !dateAddedValue.isString() || !designers || !variants
        || !isVariableValue.isBool() || !isNotoValue.isBool())
        return std::nullopt;

    GoogleFontFamily result;
    result.family = familyValue.toString();
    if (!displayNameAbsent)
        result.displayName = displayNameValue.toString();
    result.category = categoryValue.toString();
    result.popularity = *popularity;
    result.trending = *trending;
    result.dateAdded = dateAddedValue.toString();
    result.designers = std::move(*designers);
    result.variants = std::move(*variants);
    result.isVariable = isVariableValue.toBool();
    result.isNoto = isNotoValue.toBool();
    return result;
}

size_t qHash(const GoogleFontFamily& family, size_t seed)
{
    // Presence is mixed in before the name. An absent display name and an empty one therefore feed
    // different input, as operator== also tells them apart.
    seed = qHashMulti(seed, family.family, family.displayName.has_value());
    if (family.displayName)
        seed = qHash(*family.displayName, seed);
    // The remaining fields follow in declaration order, matching the defaulted equality.
    return qHashMulti(seed, family.category, family.popularity, family.trending, family.dateAdded, family.designers,
        family.variants, family.isVariable, family.isNoto);
}
