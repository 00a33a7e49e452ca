#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The layout features of a face grouped the way the feature panel lists them: feature types, each with
// selectors, after the public font-feature registry (Ligatures 1, number spacing 6, vertical position 10,
// fractions 11, typographic extras 14, style options 19, number case 21, text spacing 22, case-sensitive
// layout 33, stylistic sets 35, contextual alternates 36, lower case 37, upper case 38). Each selector
// stands for one OpenType setting (a tag and its value), except a type's plain selector ("Pas de
// fractions"), which stands for none: the face's own default.
//
// A tag the registry does not group and that is not internal to shaping (ccmp, locl, kern, mark, the
// positional forms…) becomes a type of its own, exclusive, whose identifier is the tag as a 32-bit number
// (far above every registry type): "Désactivée" 0 and "Activée" 1, or 0 and the alternates 1…n for a
// feature offering several (salt, cvNN).
//
// The table is data; names are French sources, translated when the list is built.
namespace OpenTypeFeatureCatalog {

// One feature the face declares (GSUB or GPOS), as the reader found it.
struct Declared {
    quint32 tag = 0;
    std::optional<QString> label; // the font's own name for it (stylistic sets, character variants)
    int alternates = 1; // the most alternates one of its glyphs offers
    QList<std::optional<QString>> alternateNames; // the font's names of alternates 1, 2, … when it gives them
};

// The raw list the panel reads, each field as given: a missing field is absent, as in any list read
// from outside the program.
struct RawSelector {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<bool> isDefault;
};

struct RawFeature {
    std::optional<qint64> id;
    std::optional<QString> name;
    std::optional<bool> exclusive;
    std::optional<QList<RawSelector>> selectors;
};

// An OpenType setting for the shaper.
struct Setting {
    QByteArray tag;
    quint32 value = 0;
    bool operator==(const Setting& other) const = default;
};

inline constexpr quint32 tag(const char (&text)[5])
{
    return quint32(quint8(text[0])) << 24 | quint32(quint8(text[1])) << 16 | quint32(quint8(text[2])) << 8
        | quint32(quint8(text[3]));
}

// Tags the shaper applies by itself where the script or the context asks for them.
bool isInternal(quint32 tag);

// The types of the declared features, registry types first in identifier order, then the types of their
// own in tag order; internal tags are left out.
QList<RawFeature> group(const QList<Declared>& declared);

// The setting a selector of a type stands for; nothing for a plain selector or an unknown pair.
std::optional<Setting> setting(qint64 type, qint64 selector);

} // namespace OpenTypeFeatureCatalog
