// Grouping declared OpenType tags into feature types and selectors, and the settings each selector
// stands for.
#include "render/OpenTypeFeatureCatalog.h"

#include <gtest/gtest.h>

namespace {

using OpenTypeFeatureCatalog::tag;

// Builds a Declared entry from a four-letter literal (the fifth char is the terminator). By
// default it has no label, one alternate and no alternate names.
OpenTypeFeatureCatalog::Declared declared(const char (&name)[5], std::optional<QString> label = std::nullopt,
    int alternates = 1, QList<std::optional<QString>> alternateNames = {})
{
    return { tag(name), std::move(label), alternates, std::move(alternateNames) };
}

// Flattens a RawFeature's optional fields so whole features compare with the defaulted ==.
// Selector names stay optional because an unnamed alternate is itself a result.
struct Listed {
    qint64 id;
    QString name;
    bool exclusive;
    QList<std::tuple<qint64, std::optional<QString>, bool>> selectors;
    bool operator==(const Listed& other) const = default;
};

QList<Listed> listed(const QList<OpenTypeFeatureCatalog::Declared>& declared)
{
    QList<Listed> result;
    for (const OpenTypeFeatureCatalog::RawFeature& feature : OpenTypeFeatureCatalog::group(declared)) {
        // An absent id becomes -1, an absent name empty and an absent exclusive false, so a
        // missing field shows up as a mismatch.
        Listed entry { feature.id.value_or(-1), feature.name.value_or(QString()), feature.exclusive.value_or(false),
            {} };
        // A feature with no selectors list contributes an empty list instead of failing.
        for (const OpenTypeFeatureCatalog::RawSelector& selector :
            feature.selectors.value_or(QList<OpenTypeFeatureCatalog::RawSelector> {}))
            entry.selectors.append({ selector.id.value_or(-1), selector.name, selector.isDefault.value_or(false) });
        result.append(entry);
    }
    return result;
}

TEST(OpenTypeFeatureCatalog, groupsTagsIntoTypesAndLeavesInternalOnesOut)
{
    const QList<OpenTypeFeatureCatalog::Declared> faceDeclares = {
        declared("salt", std::nullopt, 3),
        declared("ccmp"),
        declared("liga"),
        declared("kern"),
        declared("onum"),
        declared("ss02"),
        declared("frac"),
        declared("ss01", QStringLiteral("Rounded forms")),
        declared("cv01", QStringLiteral("Single-storey g"), 2, { QStringLiteral("Hooked"), std::nullopt }),
        declared("liga"), // listed again by another script: once
        declared("xyzw"),
        declared("locl"),
    };
    // The ccmp, kern and locl tags are left out, and the duplicate liga makes one type. ss01 and
    // ss02 share type 35, two selectors each, with the off selector as default; ss01 takes its
    // label and ss02 a numbered name. cv01's two alternates become selectors 1 and 2, named by
    // position. Registry types come in ascending id order, followed by tag-keyed types, where salt
    // (declared first) comes after cv01.
    const QList<Listed> expected = {
        { 1, QStringLiteral("Ligatures"), false,
            { { 2, QStringLiteral("Ligatures courantes"), true },
                { 3, QStringLiteral("Sans ligatures courantes"), false } } },
        { 11, QStringLiteral("Fractions"), true,
            { { 0, QStringLiteral("Pas de fractions"), true }, { 2, QStringLiteral("Fractions diagonales"), false } } },
        { 21, QStringLiteral("Casse des chiffres"), true, { { 0, QStringLiteral("Chiffres bas de casse"), false } } },
        { 35, QStringLiteral("Jeux stylistiques"), false,
            { { 2, QStringLiteral("Rounded forms"), false }, { 3, QStringLiteral("Rounded forms (désactivé)"), true },
                { 4, QStringLiteral("Jeu stylistique 2"), false },
                { 5, QStringLiteral("Jeu stylistique 2 (désactivé)"), true } } },
        { tag("cv01"), QStringLiteral("Single-storey g"), true,
            { { 0, QStringLiteral("Désactivée"), true }, { 1, QStringLiteral("Hooked"), false },
                { 2, std::nullopt, false } } },
        { tag("salt"), QStringLiteral("Variantes stylistiques"), true,
            { { 0, QStringLiteral("Désactivée"), true }, { 1, std::nullopt, false }, { 2, std::nullopt, false },
                { 3, std::nullopt, false } } },
        { tag("xyzw"), QStringLiteral("xyzw"), true,
            { { 0, QStringLiteral("Désactivée"), true }, { 1, QStringLiteral("Activée"), false } } },
    };
    EXPECT_EQ(listed(faceDeclares), expected);
    // A face declaring only internal tags yields no types at all.
    EXPECT_TRUE(OpenTypeFeatureCatalog::group({ declared("ccmp"), declared("mark"), declared("init") }).isEmpty());
}

TEST(OpenTypeFeatureCatalog, eachSelectorStandsForOneSetting)
{
    using Setting = OpenTypeFeatureCatalog::Setting;
    struct Case {
        qint64 type;
        qint64 selector;
        std::optional<Setting> setting;
    };
    // Type 35 maps selector 2n to set n on and 2n+1 to set n off: 40 gives ss20 on, while 42 would
    // be set 21 and yields nothing. Tag-keyed types pass the selector through as the value (salt 3
    // sets salt to 3), and a negative selector is refused.
    const Case cases[] = {
        { 1, 2, Setting { "liga", 1 } },
        { 1, 3, Setting { "liga", 0 } },
        { 1, 4, Setting { "dlig", 1 } },
        { 1, 5, Setting { "dlig", 0 } },
        { 6, 0, Setting { "tnum", 1 } },
        { 6, 1, Setting { "pnum", 1 } },
        { 11, 0, std::nullopt }, // no fractions: the face's default
        { 11, 2, Setting { "frac", 1 } },
        { 21, 0, Setting { "onum", 1 } },
        { 21, 1, Setting { "lnum", 1 } },
        { 35, 2, Setting { "ss01", 1 } },
        { 35, 3, Setting { "ss01", 0 } },
        { 35, 40, Setting { "ss20", 1 } },
        { 35, 42, std::nullopt },
        { 37, 1, Setting { "smcp", 1 } },
        { 38, 1, Setting { "c2sc", 1 } },
        { 1, 99, std::nullopt },
        { tag("salt"), 0, Setting { "salt", 0 } },
        { tag("salt"), 3, Setting { "salt", 3 } },
        { tag("cv01"), 1, Setting { "cv01", 1 } },
        // Registry and internal tags never come through a type of their own.
        { tag("liga"), 1, std::nullopt },
        { tag("ccmp"), 1, std::nullopt },
        { 0x01020304, 1, std::nullopt },
        { tag("salt"), -1, std::nullopt },
    };
    // The streamed type/selector pair names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(OpenTypeFeatureCatalog::setting(c.type, c.selector), c.setting) << c.type << "/" << c.selector;
}

} // namespace
