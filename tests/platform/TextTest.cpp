/*
 * Tests the Text helpers. Plain comparison orders NFC-normalized strings by Unicode scalar value.
 * Localized comparison is numeric and ignores case under each interface language. Folding erases
 * case and diacritics for matching. Trimming strips surrounding whitespace.
 */
#include "platform/Text.h"
#include "platform/Localization.h"

#include <gtest/gtest.h>

#include <QStringList>

TEST(Text, canonicalEquivalentSpellingsCompareEqual)
{
    const QString composed = QStringLiteral("\u00e9t\u00e9");
    const QString decomposed = QStringLiteral("e\u0301te\u0301");
    // The two spellings differ code unit by code unit, so every equality below has to come from
    // normalization.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(composed, decomposed));
    EXPECT_EQ(Text::nfc(decomposed), composed);
    // plainCompare treats canonical equivalents as equal, so it compares normalized forms rather
    // than raw code units.
    EXPECT_EQ(Text::plainCompare(composed, decomposed), 0);
    EXPECT_FALSE(Text::canonicallyEqual(QStringLiteral("e"), QStringLiteral("\u00e9")));
}

TEST(Text, plainOrderIsScalarValueOrder)
{
    struct Case {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        { QStringLiteral("B"), QStringLiteral("a"), -1 }, // upper case before lower case
        { QStringLiteral("a"), QStringLiteral("ab"), -1 },
        { QStringLiteral("Font 10"), QStringLiteral("Font 2"), -1 }, // not numeric
        // U+FFFD sorts before U+1F600 by scalar value, although its UTF-16 unit is larger than a surrogate.
        { QStringLiteral("\uFFFD"), QString::fromUcs4(U"\U0001F600"), -1 },
        { QStringLiteral("z"), QStringLiteral("z"), 0 },
        { QStringLiteral("\u00e9"), QStringLiteral("f"), 1 },
        { QStringLiteral("e\u0301z"), QStringLiteral("\u00e9a"), 1 }, // one spelling decomposed
        { QStringLiteral("\u00ff"), QStringLiteral("\u0100"), -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text::plainCompare(c.a, c.b), c.expected) << c.a.toStdString() << " / " << c.b.toStdString();
        // Swapping the arguments must negate the result, which only holds if plainCompare returns
        // exactly -1, 0 or 1.
        EXPECT_EQ(Text::plainCompare(c.b, c.a), -c.expected);
    }
}

// The tests run with LANG=C and LC_ALL=C: the localized order must not depend on the POSIX locale.
TEST(Text, localizedOrderIsNumericAndCaseInsensitiveUnderCLocale)
{
    // The same order is required in both interface languages.
    for (const auto language : { Localization::Language::French, Localization::Language::English }) {
        Localization::setInterfaceLanguage(language);
        EXPECT_LT(Text::localizedCompare(QStringLiteral("Font 2"), QStringLiteral("Font 10")), 0);
        EXPECT_LT(Text::localizedCompare(QStringLiteral("avenir"), QStringLiteral("Bodoni")), 0);
        // The accented e counts as a plain e at first, so 't' against 'x' decides and "été" sorts
        // first.
        EXPECT_LT(Text::localizedCompare(QStringLiteral("\u00e9t\u00e9"), QStringLiteral("ext")), 0);
        QStringList names { QStringLiteral("Font 10"), QStringLiteral("bodoni"), QStringLiteral("Font 2"),
            QStringLiteral("Avenir") };
        Text::sortLocalized(names);
        EXPECT_EQ(names,
            (QStringList { QStringLiteral("Avenir"), QStringLiteral("bodoni"), QStringLiteral("Font 2"),
                QStringLiteral("Font 10") }));
    }
    // The loop ends with English, so French is set again afterwards.
    Localization::setInterfaceLanguage(Localization::Language::French);
}

TEST(Text, foldingIgnoresCaseAndDiacritics)
{
    EXPECT_EQ(Text::fold(QStringLiteral("\u00c9T\u00c9")), Text::fold(QStringLiteral("ete")));
    EXPECT_EQ(Text::fold(QStringLiteral("e\u0301te\u0301")), QStringLiteral("ete"));
    EXPECT_EQ(Text::fold(QStringLiteral("GARAMOND \u00c7a")), QStringLiteral("garamond ca"));
    // U+00F8 has no canonical decomposition into o plus a mark, so stripping marks leaves it as it
    // is.
    EXPECT_NE(Text::fold(QStringLiteral("\u00f8")), QStringLiteral("o")); // a letter of its own, not o + mark
    // Full case folding: one letter may fold to two.
    EXPECT_EQ(Text::fold(QStringLiteral("Stra\u00dfe")), Text::fold(QStringLiteral("STRASSE")));
    // The ligature U+FB01 folds to the two letters "fi".
    EXPECT_EQ(Text::fold(QStringLiteral("\ufb01ne")), QStringLiteral("fine"));
    // Capital sigma, medial sigma and final sigma all fold to the same letter.
    EXPECT_EQ(Text::fold(QStringLiteral("\u03a3\u03bf\u03c6\u03bf\u03c2")),
        Text::fold(QStringLiteral("\u03c3\u03bf\u03c6\u03bf\u03c3")));
}

TEST(Text, trimmingRemovesSpacesAndNewlines)
{
    EXPECT_EQ(Text::trimmed(QStringLiteral(" \n\tCaslon \r\n")), QStringLiteral("Caslon"));
    // A string made only of whitespace trims to an empty QString.
    EXPECT_EQ(Text::trimmed(QStringLiteral("  \n")), QString());
}
