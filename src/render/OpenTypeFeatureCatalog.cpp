/*
 * Turns the layout features a face declares into the feature types and selectors the panel lists,
 * and maps a chosen type and selector back to an OpenType tag and value. A static table of rows
 * describes the registry types. group() drops internal and repeated tags and sorts the rest into
 * stylistic sets, registry tags and types of their own. It then emits registry types by
 * identifier, with type 35 built from the set numbers, followed by the other types in tag order.
 * setting() reverses this: set arithmetic first, then the table, then the rule that an identifier
 * is a tag.
 */
#include "render/OpenTypeFeatureCatalog.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>

namespace {

// Translation context used by translatedFeature; it matches the context the rows are marked with
// through QT_TRANSLATE_NOOP, so each translate call finds their entries.
constexpr auto kContext = "OpenTypeFeatureCatalog";

// One selector of a registry type. A row without a tag is the type's plain selector, listed when the
// face declares any tag of the type. Stylistic sets (type 35) are not rows: their selectors follow
// from the set's number (ssNN on 2N, off 2N + 1) and the font names them.
struct FeatureRow {
    // Registry type identifier; the rows of one type sit together in the table.
    qint64 type;
    // Set on the first row of a type only; the other rows leave it empty, and typeNameOf skips
    // empty names.
    const char* typeName;
    // Only the first row of a type is read for this, by exclusiveOf.
    bool exclusive;
    // Unique within its type; setting() returns the first row that matches both type and selector.
    qint64 selector;
    const char* tag; // nullptr for the plain selector
    // Value the tag is set to; 0 turns the tag off, as in the "Sans …" rows.
    quint32 value;
    const char* name;
    // Copied into RawSelector.isDefault by group().
    bool isDefault;
};

// clang-format off
constexpr FeatureRow kFeatureRows[] = {
    { 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ligatures"), false, 2, "liga", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ligatures courantes"), true },
    { 1, "", false, 3, "liga", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans ligatures courantes"), false },
    { 1, "", false, 4, "dlig", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ligatures rares"), false },
    { 1, "", false, 5, "dlig", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans ligatures rares"), true },
    { 1, "", false, 18, "clig", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ligatures contextuelles"), true },
    { 1, "", false, 19, "clig", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans ligatures contextuelles"), false },
    { 1, "", false, 20, "hlig", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ligatures historiques"), false },
    { 1, "", false, 21, "hlig", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans ligatures historiques"), true },

    { 6, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Espacement des chiffres"), true, 0, "tnum", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Chiffres à chasse fixe"), false },
    { 6, "", true, 1, "pnum", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Chiffres proportionnels"), false },

    { 10, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Position verticale"), true, 0, nullptr, 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Position normale"), true },
    { 10, "", true, 1, "sups", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Exposants"), false },
    { 10, "", true, 2, "subs", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Indices"), false },
    { 10, "", true, 3, "ordn", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ordinaux"), false },
    { 10, "", true, 4, "sinf", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Indices scientifiques"), false },

    { 11, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Fractions"), true, 0, nullptr, 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Pas de fractions"), true },
    { 11, "", true, 1, "afrc", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Fractions verticales"), false },
    { 11, "", true, 2, "frac", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Fractions diagonales"), false },

    { 14, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Extras typographiques"), false, 4, "zero", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Zéro barré"), false },
    { 14, "", false, 5, "zero", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Zéro sans barre"), true },

    { 19, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Options de style"), true, 0, nullptr, 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Aucune option de style"), true },
    { 19, "", true, 4, "titl", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Capitales de titrage"), false },

    { 21, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Casse des chiffres"), true, 0, "onum", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Chiffres bas de casse"), false },
    { 21, "", true, 1, "lnum", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Chiffres alignés"), false },

    { 22, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Espacement du texte"), true, 0, "pwid", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Proportionnel"), false },
    { 22, "", true, 1, "fwid", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Chasse fixe"), false },
    { 22, "", true, 2, "hwid", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Demi-chasse"), false },
    { 22, "", true, 3, "twid", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Tiers de chasse"), false },
    { 22, "", true, 4, "qwid", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Quart de chasse"), false },
    { 22, "", true, 5, "palt", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Proportionnel secondaire"), false },
    { 22, "", true, 6, "halt", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Demi-chasse secondaire"), false },

    { 33, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Disposition sensible à la casse"), false, 0, "case", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Formes sensibles à la casse"), false },
    { 33, "", false, 1, "case", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans formes sensibles à la casse"), true },
    { 33, "", false, 2, "cpsp", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Espacement des capitales"), false },
    { 33, "", false, 3, "cpsp", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans espacement des capitales"), true },

    { 36, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Variantes contextuelles"), false, 0, "calt", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Variantes contextuelles"), true },
    { 36, "", false, 1, "calt", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans variantes contextuelles"), false },
    { 36, "", false, 2, "swsh", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Lettres ornées"), false },
    { 36, "", false, 3, "swsh", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans lettres ornées"), true },
    { 36, "", false, 4, "cswh", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Lettres ornées contextuelles"), false },
    { 36, "", false, 5, "cswh", 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Sans lettres ornées contextuelles"), true },

    { 37, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Bas de casse"), true, 0, nullptr, 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Bas de casse normal"), true },
    { 37, "", true, 1, "smcp", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Petites capitales"), false },
    { 37, "", true, 2, "pcap", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Petites capitales réduites"), false },

    { 38, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Capitales"), true, 0, nullptr, 0, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Capitales normales"), true },
    { 38, "", true, 1, "c2sc", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Capitales en petites capitales"), false },
    { 38, "", true, 2, "c2pc", 1, QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Capitales en petites capitales réduites"), false },
};
// clang-format on

constexpr qint64 kStylisticSets = 35;
// ss01 to ss20 count as sets. ss00 and ss21 or higher are not sets, so group() gives them a type
// of their own.
constexpr int kStylisticSetCount = 20;

// Names of some types of their own; any other shows its tag.
struct OwnName {
    // Four characters, packed by tagOf.
    const char* tag;
    // French source string, translated when the list is built.
    const char* name;
};
// Consulted by ownType only when the font gives no label and the tag is not cvNN.
constexpr OwnName kOwnNames[] = {
    { "salt", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Variantes stylistiques") },
    { "ornm", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Ornements") },
    { "nalt", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Variantes d'annotation") },
    { "hist", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Formes historiques") },
    { "rand", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Variantes aléatoires") },
    { "mgrk", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Grec mathématique") },
    { "numr", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Numérateurs") },
    { "dnom", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Dénominateurs") },
    { "unic", QT_TRANSLATE_NOOP("OpenTypeFeatureCatalog", "Unicase") },
};

// Applied by the shaper for the script, the position in the word or the layout direction, or used only
// by layout engines (bounds, justification, alternates palettes).
constexpr const char* kInternal[] = { "abvf", "abvm", "abvs", "akhn", "blwf", "blwm", "blws", "ccmp", "cfar", "cjct",
    "curs", "dist", "dtls", "fin2", "fin3", "fina", "flac", "half", "haln", "init", "isol", "ljmo", "locl", "ltra",
    "ltrm", "mark", "med2", "medi", "mkmk", "mset", "nukt", "pref", "pres", "pstf", "psts", "rclt", "rkrf", "rlig",
    "rphf", "rtla", "rtlm", "rvrn", "ssty", "stch", "tjmo", "vatu", "vjmo", "kern", "vert", "vrt2", "vkrn", "vpal",
    "vhal", "valt", "aalt", "size", "opbd", "lfbd", "rtbd", "jalt" };

// Packs the first four characters big-endian, so "liga" gives 'l' in the top byte. The casts to
// quint8 stop characters with the high bit set from sign-extending over the other bytes. text must
// hold at least four characters.
quint32 tagOf(const char* text)
{
    return quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 | quint32(quint8(text[2])) << 8
        | quint32(quint8(text[3]));
}

// Inverse of tagOf. It always returns four bytes, the top byte first.
QByteArray bytesOf(quint32 tag)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// Translates one table string under kContext.
QString translatedFeature(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// The set's number for ss01…ss20, else 0.
int stylisticSet(quint32 tag)
{
    // Example: "ss07" passes both digit checks and gives 0 * 10 + 7 = 7, while "ss25" gives 25,
    // which is out of range, so the function returns 0.
    const QByteArray bytes = bytesOf(tag);
    if (!bytes.startsWith("ss") || !std::isdigit(static_cast<unsigned char>(bytes[2]))
        || !std::isdigit(static_cast<unsigned char>(bytes[3])))
        return 0;
    const int number = (bytes[2] - '0') * 10 + (bytes[3] - '0');
    return number >= 1 && number <= kStylisticSetCount ? number : 0;
}

// The variant's number for cv01…cv99, else 0.
int characterVariant(quint32 tag)
{
    const QByteArray bytes = bytesOf(tag);
    if (!bytes.startsWith("cv") || !std::isdigit(static_cast<unsigned char>(bytes[2]))
        || !std::isdigit(static_cast<unsigned char>(bytes[3])))
        return 0;
    // cv00 gives 0, which callers read as no variant, so ownType names it by kOwnNames or by its
    // tag.
    return (bytes[2] - '0') * 10 + (bytes[3] - '0');
}

// True for ss01 to ss20 and for any tag in a table row. group() never makes such tags types of
// their own, and setting() refuses them as type identifiers.
bool inRegistry(quint32 tag)
{
    if (stylisticSet(tag))
        return true;
    return std::any_of(std::begin(kFeatureRows), std::end(kFeatureRows),
        [tag](const FeatureRow& row) { return row.tag && tagOf(row.tag) == tag; });
}

// First non-empty name among the type's rows, or "" for a type the table lacks.
const char* typeNameOf(qint64 type)
{
    for (const FeatureRow& row : kFeatureRows) {
        if (row.type == type && *row.typeName)
            return row.typeName;
    }
    return "";
}

// The type's first row decides; a type the table lacks is not exclusive.
bool exclusiveOf(qint64 type)
{
    for (const FeatureRow& row : kFeatureRows) {
        if (row.type == type)
            return row.exclusive;
    }
    return false;
}

// Builds type 35 from the sets keyed by number, so selectors come out in set order. Set N gets
// selector 2N (on, not default) and 2N + 1 (off, default). Example: an unlabelled ss03 gives 6
// "Jeu stylistique 3" and 7 "Jeu stylistique 3 (désactivé)". The type is not exclusive, so each
// set toggles on its own.
OpenTypeFeatureCatalog::RawFeature stylisticSets(const std::map<int, const OpenTypeFeatureCatalog::Declared*>& sets)
{
    OpenTypeFeatureCatalog::RawFeature feature;
    feature.id = kStylisticSets;
    feature.name = QCoreApplication::translate("OpenTypeFeatureCatalog", "Jeux stylistiques");
    feature.exclusive = false;
    QList<OpenTypeFeatureCatalog::RawSelector> selectors;
    for (const auto& [number, declared] : sets) {
        const QString name = declared->label.value_or(
            QCoreApplication::translate("OpenTypeFeatureCatalog", "Jeu stylistique %1").arg(number));
        selectors.append({ 2 * number, name, false });
        selectors.append({ 2 * number + 1,
            QCoreApplication::translate("OpenTypeFeatureCatalog", "%1 (désactivé)").arg(name), true });
    }
    feature.selectors = std::move(selectors);
    return feature;
}

// The identifier is the tag read as a number. The name comes from the first source that has one:
// the font's label, the cvNN number, kOwnNames, then the raw tag text.
OpenTypeFeatureCatalog::RawFeature ownType(const OpenTypeFeatureCatalog::Declared& declared)
{
    OpenTypeFeatureCatalog::RawFeature feature;
    feature.id = static_cast<qint64>(declared.tag);
    feature.exclusive = true;
    if (declared.label) {
        feature.name = declared.label;
    } else if (const int variant = characterVariant(declared.tag)) {
        feature.name = QCoreApplication::translate("OpenTypeFeatureCatalog", "Variante de caractère %1").arg(variant);
    } else {
        const auto own = std::find_if(std::begin(kOwnNames), std::end(kOwnNames),
            [&](const OwnName& entry) { return tagOf(entry.tag) == declared.tag; });
        feature.name
            = own != std::end(kOwnNames) ? translatedFeature(own->name) : QString::fromLatin1(bytesOf(declared.tag));
    }
    QList<OpenTypeFeatureCatalog::RawSelector> selectors;
    // Selector 0 turns the feature off and is the default.
    selectors.append({ 0, QCoreApplication::translate("OpenTypeFeatureCatalog", "Désactivée"), true });
    // A feature with at most one alternate has a plain on/off pair. Otherwise there is one
    // selector per alternate, 1 to n. QList::value gives an empty optional past the end of
    // alternateNames, so an alternate the font does not name has no name.
    if (declared.alternates <= 1) {
        selectors.append({ 1, QCoreApplication::translate("OpenTypeFeatureCatalog", "Activée"), false });
    } else {
        for (int i = 1; i <= declared.alternates; ++i)
            selectors.append({ i, declared.alternateNames.value(i - 1), false });
    }
    feature.selectors = std::move(selectors);
    return feature;
}

} // namespace

// Linear scan over kInternal.
bool OpenTypeFeatureCatalog::isInternal(quint32 tag)
{
    return std::any_of(
        std::begin(kInternal), std::end(kInternal), [tag](const char* internal) { return tagOf(internal) == tag; });
}

// The tags set keeps the first occurrence of each tag. sets and own point into declared, so
// declared must outlive this call. std::map orders sets by number and own types by tag value.
QList<OpenTypeFeatureCatalog::RawFeature> OpenTypeFeatureCatalog::group(const QList<Declared>& declared)
{
    QSet<quint32> tags;
    std::map<int, const Declared*> sets;
    std::map<quint32, const Declared*> own;
    for (const Declared& feature : declared) {
        if (isInternal(feature.tag) || tags.contains(feature.tag))
            continue;
        tags.insert(feature.tag);
        if (const int number = stylisticSet(feature.tag))
            sets.emplace(number, &feature);
        else if (!inRegistry(feature.tag))
            own.emplace(feature.tag, &feature);
    }

    // Registry types in identifier order, each with its selectors in table order.
    std::map<qint64, QList<RawSelector>> registry;
    // A registry type is used when any of its tagged rows names a declared tag.
    QSet<qint64> used;
    for (const FeatureRow& row : kFeatureRows) {
        if (row.tag && tags.contains(tagOf(row.tag)))
            used.insert(row.type);
    }
    // Within a used type, plain rows are always listed and tagged rows only when their tag is
    // declared. Example: a face declaring only frac lists type 11 as "Pas de fractions" (0) and
    // "Fractions diagonales" (2), without the afrc row. Declaring liga lists both selectors 2 and
    // 3.
    for (const FeatureRow& row : kFeatureRows) {
        if (!used.contains(row.type) || (row.tag && !tags.contains(tagOf(row.tag))))
            continue;
        registry[row.type].append({ row.selector, translatedFeature(row.name), row.isDefault });
    }
    // Inserts an empty entry so type 35 falls between 33 and 36 in identifier order. Its selectors
    // come from stylisticSets instead.
    if (!sets.empty())
        registry[kStylisticSets];

    QList<RawFeature> result;
    for (auto& [type, selectors] : registry) {
        if (type == kStylisticSets) {
            result.append(stylisticSets(sets));
            continue;
        }
        // Aggregate order is id, name, exclusive, selectors.
        result.append({ type, translatedFeature(typeNameOf(type)), exclusiveOf(type), std::move(selectors) });
    }
    // Types of their own follow every registry type, in tag order.
    for (const auto& [tag, feature] : own)
        result.append(ownType(*feature));
    return result;
}

std::optional<OpenTypeFeatureCatalog::Setting> OpenTypeFeatureCatalog::setting(qint64 type, qint64 selector)
{
    if (type == kStylisticSets) {
        // Example: selector 15 gives number 7, odd, so the result is "ss07" with value 0.
        // Selectors 0 and 1 give no set and are refused.
        const qint64 number = selector / 2;
        if (selector < 2 || number > kStylisticSetCount)
            return std::nullopt;
        // Pads the number to two digits, matching the ssNN tags stylisticSet accepts.
        return Setting { QStringLiteral("ss%1").arg(number, 2, 10, QLatin1Char('0')).toLatin1(),
            selector % 2 == 0 ? 1u : 0u };
    }
    for (const FeatureRow& row : kFeatureRows) {
        if (row.type == type && row.selector == selector) {
            // A plain selector means the face's own default, so there is no setting to apply.
            if (!row.tag)
                return std::nullopt;
            return Setting { QByteArray(row.tag), row.value };
        }
    }
    // A type of its own: the identifier is the tag, the selector the feature's value.
    if (type < 0 || type > 0xFFFFFFFFll || selector < 0 || selector > 0xFFFF)
        return std::nullopt;
    const quint32 tag = static_cast<quint32>(type);
    // Refuses tags that a registry type or the shaper handles, so an identifier cannot set them
    // directly.
    if (isInternal(tag) || inRegistry(tag))
        return std::nullopt;
    const QByteArray bytes = bytesOf(tag);
    // Every byte must be printable ASCII. Bytes above 0x7E are refused either way, whether char is
    // signed or not.
    if (std::any_of(bytes.begin(), bytes.end(), [](char c) { return c < 0x20 || c > 0x7E; }))
        return std::nullopt;
    // The selector becomes the feature value, so ("salt", 3) selects the third alternate.
    return Setting { bytes, static_cast<quint32>(selector) };
}
