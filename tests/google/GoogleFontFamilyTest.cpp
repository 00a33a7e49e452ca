/*
 * Checks how Google Fonts catalogue records are read, shown and cached. parseCatalog either reads
 * a whole document into families or rejects all of it. Malformed values inside one family fall
 * back to defaults without rejecting the family. cssStyleSpec, shownName and categoryLabel derive
 * their results from a family's fields. The compact cache form is stricter than the catalogue: one
 * wrong or missing key rejects the record, and one rejected record rejects the whole cache.
 */
#include "google/GoogleFontFamily.h"
#include "google/GoogleFontsCatalog.h"

#include "GoogleTestSupport.h"

#include <gtest/gtest.h>

using namespace google_test;

namespace {

// The rank given to a family whose popularity or trending is absent or not an integer; the cache
// must carry it unchanged.
constexpr qint64 kUnranked = GoogleFontFamily::kUnranked;

// Takes the object by value, so each case gets its own copy and base is never changed; nesting two
// calls adds two keys.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

} // namespace

TEST(GoogleFontsCatalogParse, documentsReadIntoFamiliesOrAreUnreadable)
{
    const QJsonObject roboto = familyObject(QStringLiteral("Roboto"));
    struct Case {
        const char* what;
        QByteArray document;
        // nullopt means parseCatalog must return nothing for the whole document, not an empty
        // list.
        std::optional<QStringList> families; // nothing: unreadable
    };
    const QByteArray plain = metadata({ roboto });
    // Only the full four-byte prefix with its line break is skipped. Unnamed families are dropped,
    // but the document fails if no family remains. A non-object entry fails the whole document.
    // Duplicates are neither merged nor reordered.
    const Case cases[] = {
        { "plain", plain, QStringList { "Roboto" } },
        { "behind the prefix and a line break", ")]}'\n" + plain, QStringList { "Roboto" } },
        { "behind three bytes of the prefix", ")]}" + plain, std::nullopt },
        { "an HTML page", "<!DOCTYPE html><html></html>", std::nullopt },
        { "a top-level array", "[]", std::nullopt },
        { "a list that is not an array", R"({"familyMetadataList": {}})", std::nullopt },
        { "only families without a usable name",
            metadata({ QJsonObject { { "family", "" } }, QJsonObject { { "family", 12 } }, QJsonObject {} }),
            std::nullopt },
        { "one usable family among unnamed ones",
            metadata({ QJsonObject { { "family", "" } }, roboto, QJsonObject {} }), QStringList { "Roboto" } },
        { "a string among the family objects", metadata({ roboto, QStringLiteral("Lato") }), std::nullopt },
        { "duplicates kept in document order", metadata({ familyObject("Zilla"), roboto, familyObject("Zilla") }),
            QStringList { "Zilla", "Roboto", "Zilla" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QList<GoogleFontFamily>> parsed = GoogleFontsCatalog::parseCatalog(c.document);
        // ASSERT stops this case on a mismatch, so a missing list is never dereferenced below.
        ASSERT_EQ(parsed.has_value(), c.families.has_value());
        if (!parsed)
            continue;
        QStringList names;
        for (const GoogleFontFamily& family : *parsed)
            names.append(family.family);
        EXPECT_EQ(names, *c.families);
    }
}

TEST(GoogleFontsCatalogParse, malformedValuesTakeTheirDefaults)
{
    const QJsonObject base { { "family", "Probe" } };
    struct Case {
        const char* what;
        QJsonObject object;
        std::function<void(const GoogleFontFamily&)> check;
    };
    // Types are strict: popularity must be an integral number, so "12" and 12.5 both fall back to
    // kUnranked. A single non-string designer empties the whole list instead of being skipped.
    // isVariable needs a non-empty axes array, and isNoto must be a JSON boolean.
    const Case cases[] = {
        { "nothing but the name", base,
            [](const GoogleFontFamily& f) {
                EXPECT_EQ(f, family(QStringLiteral("Probe"), {}));
                EXPECT_EQ(f.popularity, kUnranked);
                EXPECT_FALSE(f.displayName);
            } },
        { "popularity as text", with(base, "popularity", "12"), [](auto& f) { EXPECT_EQ(f.popularity, kUnranked); } },
        { "popularity 12.5", with(base, "popularity", 12.5), [](auto& f) { EXPECT_EQ(f.popularity, kUnranked); } },
        { "popularity 12", with(base, "popularity", 12), [](auto& f) { EXPECT_EQ(f.popularity, 12); } },
        { "trending 7", with(base, "trending", 7), [](auto& f) { EXPECT_EQ(f.trending, 7); } },
        { "a number among the designers", with(base, "designers", QJsonArray { "Ann", 3, "Bo" }),
            [](auto& f) { EXPECT_TRUE(f.designers.isEmpty()); } },
        { "designers", with(base, "designers", QJsonArray { "Ann", "Bo" }),
            [](auto& f) {
                EXPECT_EQ(f.designers, QStringList({ "Ann", "Bo" }));
            } },
        { "empty axes", with(base, "axes", QJsonArray {}), [](auto& f) { EXPECT_FALSE(f.isVariable); } },
        { "one axis", with(base, "axes", QJsonArray { QJsonObject { { "tag", "wght" } } }),
            [](auto& f) { EXPECT_TRUE(f.isVariable); } },
        { "axes as an object", with(base, "axes", QJsonObject { { "wght", 1 } }),
            [](auto& f) { EXPECT_FALSE(f.isVariable); } },
        { "isNoto", with(base, "isNoto", true), [](auto& f) { EXPECT_TRUE(f.isNoto); } },
        { "isNoto as text", with(base, "isNoto", "true"), [](auto& f) { EXPECT_FALSE(f.isNoto); } },
        { "display name and category", with(with(base, "displayName", "Probe Display"), "category", "Handwriting"),
            [](auto& f) {
                EXPECT_EQ(f.displayName, QStringLiteral("Probe Display"));
                EXPECT_EQ(f.categoryLabel(), QStringLiteral("Manuscrite"));
            } },
        { "fonts in any order",
            with(base, "fonts", QJsonObject { { "700", 1 }, { "400i", 1 }, { "400", 1 }, { "100", 1 } }),
            [](auto& f) {
                // Keys are ordered by weight, and within one weight the upright comes before the
                // italic: 100, 400, 400i, 700.
                EXPECT_EQ(f.variants, QStringList({ "100", "400", "400i", "700" }));
            } },
        // Weights of 2^62 and more cannot be doubled in 64 bits: they rank like a key without digits.
        { "huge weights rank as 400",
            with(base, "fonts",
                QJsonObject {
                    { "500", 1 }, { "99999999999999999999", 1 }, { "4611686018427387904i", 1 }, { "300", 1 } }),
            [](auto& f) {
                // Both oversized keys sort as 400, so they fall between 300 and 500.
                EXPECT_EQ(f.variants.first(), QStringLiteral("300"));
                EXPECT_EQ(f.variants.last(), QStringLiteral("500"));
                // Although they sort as 400, the oversized keys are not taken as a regular weight
                // here, so the spec asks for 300, the first of the two weights nearest 400.
                EXPECT_EQ(f.cssStyleSpec(), QStringLiteral("wght@300"));
            } },
        { "non-ASCII digits rank as 400",
            with(base, "fonts", QJsonObject { { QString::fromUtf8("\u0663\u0660\u0660"), 1 }, { "300", 1 } }),
            [](auto& f) { EXPECT_EQ(f.variants.first(), QStringLiteral("300")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<QList<GoogleFontFamily>> parsed = GoogleFontsCatalog::parseCatalog(metadata({ c.object }));
        // Each case is parsed as a one-family document, so the check always sees the family built
        // from c.object.
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed->size(), 1);
        c.check(parsed->first());
    }
}

// An upright 400 needs no spec (nullopt). Otherwise an upright weight is preferred over any
// italic: 700 beats the nearer 400i. The weight closest to 400 wins, and on a tie the variant
// listed first wins: 300 for {100, 300, 500, 900} but 500 for {500, 300}. With only italics, the
// spec takes the form ital,wght@1,N. Named variants and an empty list give no spec.
TEST(GoogleFontFamily, cssStyleSpecAsksForTheWeightNearestRegular)
{
    struct Case {
        QStringList variants;
        std::optional<QString> spec;
    };
    const Case cases[] = {
        { { "100", "300", "500", "900" }, QStringLiteral("wght@300") },
        { { "400", "700" }, std::nullopt },
        { { "700", "400i" }, QStringLiteral("wght@700") },
        { { "100i", "700i" }, QStringLiteral("ital,wght@1,100") },
        { { "500", "300" }, QStringLiteral("wght@500") },
        { { "+300" }, QStringLiteral("wght@300") },
        { { "regular", "italic" }, std::nullopt },
        { {}, std::nullopt },
        { { "9223372036854775807", "200" }, QStringLiteral("wght@200") },
    };
    for (const Case& c : cases) {
        // The trace joins the variants, so a failure names the case.
        SCOPED_TRACE(c.variants.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(family(QStringLiteral("F"), c.variants).cssStyleSpec(), c.spec);
    }
}

TEST(GoogleFontFamily, shownNameAndCategoryLabel)
{
    GoogleFontFamily f = family(QStringLiteral("Noto Sans JP"));
    EXPECT_EQ(f.shownName(), QStringLiteral("Noto Sans JP"));
    // A display name that is set but empty still falls back to the family name.
    f.displayName = QString();
    EXPECT_EQ(f.shownName(), QStringLiteral("Noto Sans JP"));
    f.displayName = QStringLiteral("Noto Sans Japanese");
    EXPECT_EQ(f.shownName(), QStringLiteral("Noto Sans Japanese"));

    // Only Handwriting is translated and Sans Serif is recased. Matching is case-sensitive, so
    // lower-case "sans serif" and an unknown category pass through unchanged.
    const std::pair<const char*, const char*> labels[] = { { "Sans Serif", "Sans serif" }, { "Serif", "Serif" },
        { "Display", "Display" }, { "Handwriting", "Manuscrite" }, { "Monospace", "Monospace" },
        { "sans serif", "sans serif" }, { "Symbols", "Symbols" } };
    for (const auto& [category, label] : labels) {
        f.category = QString::fromLatin1(category);
        EXPECT_EQ(f.categoryLabel(), QString::fromLatin1(label));
    }
}

TEST(GoogleFontFamily, cacheFormRoundTripsAndRequiresEveryKeyButTheDisplayName)
{
    GoogleFontFamily full = family(QStringLiteral("Probe"), { "300", "300i" });
    full.displayName = QStringLiteral("Probe Display");
    full.category = QStringLiteral("Serif");
    full.popularity = 5;
    full.dateAdded = QStringLiteral("2020-01-02");
    full.designers = { QStringLiteral("Ann") };
    full.isVariable = true;
    const GoogleFontFamily bare = family(QStringLiteral("Bare"));
    // Encodes two families, one with every optional field set and one bare, so the round trip
    // covers both a set and an absent display name.
    const QByteArray encoded = GoogleFontsCatalog::encodeCache({ full, bare });
    EXPECT_EQ(GoogleFontsCatalog::decodeCache(encoded), (QList<GoogleFontFamily> { full, bare }));
    // The cache is written compactly, on a single line.
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(bare.toJson().contains(QStringLiteral("displayName")));

    struct Case {
        const char* what;
        QJsonObject object;
        bool decodes;
    };
    // Each case below starts from a complete record and removes or retypes a single key, so any
    // failure comes from that key alone.
    const QJsonObject object = full.toJson();
    QJsonObject withoutNoto = object;
    withoutNoto.remove(QStringLiteral("isNoto"));
    QJsonObject withoutDisplayName = object;
    withoutDisplayName.remove(QStringLiteral("displayName"));
    const Case cases[] = {
        { "everything", object, true },
        { "without isNoto", withoutNoto, false },
        { "without displayName", withoutDisplayName, true },
        { "popularity 12.5", with(object, "popularity", 12.5), false },
        { "popularity as text", with(object, "popularity", "5"), false },
        { "a number among the variants", with(object, "variants", QJsonArray { "400", 700 }), false },
        { "displayName as a number", with(object, "displayName", 3), false },
        { "isVariable as a number", with(object, "isVariable", 1), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<GoogleFontFamily> decoded = GoogleFontFamily::fromJson(c.object);
        EXPECT_EQ(decoded.has_value(), c.decodes);
    }
    // An absent displayName decodes to an empty optional rather than an empty string.
    EXPECT_FALSE(GoogleFontFamily::fromJson(withoutDisplayName)->displayName);
    // One bad record fails the whole cache.
    EXPECT_FALSE(GoogleFontsCatalog::decodeCache("[" + QJsonDocument(withoutNoto).toJson() + "]"));
    // Unranked families keep the largest rank through the cache.
    EXPECT_EQ(GoogleFontsCatalog::decodeCache(GoogleFontsCatalog::encodeCache({ bare }))->first().trending, kUnranked);
}
