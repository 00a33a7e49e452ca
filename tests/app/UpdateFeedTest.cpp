/*
 * Tests the update-feed reader on RSS documents built in memory. parseVersion turns a dotted text
 * into a list of numbers, or into nothing. compareVersions orders two such lists. read picks from
 * a feed the highest readable version above the current one, with its title, notes and release
 * page. The helpers item and feed build the XML by joining strings, so each case supplies only the
 * version, link or extra elements that matter to it.
 */
#include "app/UpdateFeed.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds one RSS item whose title is the program name plus the version and whose description is
// "Notes " plus the version, so a test can tell which item read copied from. The bytes are joined
// as given, with no escaping, so a case can put entities, raw markup or extra elements in the
// item.
QByteArray item(const QByteArray& version, const QByteArray& link = "https://glyphora.example/releases/x",
    const QByteArray& extra = {})
{
    return "<item><title>Glyphora " + version + "</title><version>" + version + "</version><link>" + link
        + "</link><description>Notes " + version + "</description>" + extra + "</item>";
}

// Wraps items in an RSS 2.0 channel after an XML declaration. An empty argument still gives a
// well-formed feed, only with no items.
QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel><title>Glyphora</title>" + items
        + "</channel></rss>";
}

TEST(UpdateFeed, versionsAreDottedNumbersComparedPartByPart)
{
    struct Case {
        QString text;
        std::optional<QList<quint32>> parts;
    };
    // An accepted text has one to eight parts, each of at most nine ASCII digits: "999999999"
    // passes and "1000000000" fails, eight parts pass and nine fail. An empty part, a trailing
    // dot, a letter, a leading space, a sign or digits from another script each make parseVersion
    // return nothing rather than a partial list.
    const Case cases[] = {
        { "1", QList<quint32> { 1 } }, { "1.2.10", QList<quint32> { 1, 2, 10 } },
        { "0.0.0.0.0.0.0.7", QList<quint32> { 0, 0, 0, 0, 0, 0, 0, 7 } }, { "999999999", QList<quint32> { 999999999 } },
        { "1000000000", std::nullopt }, // ten digits
        { "0.0.0.0.0.0.0.0.1", std::nullopt }, // nine parts
        { "", std::nullopt }, { "1..2", std::nullopt }, { "1.2.", std::nullopt }, { "1.2b", std::nullopt },
        { " 1.2", std::nullopt }, { "-1", std::nullopt }, { "١.٢", std::nullopt }, // digits of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UpdateFeed::parseVersion(c.text), c.parts);
    }

    struct Order {
        QList<quint32> a;
        QList<quint32> b;
        int sign;
    };
    // Missing trailing parts count as zero, so {1,2} equals {1,2,0} and the empty list equals
    // {0,0}. Parts compare as numbers from the left, so {1,10} beats {1,9,9} at the second part,
    // whatever the lengths.
    const Order orders[] = {
        { { 1, 2 }, { 1, 2, 0 }, 0 },
        { { 1, 2, 10 }, { 1, 2, 9 }, 1 },
        { { 1, 10 }, { 1, 9, 9 }, 1 },
        { { 0, 9 }, { 1 }, -1 },
        { {}, { 0, 0 }, 0 },
        { {}, { 0, 0, 1 }, -1 },
    };
    // Each pair is checked both ways, which requires compareVersions to return exactly -1, 0 or 1
    // and to flip its sign when the arguments swap.
    for (const Order& o : orders) {
        EXPECT_EQ(UpdateFeed::compareVersions(o.a, o.b), o.sign);
        EXPECT_EQ(UpdateFeed::compareVersions(o.b, o.a), -o.sign);
    }
}

TEST(UpdateFeed, theUpdateIsTheHighestReadableVersionAboveOurs)
{
    struct Case {
        const char* name;
        QByteArray document;
        QString current;
        std::optional<QString> update; // the version found
        bool error = false;
    };
    // In "newer", 1.10.0 wins over 1.9.9 and 1.2.1 because parts compare numerically, not as text.
    // Unreadable item versions are passed over. A feed that is empty of items or holds only older
    // versions gives neither an update nor an error. An error is expected for malformed or non-RSS
    // input, an empty document, a feed whose items are all unreadable, and one whose version needs
    // an external entity. An unreadable current version ("?") lets any readable version count as
    // newer.
    const Case cases[] = {
        { "newer", feed(item("1.2.1") + item("1.10.0") + item("1.9.9")), "1.2.0", "1.10.0" },
        { "equal", feed(item("1.2")), "1.2.0", std::nullopt },
        { "older", feed(item("1.1.9") + item("0.9")), "1.2.0", std::nullopt },
        { "no items", feed({}), "1.2.0", std::nullopt },
        { "unreadable versions are passed over", feed(item("2.0beta") + item("1.5") + item("")), "1.2.0", "1.5" },
        { "only unreadable versions", feed(item("2.0beta") + item("latest")), "1.2.0", std::nullopt, true },
        { "our version unreadable", feed(item("0.0.1")), "?", "0.0.1" },
        { "malformed", "<rss><channel><item><version>2.0</version></item>", "1.2.0", std::nullopt, true },
        { "not a feed", "<html><body>2.0</body></html>", "1.2.0", std::nullopt, true },
        { "empty", "", "1.2.0", std::nullopt, true },
        { "an outside entity is not read",
            "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY v SYSTEM \"file:///etc/hostname\">]><rss><channel>"
                + item("&v;") + "</channel></rss>",
            "1.2.0", std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateFeed::Reading reading = UpdateFeed::read(c.document, c.current);
        EXPECT_EQ(reading.error.has_value(), c.error);
        // This is an ASSERT so that a missing update stops the case before update is dereferenced
        // below.
        ASSERT_EQ(reading.update.has_value(), c.update.has_value());
        if (c.update) {
            EXPECT_EQ(reading.update->version, *c.update);
            EXPECT_EQ(reading.update->title, QStringLiteral("Glyphora ") + *c.update);
            EXPECT_EQ(reading.update->notes, QStringLiteral("Notes ") + *c.update);
        }
    }
}

TEST(UpdateFeed, theReleasePageIsKeptOnlyAsAnHttpsAddressAndNotesStayPlainText)
{
    struct Case {
        QByteArray link;
        QUrl expected;
    };
    // Spaces around the link are trimmed and the escaped ampersand in the query is decoded. Any
    // scheme other than https, an https address with no host, or an empty text leaves link empty,
    // while the update itself is still returned.
    const Case cases[] = {
        { "https://glyphora.example/releases/2.0", QUrl("https://glyphora.example/releases/2.0") },
        { "  https://glyphora.example/r?v=2&amp;x=1  ", QUrl("https://glyphora.example/r?v=2&x=1") },
        { "http://glyphora.example/releases/2.0", QUrl() },
        { "javascript:alert(1)", QUrl() },
        { "file:///etc/passwd", QUrl() },
        { "https://", QUrl() },
        { "", QUrl() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        // The current version 1.0 is always below 2.0, so every case yields an update and only its
        // link varies.
        const UpdateFeed::Reading reading = UpdateFeed::read(feed(item("2.0", c.link)), "1.0");
        ASSERT_TRUE(reading.update);
        EXPECT_EQ(reading.update->link, c.expected);
    }

    // Markup in the notes is text to show, CDATA or escaped; an enclosure is not part of the release.
    const QByteArray document = feed("<item><version>3.0</version><title>Trois</title>"
                                     "<description><![CDATA[<b>Gras</b> & <script>x()</script>]]></description>"
                                     "<enclosure url=\"https://glyphora.example/Glyphora-3.0.tar.gz\" length=\"1\"/>"
                                     "</item>");
    // The item has no link element, so the address in the enclosure must not be taken as the
    // release page.
    const UpdateFeed::Reading reading = UpdateFeed::read(document, "1.0");
    ASSERT_TRUE(reading.update);
    EXPECT_EQ(reading.update->notes, QStringLiteral("<b>Gras</b> & <script>x()</script>"));
    EXPECT_TRUE(reading.update->link.isEmpty());
}

} // namespace
