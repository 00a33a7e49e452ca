/*
 * Compares, writes, parses and summarizes the library filters. The Boolean filters come from the
 * kFlags table of member pointers, so equality, toJson, fromJson and summary each loop over it,
 * placing each flag before the languages or after the weight range. Static checks tie the table to
 * the struct's Boolean members. toJson writes every key in a fixed order by hand. fromJson accepts
 * any subset of keys, but rejects the whole object when a present value has the wrong type or
 * range.
 */
#include "app/Filters.h"

#include "core/ScriptCoverage.h"
#include "platform/Text.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

namespace {

// Where a Boolean filter stands among the other filters, in the JSON and in the summary alike.
enum class FlagPlace { beforeLanguages, afterWeightRange };

// The Boolean filters, each written once: its member, its JSON key and its words in the summary. Equality,
// the JSON both ways and the summary are made from this table, in its order within each place.
struct Flag {
    bool Filters::*member;
    const char* key;
    const char* clause; // translated in the "Filters" context
    // Decides which appendFlags pass writes the flag, in toJson and in summary alike.
    FlagPlace place;
};

constexpr Flag kFlags[] = {
    { &Filters::onlyVariable, "onlyVariable", QT_TRANSLATE_NOOP("Filters", "variables"), FlagPlace::beforeLanguages },
    { &Filters::onlyMonospace, "onlyMonospace", QT_TRANSLATE_NOOP("Filters", "monospace"), FlagPlace::beforeLanguages },
    { &Filters::onlyColor, "onlyColor", QT_TRANSLATE_NOOP("Filters", "couleur"), FlagPlace::beforeLanguages },
    { &Filters::onlyItalic, "onlyItalic", QT_TRANSLATE_NOOP("Filters", "italiques"), FlagPlace::beforeLanguages },
    { &Filters::hideItalic, "hideItalic", QT_TRANSLATE_NOOP("Filters", "sans italiques"), FlagPlace::beforeLanguages },
    { &Filters::riskyLicenseOnly, "riskyLicenseOnly", QT_TRANSLATE_NOOP("Filters", "licence restrictive"),
        FlagPlace::afterWeightRange },
};

// Every Boolean member of the filters has its line in the table: a member added to the struct stops this
// binding from compiling until it is looked at, and a Boolean one fails the count until it has its line.
template <typename... Members>
constexpr std::size_t kBooleans = (std::size_t(std::is_same_v<std::remove_cvref_t<Members>, bool>) + ...);

[[maybe_unused]] void everyBooleanFilterIsInTheTable(const Filters& filters)
{
    // decltype of each bound name gives the member's declared type, const-qualified here.
    // kBooleans strips that before testing for bool.
    const auto& [search, classes, onlyVariable, onlyMonospace, onlyColor, onlyItalic, hideItalic, languageBits,
        weightRange, riskyLicenseOnly, requiredGlyphs, tags]
        = filters;
    static_assert(kBooleans<decltype(search), decltype(classes), decltype(onlyVariable), decltype(onlyMonospace),
                      decltype(onlyColor), decltype(onlyItalic), decltype(hideItalic), decltype(languageBits),
                      decltype(weightRange), decltype(riskyLicenseOnly), decltype(requiredGlyphs),
                      decltype(tags)> == std::size(kFlags));
}

constexpr bool flagsAreDistinct()
{
    // The count check alone would pass a table that lists one member twice and another never. This
    // check catches the duplicate.
    for (std::size_t i = 0; i < std::size(kFlags); ++i) {
        for (std::size_t j = i + 1; j < std::size(kFlags); ++j) {
            if (kFlags[i].member == kFlags[j].member)
                return false;
        }
    }
    return true;
}
static_assert(flagsAreDistinct());

QString translated(const char* text)
{
    return QCoreApplication::translate("Filters", text);
}

// A JSON string literal, escaped the way the JSON writer escapes strings.
QByteArray quoted(const QString& text)
{
    // The text is wrapped in a one-element array, written, and the brackets stripped. This gives
    // the string exactly as Qt's writer escapes it: ["a\"b"] becomes "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

// The integer a JSON number stands for, when it is a whole number inside [min, max].
std::optional<qint64> integerValue(const QJsonValue& value, double min, double max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // A double at or above this would overflow the cast to qint64 below.
    constexpr double int64End = 9223372036854775808.0; // 2^63, the first double outside qint64
    // Rejects NaN, infinity, fractions and values outside the caller's range: 3.0 passes, while
    // 3.5, and -1 against a min of 0, do not.
    if (!std::isfinite(number) || std::floor(number) != number || number < min || number > max || number >= int64End)
        return std::nullopt;
    // Integers the parser kept exact come back exact; the double only serves the checks above.
    return value.toInteger(static_cast<qint64>(number));
}

template <typename T> using Reader = bool (*)(const QJsonValue&, T&);

// Missing and null keep the default; any other value must read, or the whole value is rejected.
template <typename T> bool readKey(const QJsonObject& object, const char* key, T& field, Reader<T> read)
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
        // A non-integer, or a raw class value outside 0 to 7, rejects the whole filter.
        const auto raw = integerValue(item, 0, 7);
        if (!raw)
            return false;
        classes.insert(*FontClasses::fromRaw(*raw));
    }
    // The field is replaced only after every item has been read.
    field = std::move(classes);
    return true;
}

// Negative or fractional masks are rejected. The upper bound is qint64's maximum because
// integerValue reads through qint64.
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
    constexpr double limit = 9007199254740992.0; // 2^53: larger whole numbers are not exact in JSON
    const auto lower = integerValue(array.at(0), -limit, limit);
    const auto upper = integerValue(array.at(1), -limit, limit);
    // Both ends must be whole numbers in order: [100, 900] reads, while [900, 100] or [100] is
    // rejected.
    if (!lower || !upper || *lower > *upper)
        return false;
    field = { *lower, *upper };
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
        // Tags are normalized to NFC as they are read, so a composed and a decomposed é become one
        // tag.
        tags.insert(Text::nfc(item.toString()));
    }
    field = std::move(tags);
    return true;
}

} // namespace

bool Filters::isActive() const
{
    // Active means the filters differ from the defaults under operator==.
    return !(*this == Filters());
}

bool Filters::operator==(const Filters& other) const
{
    // Texts compare by canonical equivalence, not by code units. Tag sets that are not identical
    // are compared again after NFC normalization of both.
    return Text::canonicallyEqual(search, other.search) && classes == other.classes
        && std::all_of(std::begin(kFlags), std::end(kFlags),
            [&](const Flag& flag) { return this->*flag.member == other.*flag.member; })
        && languageBits == other.languageBits && weightRange == other.weightRange
        && Text::canonicallyEqual(requiredGlyphs, other.requiredGlyphs)
        && (tags == other.tags || Text::nfcSet(tags) == Text::nfcSet(other.tags));
}

QByteArray Filters::toJson() const
{
    QByteArray classList;
    // std::set yields the classes in ascending order, so equal class sets give the same JSON.
    for (const FontClass fontClass : classes) {
        if (!classList.isEmpty())
            classList += ',';
        classList += QByteArray::number(FontClasses::raw(fontClass));
    }
    QByteArray tagList;
    // QSet order is unspecified, so equal tag sets may be written in different orders. fromJson
    // reads them back into a set.
    for (const QString& tag : tags) {
        if (!tagList.isEmpty())
            tagList += ',';
        tagList += quoted(tag);
    }
    QByteArray json;
    const auto appendFlags = [&](FlagPlace place) {
        for (const Flag& flag : kFlags) {
            if (flag.place == place)
                json += ",\"" + QByteArray(flag.key) + "\":" + boolText(this->*flag.member);
        }
    };
    // Key order is fixed: search, classes, the early flags, languageBits, weightRange, the later
    // flags, requiredGlyphs, tags.
    json += "{\"search\":" + quoted(search);
    json += ",\"classes\":[" + classList + ']';
    appendFlags(FlagPlace::beforeLanguages);
    json += ",\"languageBits\":" + QByteArray::number(languageBits);
    json += ",\"weightRange\":[" + QByteArray::number(weightRange.lower) + ',' + QByteArray::number(weightRange.upper)
        + ']';
    appendFlags(FlagPlace::afterWeightRange);
    json += ",\"requiredGlyphs\":" + quoted(requiredGlyphs);
    json += ",\"tags\":[" + tagList + "]}";
    return json;
}

std::optional<Filters> Filters::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Malformed JSON, or a top-level value that is not an object, gives nothing.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Filters filters;
    // The && chain stops at the first key that fails, and any failure discards the whole filter,
    // including the keys read before it.
    const bool ok = readKey<QString>(object, "search", filters.search, readString)
        && readKey<std::set<FontClass>>(object, "classes", filters.classes, readClasses)
        && std::all_of(std::begin(kFlags), std::end(kFlags),
            [&](const Flag& flag) { return readKey<bool>(object, flag.key, filters.*flag.member, readBool); })
        && readKey<quint64>(object, "languageBits", filters.languageBits, readLanguageBits)
        && readKey<WeightRange>(object, "weightRange", filters.weightRange, readWeightRange)
        && readKey<QString>(object, "requiredGlyphs", filters.requiredGlyphs, readString)
        && readKey<QSet<QString>>(object, "tags", filters.tags, readTags);
    if (!ok)
        return std::nullopt;
    return filters;
}

QString Filters::summary(const Filters& filters)
{
    QStringList clauses;
    const auto appendFlags = [&](FlagPlace place) {
        for (const Flag& flag : kFlags) {
            if (flag.place == place && filters.*flag.member)
                clauses.append(translated(flag.clause));
        }
    };
    // Clause order is fixed: search, classes, tags, early flags, languages, weight range, later
    // flags, glyphs.
    if (!filters.search.isEmpty())
        clauses.append(QCoreApplication::translate("Filters", "recherche « %1 »").arg(filters.search));
    if (!filters.classes.empty()) {
        QStringList labels;
        for (const FontClass fontClass : filters.classes)
            labels.append(FontClasses::label(fontClass));
        // The translated labels are sorted as text with Text::plainLess, not by class value.
        std::sort(labels.begin(), labels.end(), Text::plainLess);
        clauses.append(labels.join(QStringLiteral(", ")));
    }
    if (!filters.tags.isEmpty()) {
        // Sorted, because QSet gives no stable order.
        QStringList tags = filters.tags.values();
        std::sort(tags.begin(), tags.end(), Text::plainLess);
        clauses.append(QCoreApplication::translate("Filters", "tags : %1").arg(tags.join(QStringLiteral(", "))));
    }
    appendFlags(FlagPlace::beforeLanguages);
    if (filters.languageBits != 0) {
        QStringList labels;
        for (const ScriptCoverage::Language& language : ScriptCoverage::languages(filters.languageBits))
            labels.append(language.label);
        clauses.append(labels.join(QStringLiteral(", ")));
    }
    // The weight range is mentioned only when it differs from the default range.
    if (filters.weightRange != WeightRange()) {
        clauses.append(
            QCoreApplication::translate("Filters", "graisse %1–%2")
                .arg(QString::number(filters.weightRange.lower), QString::number(filters.weightRange.upper)));
    }
    appendFlags(FlagPlace::afterWeightRange);
    if (!filters.requiredGlyphs.isEmpty())
        clauses.append(QCoreApplication::translate("Filters", "glyphes « %1 »").arg(filters.requiredGlyphs));
    // With no clause at all, the summary is a fixed translated text instead of an empty one.
    if (clauses.isEmpty())
        return QCoreApplication::translate("Filters", "Aucun critère");
    return clauses.join(QStringLiteral(" · "));
}
