#include "app/Filters.h"

#include "platform/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// A JSON string literal, escaped the way the JSON writer escapes strings.
QByteArray quoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

const char* boolText(bool value) { return value ? "true" : "false"; }

// The integer a JSON number stands for, when it is a whole number inside [min, max].
std::optional<qint64> integerValue(const QJsonValue& value, double min, double max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double int64End = 9223372036854775808.0;  // 2^63, the first double outside qint64
    if (!std::isfinite(number) || std::floor(number) != number || number < min || number > max
        || number >= int64End)
        return std::nullopt;
    // Integers the parser kept exact come back exact; the double only serves the checks above.
    return value.toInteger(static_cast<qint64>(number));
}

template <typename T>
using Reader = bool (*)(const QJsonValue&, T&);

// Missing and null keep the default; any other value must read, or the whole value is rejected.
template <typename T>
bool readKey(const QJsonObject& object, const char* key, T& field, Reader<T> read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    return read(value, field);
}

bool readString(const QJsonValue& value, QString& field)
{
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool readBool(const QJsonValue& value, bool& field)
{
    if (!value.isBool())
        return false;
    field = value.toBool();
    return true;
}

bool readClasses(const QJsonValue& value, std::set<FontClass>& field)
{
    if (!value.isArray())
        return false;
    std::set<FontClass> classes;
    for (const QJsonValue& item : value.toArray()) {
        const auto raw = integerValue(item, 0, 7);
        if (!raw)
            return false;
        classes.insert(*FontClasses::fromRaw(*raw));
    }
    field = std::move(classes);
    return true;
}

bool readLanguageBits(const QJsonValue& value, quint64& field)
{
    // The mask covers the coverage table's 43 rows, so every value the writer produces is exact here.
    const auto bits = integerValue(value, 0, static_cast<double>(std::numeric_limits<qint64>::max()));
    if (!bits)
        return false;
    field = static_cast<quint64>(*bits);
    return true;
}

bool readWeightRange(const QJsonValue& value, Filters::WeightRange& field)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    if (array.size() != 2)
        return false;
    constexpr double limit = 9007199254740992.0;  // 2^53: larger whole numbers are not exact in JSON
    const auto lower = integerValue(array.at(0), -limit, limit);
    const auto upper = integerValue(array.at(1), -limit, limit);
    if (!lower || !upper || *lower > *upper)
        return false;
    field = {*lower, *upper};
    return true;
}

bool readTags(const QJsonValue& value, QSet<QString>& field)
{
    if (!value.isArray())
        return false;
    QSet<QString> tags;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return false;
        tags.insert(Text::nfc(item.toString()));
    }
    field = std::move(tags);
    return true;
}

}  // namespace

bool Filters::isActive() const { return !(*this == Filters()); }

bool Filters::operator==(const Filters& other) const
{
    return Text::canonicallyEqual(search, other.search) && classes == other.classes
        && onlyVariable == other.onlyVariable && onlyMonospace == other.onlyMonospace && onlyColor == other.onlyColor
        && onlyItalic == other.onlyItalic && hideItalic == other.hideItalic && languageBits == other.languageBits
        && weightRange == other.weightRange && riskyLicenseOnly == other.riskyLicenseOnly
        && Text::canonicallyEqual(requiredGlyphs, other.requiredGlyphs)
        && (tags == other.tags || Text::nfcSet(tags) == Text::nfcSet(other.tags));
}

QByteArray Filters::toJson() const
{
    QByteArray classList;
    for (const FontClass fontClass : classes) {
        if (!classList.isEmpty())
            classList += ',';
        classList += QByteArray::number(FontClasses::raw(fontClass));
    }
    QByteArray tagList;
    for (const QString& tag : tags) {
        if (!tagList.isEmpty())
            tagList += ',';
        tagList += quoted(tag);
    }
    QByteArray json;
    json += "{\"search\":" + quoted(search);
    json += ",\"classes\":[" + classList + ']';
    json += QByteArray(",\"onlyVariable\":") + boolText(onlyVariable);
    json += QByteArray(",\"onlyMonospace\":") + boolText(onlyMonospace);
    json += QByteArray(",\"onlyColor\":") + boolText(onlyColor);
    json += QByteArray(",\"onlyItalic\":") + boolText(onlyItalic);
    json += QByteArray(",\"hideItalic\":") + boolText(hideItalic);
    json += ",\"languageBits\":" + QByteArray::number(languageBits);
    json += ",\"weightRange\":[" + QByteArray::number(weightRange.lower) + ',' + QByteArray::number(weightRange.upper)
        + ']';
    json += QByteArray(",\"riskyLicenseOnly\":") + boolText(riskyLicenseOnly);
    json += ",\"requiredGlyphs\":" + quoted(requiredGlyphs);
    json += ",\"tags\":[" + tagList + "]}";
    return json;
}

std::optional<Filters> Filters::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Filters filters;
    const bool ok = readKey<QString>(object, "search", filters.search, readString)
        && readKey<std::set<FontClass>>(object, "classes", filters.classes, readClasses)
        && readKey<bool>(object, "onlyVariable", filters.onlyVariable, readBool)
        && readKey<bool>(object, "onlyMonospace", filters.onlyMonospace, readBool)
        && readKey<bool>(object, "onlyColor", filters.onlyColor, readBool)
        && readKey<bool>(object, "onlyItalic", filters.onlyItalic, readBool)
        && readKey<bool>(object, "hideItalic", filters.hideItalic, readBool)
        && readKey<quint64>(object, "languageBits", filters.languageBits, readLanguageBits)
        && readKey<WeightRange>(object, "weightRange", filters.weightRange, readWeightRange)
        && readKey<bool>(object, "riskyLicenseOnly", filters.riskyLicenseOnly, readBool)
        && readKey<QString>(object, "requiredGlyphs", filters.requiredGlyphs, readString)
        && readKey<QSet<QString>>(object, "tags", filters.tags, readTags);
    if (!ok)
        return std::nullopt;
    return filters;
}
