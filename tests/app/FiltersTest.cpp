/*
 * Tests the filter value type. Decoding JSON drops missing, null and unknown keys, but one wrong
 * value rejects the whole object. Encoding is compact, always writes all twelve keys in a fixed
 * order, and round-trips. Activity and equality treat canonically equivalent Unicode text as
 * equal. The French summary, and its English translation, names each criterion in a fixed order.
 * The file also checks equality and hashing for sidebar selections and smart collections.
 */
#include "app/Filters.h"
#include "app/SidebarSelection.h"
#include "app/SmartCollection.h"
#include "core/FontClass.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

namespace {

// Differs from the defaults only in onlyColor; it is the expected decode of an object whose other
// key is unknown.
Filters withOnlyColor()
{
    Filters filters;
    filters.onlyColor = true;
    return filters;
}

// Expected decode of class and tag arrays that hold repeats: each value is kept once, so the three
// codes give two classes and the two tags give one.
Filters collapsedRepeats()
{
    Filters filters;
    filters.classes = { FontClass::serif, FontClass::mono };
    filters.tags = { QStringLiteral("titrage") };
    return filters;
}

// One decoding case; an empty expected value means fromJson must reject the whole text and return
// nullopt.
struct DecodeCase {
    const char* name;
    const char* json;
    std::optional<Filters> expected;
};

} // namespace

TEST(Filters, decodesMissingNullAndUnknownKeysAndRejectsWrongValuesWhole)
{
    // Missing keys and nulls fall back to the defaults, and unknown keys are skipped. One bad
    // value anywhere rejects everything: a reversed or one-bound weight range, a class code of 8
    // or a fraction, a wrong JSON type, a negative bit mask or a number among the tags. A
    // top-level array or non-JSON text is also rejected.
    const DecodeCase cases[] = {
        { "empty object", "{}", Filters() },
        { "null keys", R"({"search":null,"weightRange":null})", Filters() },
        { "unknown key ignored", R"({"onlyColor":true,"mystery":[1,2]})", withOnlyColor() },
        { "repeats collapse", R"({"classes":[1,3,1],"tags":["titrage","titrage"]})", collapsedRepeats() },
        { "reversed weight range", R"({"weightRange":[900,100]})", std::nullopt },
        { "one-bound weight range", R"({"weightRange":[100]})", std::nullopt },
        { "class 8", R"({"classes":[0,8]})", std::nullopt },
        { "fractional class", R"({"classes":[1.5]})", std::nullopt },
        { "string for a Bool", R"({"onlyColor":"true"})", std::nullopt },
        { "number for a text", R"({"search":12})", std::nullopt },
        { "negative language bits", R"({"languageBits":-1})", std::nullopt },
        { "number in tags", R"({"tags":["a",1]})", std::nullopt },
        { "an array", "[]", std::nullopt },
        { "not JSON", "onlyColor", std::nullopt },
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Filters> decoded = Filters::fromJson(c.json);
        // An assertion, so that a mismatch stops the test before the dereference below can touch
        // an empty expected value.
        ASSERT_EQ(decoded.has_value(), c.expected.has_value());
        if (decoded) {
            EXPECT_TRUE(*decoded == *c.expected);
        }
    }
}

TEST(Filters, encodesEveryKeyCompactlyAndRoundTrips)
{
    // The defaults encode with no whitespace and every key present, in a fixed order; weightRange
    // defaults to [100,900].
    EXPECT_EQ(Filters().toJson(),
        QByteArray(R"({"search":"","classes":[],"onlyVariable":false,"onlyMonospace":false,"onlyColor":false,)"
                   R"("onlyItalic":false,"hideItalic":false,"languageBits":0,"weightRange":[100,900],)"
                   R"("riskyLicenseOnly":false,"requiredGlyphs":"","tags":[]})"));

    Filters full;
    // A quote, a backslash and a non-ASCII letter, which the encoder must escape and the decoder
    // must restore exactly.
    full.search = QStringLiteral("Gar\"amond \\ é");
    full.classes = { FontClass::sans, FontClass::unknown, FontClass::script };
    full.onlyVariable = full.onlyMonospace = full.onlyColor = full.onlyItalic = full.hideItalic = true;
    // Bit 42 lies beyond 32 bits, so the mask must survive a JSON number without losing its high
    // bits; 0x4003 adds bits 0, 1 and 14.
    full.languageBits = (quint64(1) << 42) | 0x4003;
    // A range whose two bounds are equal is valid and must round-trip.
    full.weightRange = { 300, 300 };
    full.riskyLicenseOnly = true;
    full.requiredGlyphs = QStringLiteral("€ß\n");
    // A decomposed accent and an empty tag must both come back as they were.
    full.tags = { QStringLiteral("Titrage"), QStringLiteral("e\u0301dition"), QStringLiteral("") };
    for (const Filters& value : { Filters(), withOnlyColor(), full }) {
        const QByteArray json = value.toJson();
        // Whatever the values, the object always has exactly twelve keys.
        EXPECT_EQ(QJsonDocument::fromJson(json).object().size(), 12) << json.constData();
        const std::optional<Filters> back = Filters::fromJson(json);
        ASSERT_TRUE(back) << json.constData();
        EXPECT_TRUE(*back == value) << json.constData();
    }
}

// Each Boolean filter on its own: its key is the one the JSON turns true, it survives the JSON, it makes
// the filters active and unequal to the defaults, and the summary names it, in French and in English.
TEST(Filters, eachBooleanFilterHasItsKeyItsClauseAndTakesPartInEquality)
{
    struct Case {
        bool Filters::*flag;
        const char* key;
        QString french;
        QString english;
    };
    const Case cases[] = {
        { &Filters::onlyVariable, "onlyVariable", QStringLiteral("variables"), QStringLiteral("variable") },
        { &Filters::onlyMonospace, "onlyMonospace", QStringLiteral("monospace"), QStringLiteral("monospace") },
        { &Filters::onlyColor, "onlyColor", QStringLiteral("couleur"), QStringLiteral("colour") },
        { &Filters::onlyItalic, "onlyItalic", QStringLiteral("italiques"), QStringLiteral("italics") },
        { &Filters::hideItalic, "hideItalic", QStringLiteral("sans italiques"), QStringLiteral("no italics") },
        { &Filters::riskyLicenseOnly, "riskyLicenseOnly", QStringLiteral("licence restrictive"),
            QStringLiteral("restrictive licence") },
    };
    // The encoded defaults serve as a template: each case expects the same bytes, with only its
    // own key switched from false to true.
    const QByteArray defaults = Filters().toJson();
    QTranslator english;
    // The English summaries come from the translation compiled into the resources; if it cannot
    // load, the test stops.
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/glyphora_en.qm")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Filters filters;
        filters.*c.flag = true;
        const QByteArray off = '"' + QByteArray(c.key) + "\":false";
        const QByteArray on = '"' + QByteArray(c.key) + "\":true";
        ASSERT_TRUE(defaults.contains(off));
        EXPECT_EQ(filters.toJson(), QByteArray(defaults).replace(off, on));
        EXPECT_TRUE(filters.isActive());
        EXPECT_FALSE(filters == Filters());
        const std::optional<Filters> back = Filters::fromJson(filters.toJson());
        ASSERT_TRUE(back);
        EXPECT_TRUE(*back == filters);
        // A number in place of a Boolean rejects the whole object, even though every other key is
        // valid.
        EXPECT_FALSE(Filters::fromJson(QByteArray(defaults).replace(off, '"' + QByteArray(c.key) + "\":1")));
        // Without a translator the summary comes out in French, the language of the source
        // strings.
        EXPECT_EQ(Filters::summary(filters), c.french);
        QCoreApplication::installTranslator(&english);
        EXPECT_EQ(Filters::summary(filters), c.english);
        // Removed again each time, so that the next case's French check runs untranslated.
        QCoreApplication::removeTranslator(&english);
    }
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(Filters::summary(Filters()), QStringLiteral("No criteria"));
    QCoreApplication::removeTranslator(&english);
}

TEST(Filters, activityAndEquality)
{
    // Defaults are inactive, while a search of one space is active, because the search is not
    // trimmed.
    EXPECT_FALSE(Filters().isActive());
    Filters space;
    space.search = QStringLiteral(" ");
    EXPECT_TRUE(space.isActive());
    Filters fullRange;
    // A range of exactly 100–900 equals the default and stays inactive; narrowing either bound
    // makes it active.
    fullRange.weightRange = { 100, 900 };
    EXPECT_FALSE(fullRange.isActive());
    for (const Filters::WeightRange range : { Filters::WeightRange { 100, 800 }, Filters::WeightRange { 200, 900 } }) {
        Filters narrowed;
        narrowed.weightRange = range;
        EXPECT_TRUE(narrowed.isActive());
    }

    Filters a, b;
    a.tags.insert(QStringLiteral("un"));
    a.tags.insert(QStringLiteral("deux"));
    b.tags.insert(QStringLiteral("deux"));
    b.tags.insert(QStringLiteral("un"));
    // Tags are a set, so the order of insertion does not matter.
    EXPECT_TRUE(a == b);
    // Canonically equivalent texts are equal, in the search and in the tags.
    a.search = QStringLiteral("caf\u00e9");
    b.search = QStringLiteral("cafe\u0301");
    a.tags.insert(QStringLiteral("\u00e9t\u00e9"));
    b.tags.insert(QStringLiteral("e\u0301te\u0301"));
    EXPECT_TRUE(a == b);
    // Tags compare with case: adding "Un" beside "un" makes the sets differ.
    b.tags.insert(QStringLiteral("Un"));
    EXPECT_FALSE(a == b);
}

TEST(Filters, summaryNamesEachCriterionInItsOrder)
{
    const auto make = [](auto change) {
        Filters filters;
        change(filters);
        return filters;
    };
    // The summary lists classes by Text::plainLess on their labels, so the expected text is built
    // by the same comparison instead of being fixed.
    const QString serif = FontClasses::label(FontClass::serif);
    const QString sans = FontClasses::label(FontClass::sans);
    const QString classes
        = Text::plainLess(serif, sans) ? serif + QStringLiteral(", ") + sans : sans + QStringLiteral(", ") + serif;
    struct Case {
        const char* name;
        Filters filters;
        QString expected;
    };
    const Case cases[] = {
        { "nothing", Filters(), QStringLiteral("Aucun critère") },
        { "search, classes, italics, weight", make([](Filters& f) {
             f.search = QStringLiteral(" Gara");
             f.classes = { FontClass::serif, FontClass::sans };
             f.onlyItalic = true;
             f.weightRange = { 300, 700 };
         }),
            QStringLiteral("recherche «  Gara » · ") + classes + QStringLiteral(" · italiques · graisse 300–700") },
        { "full range", make([](Filters& f) {
             f.weightRange = { 100, 900 };
         }),
            QStringLiteral("Aucun critère") },
        { "wider range", make([](Filters& f) {
             // Any range other than exactly 100–900 is named, even one wider than the default.
             f.weightRange = { 100, 901 };
         }),
            QStringLiteral("graisse 100–901") },
        { "tags in plain order", make([](Filters& f) {
             // Tags are listed sorted, not in insertion order: zeta, Alpha, beta becomes Alpha,
             // beta, zeta.
             f.tags = { QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("beta") };
         }),
            QStringLiteral("tags : Alpha, beta, zeta") },
        { "flags", make([](Filters& f) {
             f.onlyVariable = f.onlyMonospace = f.onlyColor = f.hideItalic = f.riskyLicenseOnly = true;
             // Required glyphs are quoted as typed, with the trailing space kept.
             f.requiredGlyphs = QStringLiteral("ß ");
         }),
            QStringLiteral("variables · monospace · couleur · sans italiques · licence restrictive · glyphes « ß  »") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Filters::summary(c.filters), c.expected);
    }
}

TEST(SidebarSelection, equalityAndHashFollowCaseAndPayload)
{
    // A default selection is the "all" case; selections of different kinds with the same text
    // payload are unequal.
    EXPECT_TRUE(SidebarSelection() == SidebarSelection::all());
    EXPECT_FALSE(SidebarSelection::tag(QStringLiteral("x")) == SidebarSelection::smart(QStringLiteral("x")));
    EXPECT_FALSE(SidebarSelection::folder(QStringLiteral("x")) == SidebarSelection::collection(QStringLiteral("x")));
    EXPECT_FALSE(
        SidebarSelection::classification(FontClass::serif) == SidebarSelection::classification(FontClass::sans));
    const SidebarSelection composed = SidebarSelection::tag(QStringLiteral("\u00e9t\u00e9"));
    const SidebarSelection decomposed = SidebarSelection::tag(QStringLiteral("e\u0301te\u0301"));
    // Tag payloads are compared up to canonical equivalence, and they hash equally too, as hash
    // lookups need when the two values are equal.
    EXPECT_TRUE(composed == decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_EQ(qHash(SidebarSelection::classification(FontClass::mono)),
        qHash(SidebarSelection::classification(FontClass::mono)));
}

TEST(SmartCollection, sameIdDifferentNameIsUnequalButHashesEqually)
{
    // The id and name are passed as plain strings; the filters are the defaults.
    const SmartCollection a { QStringLiteral("0F8E2C1A-0000-4000-8000-000000000001"), QStringLiteral("Titres"),
        Filters() };
    SmartCollection b = a;
    b.name = QStringLiteral("Textes");
    EXPECT_FALSE(a == b);
    // Equality also compares the name, but values with the same id hash equally whatever their
    // names, which keeps equal values hashing equally.
    EXPECT_EQ(qHash(a), qHash(b));
    b.name = a.name;
    EXPECT_TRUE(a == b);
}
