#include "platform/WebAddresses.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

TEST(WebAddresses, overridesAreTakenOnlyAsHttpsOrHttpToThisMachine)
{
    struct Case {
        const char* value;
        const char* site;
    };
    const Case cases[] = {
        { "", "https://fonts.google.com" },
        { "https://mirror.example.org", "https://mirror.example.org" },
        { "http://127.0.0.1:8123", "http://127.0.0.1:8123" },
        { "http://localhost:8123", "http://localhost:8123" },
        { "http://[::1]:8123", "http://[::1]:8123" },
        { "http://mirror.example.org", "https://fonts.google.com" },
        { "http://127.0.0.2:8123", "https://fonts.google.com" },
        { "file:///etc", "https://fonts.google.com" },
        { "ftp://127.0.0.1", "https://fonts.google.com" },
        { "pas une adresse", "https://fonts.google.com" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedEnvironment site("GLYPHORA_GOOGLE_FONTS_SITE", c.value);
        ScopedEnvironment api("GLYPHORA_GOOGLE_FONTS_CSS_API", c.value);
        EXPECT_EQ(WebAddresses::googleFontsSite().toString(), QString::fromLatin1(c.site));
        QString cssApi = QString::fromLatin1(c.site);
        cssApi.replace(QStringLiteral("fonts.google.com"), QStringLiteral("fonts.googleapis.com"));
        EXPECT_EQ(WebAddresses::googleFontsCssApi().toString(), cssApi);
    }
}

TEST(WebAddresses, answersAreFetchedOverHttpsOrFromThisMachineUnderAnOverride)
{
    struct Case {
        const char* url;
        bool plain;
        bool overridden;
    };
    const Case cases[] = {
        { "https://fonts.gstatic.com/s/a.ttf", true, true },
        { "http://fonts.gstatic.com/s/a.ttf", false, false },
        { "http://127.0.0.1:9000/a.ttf", false, true },
        { "http://localhost:9000/a.ttf", false, true },
        { "file:///etc/passwd", false, false },
        { "data:font/ttf;base64,AAAA", false, false },
        { "qrc:/symbols/a.svg", false, false },
        { "static/a.ttf", false, false },
        { "https:///a.ttf", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromLatin1(c.url));
        {
            ScopedEnvironment site("GLYPHORA_GOOGLE_FONTS_SITE", "");
            ScopedEnvironment api("GLYPHORA_GOOGLE_FONTS_CSS_API", "");
            EXPECT_EQ(WebAddresses::isFetchable(url), c.plain);
        }
        // The inner block's variables have gone out of scope, so this check runs with only the
        // site variable set.
        ScopedEnvironment site("GLYPHORA_GOOGLE_FONTS_SITE", "http://127.0.0.1:9000");
        EXPECT_EQ(WebAddresses::isFetchable(url), c.overridden);
    }
}

TEST(WebAddresses, queryValuesKeepTheirPlusAmpersandEqualsHashAndPercent)
{
    const QString family = QStringLiteral("A+B & C=D #1 100% Sérif:wght@300");
    // The base carries a query and a fragment, and /css2 starts with a slash. Yet the result must
    // be base/css2 followed by the two new items only: the base path is kept, and neither x=1 nor
    // #f survives.
    const QUrl url = WebAddresses::withQuery(
        WebAddresses::resolved(
            QUrl(QStringLiteral("https://fonts.googleapis.com/base/?x=1#f")), QStringLiteral("/css2")),
        { { QStringLiteral("family"), family }, { QStringLiteral("text"), QStringLiteral("+") } });
    const QByteArray encoded = url.toEncoded();
    EXPECT_TRUE(encoded.startsWith("https://fonts.googleapis.com/base/css2?family=")) << encoded.constData();
    EXPECT_TRUE(encoded.endsWith("&text=%2B")) << encoded.constData();
    // Left unescaped, each of these would split or end the value, and + would decode as a space;
    // that is why text=+ must come out as %2B.
    for (const char* raw : { "A+B", "C=D", "#1", " " })
        EXPECT_FALSE(encoded.contains(raw)) << raw;
    // The literal percent sign must become %25, or it would read as the start of an escape.
    EXPECT_TRUE(encoded.contains("100%25"));
    const QUrlQuery query(url);
    ASSERT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    // Decoding gives back the exact family string, accented letter and colon included, so the
    // encoding loses nothing.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded), family);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), QStringLiteral("+"));
}
