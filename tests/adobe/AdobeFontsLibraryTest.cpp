/*
 * Exercises the loader of a font folder's entitlements list, along with its helpers. font() and
 * list() build XML text. writeList() puts that text at the folder's list path, replacing any
 * earlier list, and addCacheEntries() creates empty cache files whose names alone carry ids.
 * load() then reads the folder, and the checks compare the resulting state's families, entries or
 * message. The plain TESTs cover the helpers the loader relies on: cache names, names taken from
 * addresses, search pages and the folder setting.
 */
#include "adobe/AdobeFontsLibrary.h"

#include "platform/Settings.h"

#include "Sandbox.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

using Element = std::pair<const char*, QString>;

// One font of a list as Creative Cloud writes it: its values one level down, so lookups must search
// below the font element.
QByteArray font(std::initializer_list<Element> elements)
{
    // Values are HTML-escaped before insertion, so a name holding &, < or > reaches the loader as
    // text rather than markup; the extra properties level means only a search through descendants
    // finds them.
    QByteArray xml = "<font><properties>";
    for (const auto& [name, value] : elements)
        xml += "<" + QByteArray(name) + ">" + value.toHtmlEscaped().toUtf8() + "</" + QByteArray(name) + ">";
    return xml + "</properties></font>\n";
}

QByteArray list(const QList<QByteArray>& fonts)
{
    // Only the documents built here carry the declaration and this root; cases that need another
    // root or a doctype write their bytes directly.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<typekitSyncState><fonts>\n";
    for (const QByteArray& f : fonts)
        xml += f;
    return xml + "</fonts></typekitSyncState>\n";
}

class AdobeFontsLibraryTest : public ::testing::Test {
protected:
    QString folder() const { return sandbox.path(QStringLiteral("livetype")); }
    QString listPath() const { return AdobeFontsLibrary::entitlementsPath(folder()); }

    void writeList(const QByteArray& bytes) const
    {
        // The list lives in the folder's .c subfolder, which must exist before the file can be
        // opened. An ASSERT in this void helper ends only the helper, so the calling test goes on
        // with the failure recorded.
        QDir().mkpath(folder() + QStringLiteral("/.c"));
        QFile file(listPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void addCacheEntries(const QStringList& names) const
    {
        // Cache files are left empty because only their names matter: each name gives an id as
        // cacheID reads it.
        const QString cache = AdobeFontsLibrary::cacheFolder(folder());
        QDir().mkpath(cache);
        for (const QString& name : names) {
            QFile file(cache + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    AdobeFontsLibrary::State load() const { return AdobeFontsLibrary::load(folder()); }

    // Builds the whole unreadable-list message around a given description, so known descriptions
    // can be compared exactly.
    static QString unreadable(const QString& description)
    {
        return QStringLiteral("La liste de Creative Cloud est illisible (%1). Une mise à jour de Creative Cloud "
                              "en a peut-être changé le format.")
            .arg(description);
    }

    // gtest builds a fresh fixture for every TEST_F, so each test gets its own Sandbox object.
    Sandbox sandbox;
};

// The exact missing-list text; the path it names is checked separately against XDG_CONFIG_HOME
// further down.
const QString kMissing = QStringLiteral(
    "Aucune bibliothèque Adobe Fonts trouvée. Creative Cloud ne fonctionne pas sous Linux : copiez le dossier "
    "« livetype » d'un ordinateur où il synchronise vos polices, puis indiquez son chemin dans le réglage "
    "« adobeFontsFolder » (fichier ~/.config/Sablewick/Glyphora.json).");
const QString kNoFontElement
    = QStringLiteral("La liste de Creative Cloud ne contient aucune police reconnue. Son format a peut-être changé.");
const QString kNoUsableFont = QStringLiteral("La liste de Creative Cloud ne contient aucune police exploitable.");

// Searches by exact name, one family at a time; the pointer points into state and is valid only
// while that state lives.
const AdobeFontFamily* findFamily(const AdobeFontsLibrary::State& state, const QString& name)
{
    for (const AdobeFontFamily& family : state.families()) {
        if (family.name == name)
            return &family;
    }
    return nullptr;
}

QStringList familyNames(const AdobeFontsLibrary::State& state)
{
    QStringList names;
    for (const AdobeFontFamily& family : state.families())
        names.append(family.name);
    return names;
}

} // namespace

TEST_F(AdobeFontsLibraryTest, eachFailureHasItsMessage)
{
    // No list, even beside a cache folder.
    addCacheEntries({ QStringLiteral(".1.otf") });
    // A cache file alone, with no list, still loads as missing, and the state still reports where
    // it looked for the list.
    AdobeFontsLibrary::State state = load();
    EXPECT_FALSE(state.isLoaded());
    EXPECT_EQ(state.message(), kMissing);
    EXPECT_EQ(state.listPath(), listPath());

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // empty: the unreadable message, with the parser's description
    };
    // Each case fails at a different stage: parsing, finding any font element under the expected
    // name, and keeping at least one font once those without an id, with a blank id or with an
    // expiry are dropped (an installed font with an expiry is dropped too).
    const Case cases[] = {
        { "not XML", "this is not <xml", {} },
        { "no font element", list({}) + "", kNoFontElement },
        { "font elements under another name", "<list><fonts><typeface><id>1</id></typeface></fonts></list>",
            kNoFontElement },
        { "fonts without an id or expired",
            list({ font({ { "familyName", QStringLiteral("A") } }),
                font({ { "id", QStringLiteral("   ") }, { "familyName", QStringLiteral("B") } }),
                font({ { "id", QStringLiteral("3") }, { "familyName", QStringLiteral("C") },
                    { "expiredAt", QStringLiteral("2024-01-01") }, { "installState", QStringLiteral("OS") } }) }),
            kNoUsableFont },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same list file and reloads it, so no case sees an earlier
        // case's list.
        writeList(c.bytes);
        state = load();
        ASSERT_FALSE(state.isLoaded());
        // The parser's description varies, so unreadable cases check only the text around the
        // brackets and that something stands between them; unreadable(QString()) is the shortest
        // such message.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(state.message().startsWith(QStringLiteral("La liste de Creative Cloud est illisible (")))
                << state.message().toStdString();
            EXPECT_TRUE(state.message().endsWith(
                QStringLiteral("). Une mise à jour de Creative Cloud en a peut-être changé le format.")));
            // The parser's own description stands between the brackets.
            EXPECT_GT(state.message().size(), unreadable(QString()).size());
        } else {
            EXPECT_EQ(state.message(), c.message);
        }
    }
}

// The missing-list text named ~/.config/Sablewick/Glyphora.json whatever XDG_CONFIG_HOME said, so a user
// whose settings live elsewhere was sent to a file the program never reads.
TEST_F(AdobeFontsLibraryTest, theMissingListTextNamesTheSettingsFileTheProgramReads)
{
    // Each case gives XDG_CONFIG_HOME and the folder the message should show. Under the home
    // folder, the home part becomes ~; elsewhere, the absolute path stays. A path that only shares
    // the home folder's prefix, with no separator after it, is shown whole.
    const struct {
        const char* name;
        QString configHome;
        QString shown;
    } cases[] = {
        { "the usual place", sandbox.home() + QStringLiteral("/.config"), QStringLiteral("~/.config") },
        { "elsewhere in the home folder", sandbox.home() + QStringLiteral("/réglages"), QStringLiteral("~/réglages") },
        { "outside the home folder", sandbox.path(QStringLiteral("etc")), sandbox.path(QStringLiteral("etc")) },
        // A name that only begins like the home folder is not inside it.
        { "beside the home folder", sandbox.home() + QStringLiteral("-config"),
            sandbox.home() + QStringLiteral("-config") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable is held for one iteration. No list is written, so load() returns the
        // missing-list message, built from the configuration folder in effect at that call.
        const ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome.toUtf8());
        const QString message = load().message();
        EXPECT_TRUE(
            message.endsWith(QStringLiteral("(fichier ") + c.shown + QStringLiteral("/Sablewick/Glyphora.json).")))
            << message.toStdString();
    }
}

TEST_F(AdobeFontsLibraryTest, entriesFollowTheListRules)
{
    // Cache names as cacheID reads them: .123.otf gives 123, .77 gives 77 and ..abc.x gives abc.
    // 555.otf lacks the leading dot and gives no id, so font 555 has no local file.
    addCacheEntries(
        { QStringLiteral(".123.otf"), QStringLiteral(".77"), QStringLiteral("..abc.x"), QStringLiteral("555.otf") });
    const QString site = QStringLiteral("https://fonts.adobe.com/fonts/");
    // The fonts cover each rule. Ids are trimmed. A blank id or any expiredAt value drops the
    // font. A missing familyName falls back to fullName or to a name from familyURL, and a font
    // left with no name (ids 9 and 10) is dropped. Only an installState of exactly OS, after
    // trimming, counts as active.
    writeList(list({
        font({ { "id", QStringLiteral("  123 ") }, { "familyName", QStringLiteral("Minion") },
            { "variationName", QStringLiteral("Regular") }, { "installState", QStringLiteral("OS") },
            { "familyURL", site + QStringLiteral("minion") } }),
        font({ { "id", QStringLiteral("   ") }, { "familyName", QStringLiteral("Blank Id") } }),
        font({ { "id", QStringLiteral("2") }, { "familyName", QStringLiteral("Expired") },
            { "expiredAt", QStringLiteral("x") }, { "installState", QStringLiteral("OS") } }),
        font({ { "id", QStringLiteral("3") }, { "fullName", QStringLiteral("Forma Bold") } }),
        font({ { "id", QStringLiteral("4") }, { "familyURL", site + QStringLiteral("source-serif-4") } }),
        font({ { "id", QStringLiteral("5") }, { "familyURL", site + QStringLiteral("source-serif-4/") },
            { "variationName", QStringLiteral("Bold") } }),
        font({ { "id", QStringLiteral("6") }, { "familyURL", site + QStringLiteral("--abc--def") } }),
        font({ { "id", QStringLiteral("7") }, { "familyURL", site + QStringLiteral("%C3%A9clat") } }),
        font({ { "id", QStringLiteral("8") }, { "familyURL", site + QStringLiteral("mOnO") } }),
        font({ { "id", QStringLiteral("9") }, { "familyURL", site + QStringLiteral("---") } }),
        font({ { "id", QStringLiteral("10") } }),
        font({ { "id", QStringLiteral("11") }, { "familyName", QStringLiteral("States") },
            { "variationName", QStringLiteral("Spaced") }, { "installState", QStringLiteral(" OS\n") } }),
        font({ { "id", QStringLiteral("12") }, { "familyName", QStringLiteral("States") },
            { "variationName", QStringLiteral("Lower") }, { "installState", QStringLiteral("os") } }),
        font({ { "id", QStringLiteral("13") }, { "familyName", QStringLiteral("States") },
            { "variationName", QStringLiteral("Longer") }, { "installState", QStringLiteral("OSX") } }),
        font({ { "id", QStringLiteral("77") }, { "familyName", QStringLiteral("States") },
            { "variationName", QStringLiteral("Missing") } }),
        font({ { "id", QStringLiteral("abc") }, { "familyName", QStringLiteral("Minion") },
            { "variationName", QStringLiteral("Bold") }, { "familyURL", site + QStringLiteral("minion-other") } }),
        font({ { "id", QStringLiteral("abc") }, { "familyName", QStringLiteral("Minion") },
            { "variationName", QStringLiteral("Italic") }, { "familyURL", QStringLiteral("http://[::1") } }),
        font({ { "id", QStringLiteral("555") }, { "familyName", QStringLiteral("Font 10") } }),
        font({ { "id", QStringLiteral("21") }, { "familyName", QStringLiteral("font 2") } }),
        font({ { "id", QStringLiteral("22") }, { "familyName", QStringLiteral("Font 1") } }),
    }));
    const AdobeFontsLibrary::State state = load();
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();

    // Families sort without regard to case, with digits read as numbers (Font 1, font 2, Font 10)
    // and É placed with E, so Éclat follows Abc Def.
    EXPECT_EQ(familyNames(state),
        (QStringList { QStringLiteral("Abc Def"), QStringLiteral("Éclat"), QStringLiteral("Font 1"),
            QStringLiteral("font 2"), QStringLiteral("Font 10"), QStringLiteral("Forma Bold"), QStringLiteral("Minion"),
            QStringLiteral("MOnO"), QStringLiteral("Source Serif 4"), QStringLiteral("States") }));

    // One family far apart in the list, entries in list order, the same id twice kept.
    const AdobeFontFamily* minion = findFamily(state, QStringLiteral("Minion"));
    ASSERT_NE(minion, nullptr);
    // Minion gathers id 123 and both abc fonts, though the list puts them far apart; the Bold
    // font's own familyName outranks its minion-other address.
    ASSERT_EQ(minion->entries.size(), 3);
    EXPECT_EQ(minion->entries[0].id, QStringLiteral("123"));
    EXPECT_EQ(minion->entries[1].variationName, QStringLiteral("Bold"));
    EXPECT_EQ(minion->entries[2].variationName, QStringLiteral("Italic"));
    EXPECT_EQ(minion->entries[1].id, minion->entries[2].id);
    EXPECT_TRUE(minion->entries[0].isActiveOnMac);
    EXPECT_TRUE(minion->entries[0].hasLocalFile);
    EXPECT_TRUE(minion->entries[1].hasLocalFile); // from "..abc.x"
    EXPECT_EQ(minion->entries[0].familyURL, QUrl(site + QStringLiteral("minion")));
    EXPECT_FALSE(minion->entries[2].familyURL.has_value()); // an address that does not parse
    EXPECT_EQ(minion->familyURL(), QUrl(site + QStringLiteral("minion"))); // the first present
    // Only the entry marked installed counts; neither abc font has an installState.
    EXPECT_EQ(minion->activeCount(), 1);

    const AdobeFontFamily* serif = findFamily(state, QStringLiteral("Source Serif 4"));
    ASSERT_NE(serif, nullptr);
    EXPECT_EQ(serif->entries.size(), 2); // with and without the trailing "/"

    const AdobeFontFamily* states = findFamily(state, QStringLiteral("States"));
    ASSERT_NE(states, nullptr);
    QStringList active;
    for (const AdobeFontEntry& entry : states->entries) {
        if (entry.isActiveOnMac)
            active.append(entry.variationName);
    }
    // Only the Spaced entry, whose state is OS with surrounding whitespace, counts; lowercase os,
    // OSX and a missing state do not.
    EXPECT_EQ(active, QStringList { QStringLiteral("Spaced") });
    EXPECT_TRUE(states->entries.last().hasLocalFile); // ".77"

    // "12345.otf" without the leading dot names nothing.
    const AdobeFontFamily* font10 = findFamily(state, QStringLiteral("Font 10"));
    ASSERT_NE(font10, nullptr);
    // The cache holds 555.otf, and its missing leading dot yields no id.
    EXPECT_FALSE(font10->entries.first().hasLocalFile);
}

TEST(AdobeFontsLibrary, cacheNamesGiveIds)
{
    // An id is read only from a name that begins with a dot. The leading dots are dropped and the
    // id runs to the next dot, so ..abc.x gives abc; a name made only of dots gives none.
    const std::pair<QString, std::optional<QString>> cases[] = {
        { QStringLiteral(".12345.otf"), QStringLiteral("12345") },
        { QStringLiteral(".12345"), QStringLiteral("12345") },
        { QStringLiteral("..abc.x"), QStringLiteral("abc") },
        { QStringLiteral("12345.otf"), std::nullopt },
        { QStringLiteral("."), std::nullopt },
        { QStringLiteral(".."), std::nullopt },
    };
    for (const auto& [name, id] : cases)
        EXPECT_EQ(AdobeFontsLibrary::cacheID(name), id) << name.toStdString();
}

TEST(AdobeFontsLibrary, familyNamesFromAddresses)
{
    // The name comes from the final part of the path, with a trailing slash ignored. That part is
    // percent-decoded, split at hyphens with empty pieces dropped, and each word's first character
    // is upper-cased while the rest is kept, so mOnO gives MOnO. Upper-casing ß yields SS, so ß-x
    // gives SS X, while a ß inside a word stays. A path of hyphens only, or no path at all, gives
    // an empty name.
    const std::pair<const char*, QString> cases[] = {
        { "https://fonts.adobe.com/fonts/source-serif-4", QStringLiteral("Source Serif 4") },
        { "https://fonts.adobe.com/fonts/source-serif-4/", QStringLiteral("Source Serif 4") },
        { "https://fonts.adobe.com/fonts/--abc--def", QStringLiteral("Abc Def") },
        { "https://fonts.adobe.com/fonts/%C3%A9clat", QStringLiteral("Éclat") },
        // A decomposed accent stays on its letter.
        { "https://fonts.adobe.com/fonts/e%CC%81clat", QStringLiteral("E\u0301clat") },
        { "https://fonts.adobe.com/fonts/mOnO", QStringLiteral("MOnO") },
        { "https://fonts.adobe.com/fonts/stra%C3%9Fe", QStringLiteral("Straße") },
        { "https://fonts.adobe.com/fonts/%C3%9F-x", QStringLiteral("SS X") },
        { "https://fonts.adobe.com/fonts/---", QString() },
        { "https://fonts.adobe.com", QString() },
    };
    for (const auto& [address, name] : cases)
        EXPECT_EQ(AdobeFontsLibrary::familyNameFromURL(QUrl(QString::fromUtf8(address))), name) << address;
}

TEST(AdobeFontsLibrary, searchPageCarriesTheQuery)
{
    const std::optional<QUrl> url = AdobeFontsLibrary::searchURL(QStringLiteral("source serif"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), QStringLiteral("https"));
    EXPECT_EQ(url->host(), QStringLiteral("fonts.adobe.com"));
    EXPECT_EQ(url->path(), QStringLiteral("/search"));
    // The text goes under the query key, with a space encoded as %20.
    EXPECT_EQ(url->toString(QUrl::FullyEncoded), QStringLiteral("https://fonts.adobe.com/search?query=source%20serif"));

    // Characters that mean something in a query stay part of the text.
    const std::optional<QUrl> plus = AdobeFontsLibrary::searchURL(QStringLiteral("C++ & co #1"));
    ASSERT_TRUE(plus.has_value());
    const QUrlQuery query(*plus);
    // A single item holding the full text means & was encoded rather than splitting the query, #
    // did not start a fragment, and + became %2B so it cannot be read back as a space.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), QStringLiteral("C++ & co #1"));
    EXPECT_TRUE(plus->fragment().isEmpty());
    EXPECT_TRUE(plus->toString(QUrl::FullyEncoded).contains(QStringLiteral("C%2B%2B")));
}

TEST(AdobeFontsLibrary, folderComesFromTheUserDefaultWhenSet)
{
    Sandbox sandbox;
    Settings settings(sandbox.path(QStringLiteral("defaults.json")));
    // With the setting unset, the folder is the default under the sandbox's data home.
    EXPECT_EQ(AdobeFontsLibrary::fontFolder(settings),
        sandbox.dataHome() + QStringLiteral("/Adobe/CoreSync/plugins/livetype"));
    // An empty value counts as unset.
    settings.setValue(QStringLiteral("adobeFontsFolder"), QString());
    EXPECT_EQ(AdobeFontsLibrary::fontFolder(settings), AdobeFontsLibrary::defaultFontFolder());
    // A set value loses its trailing slash.
    settings.setValue(QStringLiteral("adobeFontsFolder"), QStringLiteral("/copied/livetype/"));
    EXPECT_EQ(AdobeFontsLibrary::fontFolder(settings), QStringLiteral("/copied/livetype"));
    EXPECT_EQ(AdobeFontsLibrary::entitlementsPath(QStringLiteral("/copied/livetype")),
        QStringLiteral("/copied/livetype/.c/entitlements.xml"));
}

// Lists no one should write but anyone could: each ends in a state, nothing is expanded, nothing blocks.
TEST_F(AdobeFontsLibraryTest, hostileListsEndInAState)
{
    // A well-formed one-font list, reused below as the content of the size checks.
    const QByteArray regularFont = font({ { "id", QStringLiteral("1") }, { "familyName", QStringLiteral("Safe") } });

    // Entity bomb: the document type declaration is skipped, so the references stay as written.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    // Nine levels, each naming the previous one ten times: expanded, lol9 would be 10^9 copies of
    // lol, about 3 GB, so the check needs the reference kept as literal text.
    for (int level = 1; level <= 9; ++level) {
        bomb += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ";";
        bomb += "\">\n";
    }
    // The root here is fonts, not the one list() writes; font elements are found wherever they
    // sit.
    bomb += "]>\n<fonts><font><id>1</id><familyName>&lol9;</familyName></font></fonts>\n";
    writeList(bomb);
    AdobeFontsLibrary::State state = load();
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
    EXPECT_EQ(familyNames(state), QStringList { QStringLiteral("&lol9;") });

    // An external entity naming an endless device is never read.
    writeList("<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY zero SYSTEM \"/dev/zero\">]>\n"
              "<fonts><font><id>1</id><familyName>&zero;</familyName></font></fonts>\n");
    state = load();
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
    EXPECT_EQ(familyNames(state), QStringList { QStringLiteral("&zero;") });

    // Bytes that are not UTF-8 become replacement characters.
    writeList("<fonts><font><id>1</id><familyName>Bad\xff\xfe Name</familyName></font></fonts>");
    state = load();
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
    // Each of the two invalid bytes becomes its own U+FFFD.
    EXPECT_EQ(familyNames(state).value(0), QStringLiteral("Bad\uFFFD\uFFFD Name"));

    // A million nested elements inside a font, and a million fonts nested in one another.
    {
        constexpr int kDepth = 1000000;
        QByteArray deep = "<fonts><font><id>1</id><familyName>Deep</familyName>";
        // The font holding Deep has text a million x levels down after its familyName. The million
        // nested fonts that follow carry only a variationName, so none has an id and none becomes
        // an entry.
        deep += QByteArray("<x>").repeated(kDepth) + "text" + QByteArray("</x>").repeated(kDepth);
        deep += "</font>" + QByteArray("<font>").repeated(kDepth) + "<variationName>v</variationName>"
            + QByteArray("</font>").repeated(kDepth) + "</fonts>";
        writeList(deep);
        state = load();
        ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
        EXPECT_EQ(familyNames(state), QStringList { QStringLiteral("Deep") });
    }

    // Files that are not regular files are refused before they are opened.
    QFile::remove(listPath());
    // A FIFO with no writer blocks an open for reading, so its type has to be checked before any
    // open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(listPath()).constData(), 0600), 0);
    state = load();
    EXPECT_EQ(state.message(), unreadable(QStringLiteral("pas un fichier ordinaire")));

    QFile::remove(listPath());
    // A symbolic link to /dev/zero is refused with the same description.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), listPath()));
    state = load();
    EXPECT_EQ(state.message(), unreadable(QStringLiteral("pas un fichier ordinaire")));

    QFile::remove(listPath());
    // A directory at the list path gets the same answer; it is removed afterwards so writeList can
    // create a file there again.
    ASSERT_TRUE(QDir().mkpath(listPath()));
    state = load();
    EXPECT_EQ(state.message(), unreadable(QStringLiteral("pas un fichier ordinaire")));
    ASSERT_TRUE(QDir().rmdir(listPath()));

    // A sparse 2 GB file is refused by its size, not read.
    writeList(regularFont);
    // Extending the file with truncate leaves it sparse, so it costs no disk space; the expected
    // description is the one for size.
    ASSERT_EQ(::truncate(QFile::encodeName(listPath()).constData(), 2LL * 1024 * 1024 * 1024), 0);
    state = load();
    EXPECT_EQ(state.message(), unreadable(QStringLiteral("fichier de plus de 64 Mo")));

    // 64 MB is read; a byte more is not.
    QByteArray exact = list({ regularFont });
    // Spaces after the root element are legal XML, so they pad the list to exactly
    // kMaximumListSize bytes. That size loads and one more byte is refused, which makes the bound
    // inclusive.
    exact += QByteArray(AdobeFontsLibrary::kMaximumListSize - exact.size(), ' ');
    writeList(exact);
    state = load();
    EXPECT_TRUE(state.isLoaded()) << state.message().toStdString();
    writeList(exact + " ");
    state = load();
    EXPECT_EQ(state.message(), unreadable(QStringLiteral("fichier de plus de 64 Mo")));
}

// A list with a family name of megabytes froze the window for some 40 s while the pane laid it out. Names
// are cut to a bound before anything groups or sorts them; an id or an address past its bound is no id or
// address.
TEST_F(AdobeFontsLibraryTest, mendedHugeNamesFromTheListAreCutToABound)
{
    const qsizetype bound = AdobeFontsLibrary::kMaximumNameLength;
    // Five million UTF-16 units of W, far past the bound, used below as a family name, a variation
    // name and a fullName.
    const QString huge = QString(5 * 1024 * 1024, QLatin1Char('W'));
    // A pair of surrogates (U+1F600) straddling the bound is not split.
    const QString straddling = QString(bound - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600tail");
    const QString page = QStringLiteral("https://fonts.adobe.com/fonts/");
    writeList(list({
        font({ { "id", QStringLiteral("1") }, { "familyName", huge }, { "variationName", huge } }),
        font({ { "id", QStringLiteral("2") }, { "familyName", straddling } }),
        font({ { "id", QString(AdobeFontsLibrary::kMaximumIDLength + 1, QLatin1Char('9')) },
            { "familyName", QStringLiteral("Long Id") } }),
        font({ { "id", QStringLiteral("4") }, { "familyName", QStringLiteral("Long Address") },
            { "familyURL", page + QString(AdobeFontsLibrary::kMaximumAddressLength, QLatin1Char('x')) } }),
        font({ { "id", QStringLiteral("5") }, { "fullName", huge } }),
    }));
    const AdobeFontsLibrary::State state = load();
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
    // A cut name keeps its first bound units and adds U+2026. For the straddling name, the cut
    // falls before the surrogate pair and keeps bound-1 a's, so the ellipsis replaces the whole
    // emoji.
    const QString cut = QString(bound, QLatin1Char('W')) + QChar(0x2026);
    EXPECT_EQ(familyNames(state),
        (QStringList { QString(bound - 1, QLatin1Char('a')) + QChar(0x2026), QStringLiteral("Long Address"), cut }));
    const AdobeFontFamily* family = findFamily(state, cut);
    ASSERT_TRUE(family);
    ASSERT_EQ(family->entries.size(), 2);
    EXPECT_EQ(family->entries.at(0).variationName, cut);
    EXPECT_EQ(family->entries.at(1).id, QStringLiteral("5"));
    const AdobeFontFamily* addressed = findFamily(state, QStringLiteral("Long Address"));
    ASSERT_TRUE(addressed);
    // The address is longer than kMaximumAddressLength, so the entry has no address, yet the font
    // stays under its own familyName.
    EXPECT_FALSE(addressed->entries.at(0).familyURL);
}

// The lookups are made in one pass over the document; they must find what the XPath ".//name" relative
// to each "//font" finds, fonts nested in fonts included. Random documents, fixed seed.
TEST_F(AdobeFontsLibraryTest, lookupsFindWhatXPathFinds)
{
    const char* names[] = { "font", "id", "familyName", "installState", "x" };
    // A fixed seed makes each round's document the same on every run, so a failure can be
    // reproduced; ASSERT_EQ also prints the failing document.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray xml = "<root>";
        QList<QByteArray> open;
        for (int step = 0; step < 40; ++step) {
            // Action 0 closes the innermost open element when there is one. Action 1 writes a
            // digit from 0 to 2 and a space. Actions 2 and 3, or 0 with nothing open, open a
            // random element, so fonts can nest in fonts and ids in x.
            const int action = random.bounded(4);
            if (action == 0 && !open.isEmpty()) {
                xml += "</" + open.takeLast() + ">";
            } else if (action == 1) {
                xml += QByteArray::number(random.bounded(3)) + " ";
            } else {
                const QByteArray name = names[random.bounded(5)];
                xml += "<" + name + ">";
                open.append(name);
            }
        }
        // Closing every element still open keeps the document well-formed, as the load_buffer
        // assertion requires.
        while (!open.isEmpty())
            xml += "</" + open.takeLast() + ">";
        xml += "</root>";

        // What XPath gives, entry by entry in document order.
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
        QStringList expected;
        for (const pugi::xpath_node& node : document.select_nodes("//font")) {
            auto text = [&node](const char* query) {
                // evaluate_string on a node-set yields the string value of the first matching node
                // in document order, which is the text of all its descendants, as XPath's string()
                // gives it.
                return QString::fromUtf8(pugi::xpath_query(query).evaluate_string(node).c_str()).trimmed();
            };
            const QString id = text(".//id");
            const QString name = text(".//familyName");
            // A font is expected only with both an id and a family name, and it counts as active
            // only when installState is exactly OS.
            if (id.isEmpty() || name.isEmpty())
                continue;
            expected.append(id + QLatin1Char('|') + name + QLatin1Char('|')
                + (text(".//installState") == QLatin1String("OS") ? QLatin1Char('1') : QLatin1Char('0')));
        }

        writeList(xml);
        const AdobeFontsLibrary::State state = load();
        QStringList actual;
        for (const AdobeFontFamily& family : state.families()) {
            for (const AdobeFontEntry& entry : family.entries)
                actual.append(entry.id + QLatin1Char('|') + entry.familyName + QLatin1Char('|')
                    + (entry.isActiveOnMac ? QLatin1Char('1') : QLatin1Char('0')));
        }
        // Families come sorted; compare as collections.
        std::sort(expected.begin(), expected.end());
        std::sort(actual.begin(), actual.end());
        ASSERT_EQ(actual, expected) << xml.constData();
    }
}

TEST(AdobeFontsLibrary, committedFolderReadsAsItsReadmeSays)
{
    // The fixture folder committed with the tests; its contents decide the names, counts and flags
    // checked here.
    const QString folder = Sandbox::fixturesFolder() + QStringLiteral("/livetype");
    const AdobeFontsLibrary::State state = AdobeFontsLibrary::load(folder);
    ASSERT_TRUE(state.isLoaded()) << state.message().toStdString();
    EXPECT_EQ(familyNames(state),
        (QStringList { QStringLiteral("Acumin Pro"), QStringLiteral("DejaVu Sans"), QStringLiteral("Forma DJR Display"),
            QStringLiteral("Liberation Mono"), QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
            QStringLiteral("Minion 3"), QStringLiteral("Proxima Nova"), QStringLiteral("Source Serif 4") }));
    const AdobeFontFamily* sans = findFamily(state, QStringLiteral("Liberation Sans"));
    ASSERT_NE(sans, nullptr);
    // Two of this family's entries are active; the first has a cache file and the third has none.
    EXPECT_EQ(sans->activeCount(), 2);
    EXPECT_TRUE(sans->entries[0].hasLocalFile);
    EXPECT_FALSE(sans->entries[2].hasLocalFile);
}
