// The text a Google family's preview font draws, and the family's page on the Google Fonts site.
#include "google/GoogleSample.h"
#include "google/GoogleFontsCatalog.h"

#include "GoogleTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each case hands a preview text and a family to GoogleSample::text and expects either the trimmed
// text or, when any character of it falls outside the alphabet, the family's display name, or its
// family name when the display name is empty.
TEST(GoogleSample, thePreviewTextTrimmedWhenTheAlphabetHoldsItElseTheShownName)
{
    GoogleFontFamily named = google_test::family(QStringLiteral("Roboto Flex"));
    named.displayName = QStringLiteral("Roboto Flex Display");
    GoogleFontFamily unnamed = google_test::family(QStringLiteral("Inter"));
    unnamed.displayName = QString();
    struct Case {
        const char* name;
        QString previewText;
        // The family is held by reference, so each case points at named or unnamed, both locals
        // declared above the array that outlive the loop.
        const GoogleFontFamily& family;
        QString sample;
    };
    const Case cases[] = {
        { "empty", QString(), named, QStringLiteral("Roboto Flex Display") },
        { "an empty display name names the family", QString(), unnamed, QStringLiteral("Inter") },
        { "spaces only", QStringLiteral("   "), named, QStringLiteral("Roboto Flex Display") },
        { "spaces and tabs around", QStringLiteral("  \t\u00a0Été  \u2003"), named, QStringLiteral("Été") },
        { "inner spaces stay", QStringLiteral(" Le ciel est bleu "), named, QStringLiteral("Le ciel est bleu") },
        { "a decomposed accent is the alphabet's", QStringLiteral("E\u0301te\u0301"), named, QStringLiteral("Été") },
        { "an accent the alphabet lacks", QStringLiteral("Ål"), named, QStringLiteral("Roboto Flex Display") },
        { "a mark on an alphabet letter", QStringLiteral("e\u0323"), named, QStringLiteral("Roboto Flex Display") },
        { "a line break", QStringLiteral("Un\nDeux"), named, QStringLiteral("Roboto Flex Display") },
        { "a trailing line break is not trimmed", QStringLiteral("Un\n"), named,
            QStringLiteral("Roboto Flex Display") },
        { "outside the basic plane", QStringLiteral("Ok \U0001F600"), named, QStringLiteral("Roboto Flex Display") },
        { "punctuation and currency", QStringLiteral("« 12,50 € » — ok…"), named, QStringLiteral("« 12,50 € » — ok…") },
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE labels any failure with the case name, since every row runs through the
        // same EXPECT_EQ.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GoogleSample::text(c.previewText, c.family), c.sample);
    }
}

// specimenURL keeps the whole family name in the path. Spaces become plus signs one for one, so
// two spaces give "++". In the fully encoded form '#', '?' and '%' are percent-escaped, so
// "A#B?C%D" becomes "A%23B%3FC%25D" and the query and fragment stay empty.
TEST(GoogleFontsCatalog, specimenAddressesSetTheNameAsAPath)
{
    struct Case {
        QString family;
        QString path;
        QString encoded;
    };
    const Case cases[] = {
        { QStringLiteral("Open Sans Condensed"), QStringLiteral("/specimen/Open+Sans+Condensed"),
            QStringLiteral("https://fonts.google.com/specimen/Open+Sans+Condensed") },
        { QStringLiteral("Two  Spaces"), QStringLiteral("/specimen/Two++Spaces"),
            QStringLiteral("https://fonts.google.com/specimen/Two++Spaces") },
        // A name cannot cut the address short nor add a query or a fragment.
        { QStringLiteral("A#B?C%D"), QStringLiteral("/specimen/A#B?C%D"),
            QStringLiteral("https://fonts.google.com/specimen/A%23B%3FC%25D") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family.toStdString());
        const std::optional<QUrl> url = GoogleFontsCatalog::specimenURL(c.family);
        // ASSERT ends the case before the optional is dereferenced when no address came back.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_TRUE(url->query().isEmpty());
        EXPECT_TRUE(url->fragment().isEmpty());
        EXPECT_EQ(url->toString(QUrl::FullyEncoded), c.encoded);
    }
}

} // namespace
