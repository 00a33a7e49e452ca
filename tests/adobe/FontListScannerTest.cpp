/*
 * Checks FontListScanner::scan, which reads a font list and calls back once per font with a Values
 * array, against a reference reader built on pugixml's parsed document and XPath queries. The scan
 * helper collects the callbacks and checks that the reported count matches them. asBefore builds
 * the reference result. describe flattens either result to one string, so a mismatch prints both
 * lists in full. The tests cover randomly assembled markup, documents that must fail, several
 * encodings and nested looked-up elements.
 */
#include "adobe/FontListScanner.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <pugixml.hpp>

namespace {

using Values = FontListScanner::Values;

// error is set when reading failed; fonts holds one Values per font, in the order they were
// delivered.
struct Scanned {
    std::optional<QString> error;
    QList<Values> fonts;
};

Scanned scan(const QByteArray& document)
{
    Scanned scanned;
    const FontListScanner::Result result
        = FontListScanner::scan(document, [&scanned](const Values& values) { scanned.fonts.append(values); });
    scanned.error = result.error;
    // A failed scan may already have delivered some fonts, so the count is compared with the
    // callbacks only when there is no error.
    EXPECT_TRUE(result.error || result.fontCount == scanned.fonts.size());
    return scanned;
}

// What the document reader the list went through before gives: a parsed document (default options),
// then for every "//font" the string value of the first ".//name" of each looked-up name, trimmed.
Scanned asBefore(const QByteArray& document)
{
    // Indexed by field from 0 to fieldCount, so this order must follow the scanner's field
    // indices: names[3] here is what FontListScanner::familyName reads.
    static const char* names[]
        = { "id", "expiredAt", "familyURL", "familyName", "fullName", "variationName", "installState" };
    Scanned scanned;
    pugi::xml_document parsed;
    const pugi::xml_parse_result result
        = parsed.load_buffer(document.constData(), static_cast<size_t>(document.size()));
    // On a parse error the reference keeps only the description and no fonts, so failing documents
    // compare by error presence alone.
    if (!result) {
        scanned.error = QString::fromUtf8(result.description());
        return scanned;
    }
    // "//font" also matches fonts nested in other fonts, in document order, so an inner font gives
    // its own entry after its outer one.
    for (const pugi::xpath_node& font : parsed.select_nodes("//font")) {
        Values values;
        for (int field = 0; field < FontListScanner::fieldCount; ++field) {
            const std::string query = std::string(".//") + names[field];
            // evaluate_string takes the first matching descendant in document order and joins all
            // text beneath it; when nothing matches it gives an empty string, which stays empty
            // after trimming.
            values[static_cast<size_t>(field)]
                = QString::fromUtf8(pugi::xpath_query(query.c_str()).evaluate_string(font).c_str()).trimmed();
        }
        scanned.fonts.append(values);
    }
    return scanned;
}

// Each font becomes its values joined by '|', one font per line; for example id "1" and familyName
// "Alpha" with the other five fields empty give "1|||Alpha|||".
QString describe(const Scanned& scanned)
{
    if (scanned.error)
        return QStringLiteral("error: ") + *scanned.error;
    QStringList fonts;
    for (const Values& values : scanned.fonts)
        fonts.append(QStringList(values.begin(), values.end()).join(QLatin1Char('|')));
    return fonts.join(QLatin1Char('\n'));
}

} // namespace

// The list reads as it read before the streaming reader, values and failures alike, whatever the markup
// around the looked-up elements: references complete and broken, line ends, sections, comments,
// instructions, a document type declaration, white space between tags, nesting, and broken markup.
// Random documents from those pieces, fixed seed.
TEST(FontListScanner, readsEveryListAsTheDocumentReaderDid)
{
    // Besides looked-up names, "font" nests fonts and "x" is an element nobody looks up.
    const char* names[] = { "font", "id", "familyName", "installState", "x" };
    const char* texts[] = { "a", "OS", " ", "  \n ", "\r\n", "b\rc", "&amp;", "&lt;&gt;&quot;&apos;", "&#65;",
        "&#x1F600;", "&#xD800;", "&#;", "&#x;", "&#X41;", "&am", "&ap", "&apo", "&qu", "&g", "&lol;", "&", "&#0;x",
        "\xC3\xA9", "\xFF", "<![CDATA[ c<d\r\n ]]>", "<!-- note -->", "<?pi data?>", "<x/>", "<x a='1' b = \"2\"/>" };
    const char* broken[]
        = { "<", "</y>", "<x", "<!-", "<![CDAT", "<?", "<x a>", "<x a='1'b='2'>", "<!DOCTYPE d>", "<!x>" };
    const char* prologs[] = { "", "<?xml version=\"1.0\"?>", "\xEF\xBB\xBF",
        "<!DOCTYPE d [<!ENTITY lol \"x\"> <!-- ]> --> <?p ]>?> <![IGNORE[ <!ELEMENT q ANY> ]]> ]>", "  " };
    // The fixed seed makes each generated document the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(20240915);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray xml = prologs[random.bounded(int(std::size(prologs)))];
        xml += "<root>";
        QList<QByteArray> open;
        // About one round in six gets a broken fragment inserted after step 15.
        const bool breakIt = random.bounded(6) == 0;
        for (int step = 0; step < 30; ++step) {
            const int action = random.bounded(5);
            // When nothing is open, action 0 falls through to the text branch, so closing tags
            // only ever close an open element.
            if (action == 0 && !open.isEmpty()) {
                xml += "</" + open.takeLast() + ">";
            } else if (action <= 2) {
                xml += texts[random.bounded(int(std::size(texts)))];
            } else {
                const QByteArray name = names[random.bounded(int(std::size(names)))];
                xml += "<" + name + ">";
                open.append(name);
            }
            if (breakIt && step == 15)
                xml += broken[random.bounded(int(std::size(broken)))];
        }
        // Closing what is still open keeps the nesting valid, so only a text piece or the broken
        // fragment can make the document fail.
        while (!open.isEmpty())
            xml += "</" + open.takeLast() + ">";
        xml += "</root>";

        const Scanned expected = asBefore(xml);
        const Scanned actual = scan(xml);
        // Failures agree; their descriptions may name the fault differently.
        EXPECT_EQ(actual.error.has_value(), expected.error.has_value()) << xml.constData();
        if (!actual.error && !expected.error) {
            EXPECT_EQ(describe(actual), describe(expected)) << xml.constData();
        }
        // HasFailure stays true after the first failing round, so this counts rounds from that one
        // on and stops at the sixth, which bounds the output.
        if (::testing::Test::HasFailure() && ++failures > 5)
            return;
    }
}

TEST(FontListScanner, documentsThatAreNotListsFail)
{
    // Each case must fail in the scanner and in the reference: empty or blank input, unclosed or
    // mismatched tags, a comment that swallows the close, trailing markup, a bad name, a DOCTYPE
    // inside an element, and plain text.
    const char* cases[] = { "", "   ", "this is not <xml", "<a>", "<a></b>", "</a>", "<a><!-- </a>", "<a/><", "<1/>",
        "<a><!DOCTYPE d></a>", "text only" };
    for (const char* xml : cases) {
        const Scanned scanned = scan(QByteArray(xml));
        EXPECT_TRUE(scanned.error.has_value()) << xml;
        EXPECT_TRUE(asBefore(QByteArray(xml)).error.has_value()) << xml;
    }
}

TEST(FontListScanner, encodingsAreDetectedAsBefore)
{
    const QString list = QStringLiteral("<fonts><font><id>1</id><familyName>Éclat</familyName></font></fonts>");
    // A UTF-16 byte order mark followed by the string's raw UTF-16 code units, list.size() * 2
    // bytes of them.
    QByteArray utf16le("\xFF\xFE", 2);
    utf16le += QByteArray(reinterpret_cast<const char*>(list.utf16()), list.size() * 2);
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + list.toLatin1();
    // The declaration names windows-1252 while the bytes are UTF-8; the family name must still
    // read as "Éclat".
    const QByteArray declaredOther = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + list.toUtf8();
    for (const QByteArray& xml : { utf16le, latin1, declaredOther, list.toUtf8() }) {
        const Scanned scanned = scan(xml);
        ASSERT_FALSE(scanned.error) << scanned.error->toStdString();
        ASSERT_EQ(scanned.fonts.size(), 1);
        EXPECT_EQ(scanned.fonts[0][FontListScanner::familyName], QStringLiteral("Éclat"));
        EXPECT_EQ(describe(scanned), describe(asBefore(xml)));
    }
}

// Looked-up elements nested in one another each take the text they hold; every text is kept once.
TEST(FontListScanner, nestedLookupsShareTheirText)
{
    // Outer id holds "1", the inner font's id "2" and familyName "In", then "3", giving "12In3";
    // the outer font's first familyName in document order is the inner one, so it reads "In"; the
    // third font has no familyName and gets an empty string.
    const QByteArray xml = "<fonts><font><id>1<font><id>2</id><familyName>In</familyName></font>3</id>"
                           "<familyName>Out</familyName></font><font><id>4</id></font></fonts>";
    const Scanned scanned = scan(xml);
    ASSERT_FALSE(scanned.error);
    EXPECT_EQ(describe(scanned), describe(asBefore(xml)));
    ASSERT_EQ(scanned.fonts.size(), 3);
    EXPECT_EQ(scanned.fonts[0][FontListScanner::id], QStringLiteral("12In3"));
    EXPECT_EQ(scanned.fonts[0][FontListScanner::familyName], QStringLiteral("In"));
    EXPECT_EQ(scanned.fonts[1][FontListScanner::id], QStringLiteral("2"));
    EXPECT_EQ(scanned.fonts[2][FontListScanner::id], QStringLiteral("4"));
    EXPECT_EQ(scanned.fonts[2][FontListScanner::familyName], QString());
}
