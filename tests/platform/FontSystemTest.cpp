/*
 * Checks FontSystem's listing of installed faces against fixture fonts, each test inside a Sandbox
 * whose font folders, fontconfig state and activation link folder it sets up. Fixtures are copied
 * and sometimes patched in place with patchSfntTable so one file can show a variant.
 * availableDescriptors, descriptorsOfFile, realFilePath and sourcesStamp are then called and their
 * results compared field by field. Pure helpers such as compareVersions, instancePostScriptName
 * and the trait scales are checked on literal inputs. Calls that add files to fontconfig hold
 * FontConfig::mutex() and work on the configuration FontConfig::upToDate() returns.
 */
#include "platform/FontSystem.h"
#include "platform/FontConfig.h"
#include "platform/Paths.h"

#include "FontFilePatch.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString fixtureFonts()
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts");
}

// Keys descriptors by PostScript name; QHash::insert replaces, so when names repeat only the last
// one listed remains, which is why callers pass de-duplicated lists.
QHash<QString, FontDescriptor> byName(const QList<FontDescriptor>& descriptors)
{
    QHash<QString, FontDescriptor> map;
    for (const FontDescriptor& d : descriptors)
        map.insert(d.postScriptName, d);
    return map;
}

// Keeps the descriptors whose filePath equals path exactly, in listing order.
QList<FontDescriptor> ofFile(const QList<FontDescriptor>& descriptors, const QString& path)
{
    QList<FontDescriptor> result;
    for (const FontDescriptor& d : descriptors) {
        if (d.filePath == path)
            result.append(d);
    }
    return result;
}

// A variation-axis tag packed as four big-endian bytes; the test checks that tagText() renders it
// as "wght".
constexpr quint32 kWght = 0x77676874;

} // namespace

TEST(FontSystem, readsNamesLocationsAndTraitsFromTheFontFiles)
{
    Sandbox sandbox({ fixtureFonts() });
    // true asks for the de-duplicated listing; the duplicate test compares it with false.
    const QList<FontDescriptor> descriptors = FontSystem::availableDescriptors(true);
    const QHash<QString, FontDescriptor> faces = byName(descriptors);

    // Weight and slant are on the trait scales checked at the end of this file, so weight 700
    // gives 0.6 and a -12 slant gives 0.4; traits left nullopt are not compared.
    struct Case {
        const char* postScriptName;
        const char* file;
        long faceIndex;
        std::optional<QString> family, style;
        double weight, slant;
        std::optional<quint32> traits;
        bool variable;
    };
    const std::optional<QString> none;
    const QString fixture = QStringLiteral("Glyphora Fixture"), variable = QStringLiteral("Glyphora Variable"),
                  pair = QStringLiteral("Glyphora Pair");
    // Variable instances use FreeType's face index layout, with the named-instance number in the
    // upper 16 bits over face 0, so 0x20000 is the second instance. A face with no family name
    // expects nullopt for family and style, yet is still listed under its PostScript name.
    const Case cases[] = {
        { "GlyphoraFixture-Regular", "plain-regular.ttf", 0, fixture, QStringLiteral("Regular"), 0, 0, 0u, false },
        { "GlyphoraFixture-Bold", "plain-bold.ttf", 0, fixture, QStringLiteral("Bold"), 0.6, 0, 0x2u, false },
        { "GlyphoraFixture-Italic", "plain-italic.ttf", 0, fixture, QStringLiteral("Italic"), 0, 0.4, 0x1u, false },
        { "GlyphoraFixed-Regular", "mono.ttf", 0, QStringLiteral("Glyphora Fixed"), QStringLiteral("Regular"), 0, 0,
            0x400u, false },
        { "GlyphoraColour-Regular", "color.ttf", 0, QStringLiteral("Glyphora Colour"), QStringLiteral("Regular"), 0, 0,
            0x2000u, false },
        { "GlyphoraPair-Regular", "collection.ttc", 0, pair, QStringLiteral("Regular"), 0, 0, std::nullopt, false },
        { "GlyphoraPair-Bold", "collection.ttc", 1, pair, QStringLiteral("Bold"), 0.6, 0, std::nullopt, false },
        { "GlyphoraVariable-Light", "variable-named-instances.ttf", 0x10000, variable, QStringLiteral("Light"),
            -1.0 / 3, 0, 0u, true },
        { "GlyphoraVariable-Regular", "variable-named-instances.ttf", 0x20000, variable, QStringLiteral("Regular"), 0,
            0, 0u, true },
        { "GlyphoraVariable-Bold", "variable-named-instances.ttf", 0x30000, variable, QStringLiteral("Bold"), 0.6, 0,
            0x2u, true },
        { "GlyphoraOrphan-Regular", "no-family-name.ttf", 0, none, none, 0, 0, 0u, false },
        { "Glyphora\"Quote\\Face", "ps-name-with-quote.ttf", 0, QStringLiteral("Glyphora Quote"),
            QStringLiteral("Regular"), 0, 0, 0u, false },
        { ".GlyphoraHidden", "dot-ps-name.ttf", 0, QStringLiteral("Glyphora Hidden"), QStringLiteral("Regular"), 0, 0,
            0u, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postScriptName);
        const QString name = QString::fromUtf8(c.postScriptName);
        // ASSERT ends the whole test at the first missing face, before faces[name] could give back
        // a default-built descriptor.
        ASSERT_TRUE(faces.contains(name));
        const FontDescriptor& d = faces[name];
        const QString path = Sandbox::fixture(QString::fromUtf8(c.file));
        EXPECT_EQ(d.filePath, path);
        EXPECT_EQ(d.location, (FaceLocation { path, c.faceIndex }));
        EXPECT_EQ(d.family, c.family);
        EXPECT_EQ(d.style, c.style);
        EXPECT_NEAR(d.weight, c.weight, 1e-9);
        EXPECT_NEAR(d.slant, c.slant, 1e-9);
        // No fixture sets a width, so every face expects the middle of the width scale.
        EXPECT_EQ(d.width, 0);
        if (c.traits) {
            EXPECT_EQ(d.symbolicTraits, *c.traits);
        }
        EXPECT_EQ(d.variationAxes.has_value(), c.variable);
    }

    // The variable font is its three named instances, nothing more: not fontconfig's invented names, not
    // the default outlines beside the Regular instance.
    const QList<FontDescriptor> instances
        = ofFile(descriptors, Sandbox::fixture(QStringLiteral("variable-named-instances.ttf")));
    ASSERT_EQ(instances.size(), 3);
    // Each instance carries the file's single wght axis with its own range, 100 to 900 around 400,
    // not rescaled to the trait scale.
    for (const FontDescriptor& d : instances) {
        ASSERT_TRUE(d.variationAxes);
        ASSERT_EQ(d.variationAxes->size(), 1);
        const FontDescriptor::VariationAxis& axis = d.variationAxes->first();
        EXPECT_EQ(axis.tag, kWght);
        EXPECT_EQ(axis.tagText(), QStringLiteral("wght"));
        EXPECT_EQ(axis.minimum, 100);
        EXPECT_EQ(axis.defaultValue, 400);
        EXPECT_EQ(axis.maximum, 900);
        EXPECT_FALSE(axis.name.isEmpty());
    }

    // A face without a PostScript name is listed (the indexer leaves it out).
    const QList<FontDescriptor> nameless = ofFile(descriptors, Sandbox::fixture(QStringLiteral("empty-ps-name.ttf")));
    ASSERT_EQ(nameless.size(), 1);
    EXPECT_EQ(nameless.first().postScriptName, QString());
    EXPECT_EQ(nameless.first().family, QStringLiteral("Glyphora Nameless"));

    // 15 single-face files, the two faces of the collection and the three instances.
    EXPECT_EQ(descriptors.size(), 20);
    // Adjacent descriptors must be in non-decreasing filePath order; faces of one file share a
    // path, hence less-or-equal.
    for (qsizetype i = 1; i < descriptors.size(); ++i)
        EXPECT_LE(descriptors[i - 1].filePath, descriptors[i].filePath);
}

// Variants of the variable fixture: fvar header 16 bytes, one 20-byte axis, then 10-byte instance records
// (subfamily name id, flags, wght coordinate, PostScript name id).
TEST(FontSystem, variableFontIsItsOwnNamedInstancesOrOneFaceWithoutThem)
{
    struct Case {
        const char* what;
        qsizetype offset;
        QByteArray bytes;
        QList<long> faceIndexes;
    };
    // Offset 12 in the fvar header is the instance count, so the first case leaves none. 36 + 10 +
    // 4 skips the 16-byte header, the 20-byte axis and the first instance record, then the name id
    // and flags of the second, landing on its wght coordinate; the 16.16 value 500.0 takes the
    // Regular instance off the axis default of 400.
    const Case cases[] = {
        { "no named instance", 12, u16BE(0), { 0 } },
        // FreeType adds an instance of its own for default outlines that no named instance sits at.
        { "Regular instance moved off the default", 36 + 10 + 4, u16BE(500) + u16BE(0), { 0x10000, 0x20000, 0x30000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const QString folder
            = sandbox.copyFixtures(QStringLiteral("fonts"), { QStringLiteral("variable-named-instances.ttf") });
        const QString path = folder + QStringLiteral("/variable-named-instances.ttf");
        // The copy is made owner-writable so patchSfntTable can write into it.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(patchSfntTable(path, "fvar", c.offset, c.bytes));
        // Folders are set only after patching, so the listing reads the patched copy.
        sandbox.setFontFolders({ folder });

        const QList<FontDescriptor> descriptors = FontSystem::availableDescriptors(true);
        QList<long> indexes;
        for (const FontDescriptor& d : descriptors) {
            indexes.append(d.location.faceIndex);
            ASSERT_TRUE(d.variationAxes);
            EXPECT_EQ(d.variationAxes->size(), 1);
        }
        // With no instance the file is one face at index 0; with Regular moved, the extra instance
        // FreeType adds at the default outlines must not appear, leaving three.
        EXPECT_EQ(indexes, c.faceIndexes);
        // A lone face takes the Regular name; otherwise the Light instance comes first.
        const QString firstName = c.faceIndexes.size() == 1 ? QStringLiteral("GlyphoraVariable-Regular")
                                                            : QStringLiteral("GlyphoraVariable-Light");
        ASSERT_FALSE(descriptors.isEmpty());
        EXPECT_EQ(descriptors.first().postScriptName, firstName);
    }
}

TEST(FontSystem, removingDuplicatesKeepsTheFirstFaceOfEachPostScriptName)
{
    Sandbox sandbox;
    const QStringList files = { QStringLiteral("plain-regular.ttf"), QStringLiteral("empty-ps-name.ttf") };
    const QString first = sandbox.copyFixtures(QStringLiteral("a"), files);
    const QString second = sandbox.copyFixtures(QStringLiteral("b"), files);
    // Folder b is configured before a, yet the copy in a is expected to survive, so which face is
    // first follows the listing's path order rather than the folder order.
    sandbox.setFontFolders({ second, first });

    const QList<FontDescriptor> unique = FontSystem::availableDescriptors(true);
    const QList<FontDescriptor> all = FontSystem::availableDescriptors(false);
    // Without de-duplication all four faces appear.
    EXPECT_EQ(all.size(), 4);
    ASSERT_EQ(unique.size(), 3); // faces without a name are never duplicates of each other
    const QHash<QString, FontDescriptor> faces = byName(unique);
    EXPECT_EQ(faces[QStringLiteral("GlyphoraFixture-Regular")].filePath, first + QStringLiteral("/plain-regular.ttf"));
}

// Debian installs two versions of Liberation side by side; the record took the older of each face, the
// first by path. The newer file wins now, as the platform's own de-duplication has it.
TEST(FontSystem, ofTwoFilesOfOneFaceTheNewerIsKept)
{
    const QString older = Sandbox::fixture(QStringLiteral("plain-regular.ttf")); // revision 1, "Version 1.000"
    const QString newer = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/plain-regular-v2.ttf");
    struct Case {
        const char* what;
        QString first, second; // copied into folders "a" and "b", listed in that order
        std::optional<double> firstRevision; // head.fontRevision written into the first copy
        const char* kept; // "first" or "second"
    };
    // In the third case the first copy is the older file patched to revision 3.0, and it is kept:
    // revision decides before the version string, as compareVersions shows below.
    const Case cases[] = {
        { "the newer version string, listed second", older, newer, std::nullopt, "second" },
        { "the newer version string, listed first", newer, older, std::nullopt, "first" },
        { "a higher font revision outweighs the version string", older, newer, 3.0, "first" },
        { "one version twice: the first", older, older, std::nullopt, "first" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox sandbox;
        const QString first = sandbox.path(QStringLiteral("a/Plain.ttf"));
        const QString second = sandbox.path(QStringLiteral("b/Plain.ttf"));
        ASSERT_TRUE(
            QDir().mkpath(sandbox.path(QStringLiteral("a"))) && QDir().mkpath(sandbox.path(QStringLiteral("b"))));
        ASSERT_TRUE(QFile::copy(c.first, first));
        ASSERT_TRUE(QFile::copy(c.second, second));
        if (c.firstRevision) {
            ASSERT_TRUE(QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner));
            // head.fontRevision is 16.16 fixed point: 3.0 * 65536 = 196608, split into high unit 3
            // and low unit 0; offset 4 skips the table's 4-byte version field.
            const quint32 fixed = quint32(*c.firstRevision * 65536);
            ASSERT_TRUE(patchSfntTable(first, "head", 4, u16BE(quint16(fixed >> 16)) + u16BE(quint16(fixed))));
        }
        sandbox.setFontFolders({ sandbox.path(QStringLiteral("a")), sandbox.path(QStringLiteral("b")) });

        const QList<FontDescriptor> unique = FontSystem::availableDescriptors(true);
        ASSERT_EQ(unique.size(), 1);
        EXPECT_EQ(unique.first().postScriptName, QStringLiteral("GlyphoraFixture-Regular"));
        EXPECT_EQ(unique.first().filePath, QLatin1String(c.kept) == QLatin1String("first") ? first : second);
        // De-duplication only drops a face from the unique listing; both files still appear
        // without it.
        EXPECT_EQ(FontSystem::availableDescriptors(false).size(), 2);
    }
}

TEST(FontSystem, versionsCompareByRevisionThenNumberByNumber)
{
    const auto face = [](double revision, std::optional<QString> version) {
        FontDescriptor descriptor;
        descriptor.fontRevision = revision;
        descriptor.version = std::move(version);
        return descriptor;
    };
    // Revision 1.07 below 2.01 decides before the strings. With equal revisions numbers compare as
    // integers, so 10 beats 9 and 1.07.4 loses to 2.1.0 at its first number. "2.000" followed by
    // other text equals "2", so trailing zeros and what follows the numbers do not count. A
    // missing version sorts below any version, and one with no number equals a missing one.
    const struct {
        FontDescriptor a, b;
        int order;
    } cases[] = {
        { face(1.07, QStringLiteral("Version 2.1.0")), face(2.01, QStringLiteral("Version 1.07")), -1 },
        { face(1, QStringLiteral("Version 2.10")), face(1, QStringLiteral("Version 2.9")), 1 },
        { face(1, QStringLiteral("Version 1.07.4")), face(1, QStringLiteral("Version 2.1.0")), -1 },
        { face(1, QStringLiteral("Version 2.000;GOOG;2.1")), face(1, QStringLiteral("Version 2")), 0 },
        { face(1, std::nullopt), face(1, QStringLiteral("Version 0.1")), -1 },
        { face(1, QStringLiteral("sans numéro")), face(1, std::nullopt), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.version.value_or(QStringLiteral("-")).toStdString() + " / "
            + c.b.version.value_or(QStringLiteral("-")).toStdString());
        // Each case is checked in both directions, so compareVersions must give the negated result
        // when its arguments swap.
        EXPECT_EQ(FontSystem::compareVersions(c.a, c.b), c.order);
        EXPECT_EQ(FontSystem::compareVersions(c.b, c.a), -c.order);
    }
}

// A variable font whose named instances carry no PostScript name, under a family name with a blank and
// without a variations prefix, got no name from FreeType: fontconfig and every other program listed its
// faces, the library left them out.
TEST(FontSystem, namedInstancesWithoutPostScriptNamesAreNamedAsThePlatformNamesThem)
{
    Sandbox sandbox;
    const QString file = Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/variable-unnamed-instances.ttf");
    {
        // The file is added as an application font of the configuration upToDate returns, with
        // FontConfig's mutex held, not through a sandbox folder.
        std::lock_guard guard(FontConfig::mutex());
        ASSERT_TRUE(FcConfigAppFontAddFile(
            FontConfig::upToDate(), reinterpret_cast<const FcChar8*>(QFile::encodeName(file).constData())));
    }
    QStringList names;
    QList<long> indexes;
    for (const FontDescriptor& descriptor : FontSystem::availableDescriptors(true)) {
        names.append(descriptor.postScriptName);
        indexes.append(descriptor.location.faceIndex);
        EXPECT_TRUE(descriptor.variationAxes);
    }
    // Each name joins the family prefix and the instance's subfamily with blanks removed, as
    // instancePostScriptName builds them.
    EXPECT_EQ(names,
        (QStringList { QStringLiteral("GlyphoraUnnamed-Light"), QStringLiteral("GlyphoraUnnamed-Regular"),
            QStringLiteral("GlyphoraUnnamed-SemiBold") }));
    EXPECT_EQ(indexes, (QList<long> { 0x10000, 0x20000, 0x30000 }));
    // descriptorsOfFile must read the same three instances straight from the file.
    EXPECT_EQ(FontSystem::descriptorsOfFile(file).size(), 3);
}

// Debian 12's FreeType reads a named instance's negative slnt as a large positive number (−12 as 65524):
// the italic instance of a slanted variable font came out with a slant of −1 and no italic bit. A
// PostScript name holding a letter outside ASCII came out empty, which left the face out of the library.
TEST(FontSystem, mendedNegativeSlantInstancesAndNonAsciiPostScriptNamesAreReadAsTheFileGivesThem)
{
    Sandbox sandbox;
    // copyFixtures takes paths relative to the fonts fixture folder; the copies land directly in
    // the new folder, as the path built below expects.
    const QString folder = sandbox.copyFixtures(QStringLiteral("Polices"),
        { QStringLiteral("../fonts-extra/variable-slanted-instances.ttf"),
            QStringLiteral("../fonts-extra/ps-name-non-ascii.ttf") });
    sandbox.setFontFolders({ folder });
    const QHash<QString, FontDescriptor> faces = byName(FontSystem::availableDescriptors(true));

    // The Italic instance expects slantTrait(-12) = 0.4 and traits 0x1, and the non-ASCII
    // PostScript name must come through intact.
    const struct {
        const char* postScriptName;
        const char* file;
        long faceIndex;
        const char* family;
        const char* style;
        double slant;
        quint32 traits;
    } cases[] = {
        { "GlyphoraSlanted-Regular", "variable-slanted-instances.ttf", 0x10000, "Glyphora Slanted", "Regular", 0, 0 },
        { "GlyphoraSlanted-Italic", "variable-slanted-instances.ttf", 0x20000, "Glyphora Slanted", "Italic", 0.4, 0x1 },
        { "ÉclatDidone-Regular", "ps-name-non-ascii.ttf", 0, "Éclat Didone", "Regular", 0, 0 },
    };
    // Nothing else is in the folder, so the unique listing holds exactly these faces.
    EXPECT_EQ(faces.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postScriptName);
        const QString name = QString::fromUtf8(c.postScriptName);
        ASSERT_TRUE(faces.contains(name));
        const FontDescriptor& face = faces[name];
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        EXPECT_EQ(face.location, (FaceLocation { path, c.faceIndex }));
        EXPECT_EQ(face.family, QString::fromUtf8(c.family));
        EXPECT_EQ(face.style, QString::fromUtf8(c.style));
        EXPECT_NEAR(face.slant, c.slant, 1e-9);
        EXPECT_EQ(face.symbolicTraits, c.traits);
        // The same faces, file by file, as the duplicate scan reads them.
        const QList<FontDescriptor> ofItsFile = FontSystem::descriptorsOfFile(path);
        // The per-file reading must agree with the full listing on both name and slant.
        EXPECT_TRUE(std::any_of(ofItsFile.begin(), ofItsFile.end(),
            [&](const FontDescriptor& d) { return d.postScriptName == name && d.slant == face.slant; }));
    }
}

TEST(FontSystem, instanceNamesKeepLettersAndDigitsAndStayWithinSixtyThreeCharacters)
{
    const QString longStyle = QStringLiteral("Extra Condensed Semi Bold Italic Display Optical Size Fourteen");
    // Only ASCII letters and digits survive from either part: blanks, brackets, hyphens and
    // accented letters go, so "Bodoní" loses its í. An empty subfamily drops the hyphen, and a
    // prefix that keeps nothing gives an empty name even with a subfamily.
    const struct {
        QString prefix, subfamily, name;
    } cases[] = {
        { QStringLiteral("Glyphora Unnamed"), QStringLiteral("Semi Bold"), QStringLiteral("GlyphoraUnnamed-SemiBold") },
        { QStringLiteral("Fira (Code)/Beta%"), QStringLiteral("Regular"), QStringLiteral("FiraCodeBeta-Regular") },
        { QStringLiteral("Bodoní Moda"), QStringLiteral("Ítalic-9pt"), QStringLiteral("BodonModa-talic9pt") },
        { QStringLiteral("Family"), QString(), QStringLiteral("Family") },
        { QStringLiteral("Ünï"), QStringLiteral("Bold"), QStringLiteral("n-Bold") },
        { QStringLiteral("——"), QStringLiteral("Bold"), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix.toStdString() + " / " + c.subfamily.toStdString());
        EXPECT_EQ(FontSystem::instancePostScriptName(c.prefix, c.subfamily), c.name);
    }
    const QString first = FontSystem::instancePostScriptName(QStringLiteral("Glyphora Unnamed"), longStyle);
    const QString second
        = FontSystem::instancePostScriptName(QStringLiteral("Glyphora Unnamed"), longStyle + QStringLiteral(" Two"));
    // A name cut to 63 characters ends with "...", and two styles differing only past the cut
    // still get different names.
    EXPECT_EQ(first.size(), 63);
    EXPECT_TRUE(first.startsWith(QStringLiteral("GlyphoraUnnamed"))) << first.toStdString();
    EXPECT_TRUE(first.endsWith(QStringLiteral("..."))) << first.toStdString();
    EXPECT_NE(first, second);
}

TEST(FontSystem, linkInTheActivationFolderIsReportedAsItsTarget)
{
    Sandbox sandbox;
    const QString target = Sandbox::fixture(QStringLiteral("plain-bold.ttf"));
    // No font folders are configured, so the one face expected comes through this link inside a
    // subfolder of the activation link folder.
    const QString linkFolder = Paths::activationLinkFolder() + QStringLiteral("/ab");
    ASSERT_TRUE(QDir().mkpath(linkFolder));
    ASSERT_TRUE(QFile::link(target, linkFolder + QStringLiteral("/3f2a91-plain-bold.ttf")));
    sandbox.setFontFolders({});

    const QList<FontDescriptor> descriptors = FontSystem::availableDescriptors(true);
    ASSERT_EQ(descriptors.size(), 1);
    // The descriptor carries the link's target path, not the link's own.
    EXPECT_EQ(descriptors.first().filePath, target);
    EXPECT_EQ(descriptors.first().location, (FaceLocation { target, 0 }));
    EXPECT_EQ(descriptors.first().postScriptName, QStringLiteral("GlyphoraFixture-Bold"));

    // Only that folder's links are followed; a folder whose name merely starts the same is not it.
    const QString elsewhere = sandbox.path(QStringLiteral("elsewhere.ttf"));
    // Appending "X" without a separator makes a sibling folder whose name starts with the link
    // folder's; it must not count as inside it.
    const QString sibling = Paths::activationLinkFolder() + QStringLiteral("X/link.ttf");
    ASSERT_TRUE(QDir().mkpath(Paths::activationLinkFolder() + QStringLiteral("X")));
    ASSERT_TRUE(QFile::link(target, elsewhere));
    ASSERT_TRUE(QFile::link(target, sibling));
    EXPECT_EQ(FontSystem::realFilePath(linkFolder + QStringLiteral("/3f2a91-plain-bold.ttf")), target);
    EXPECT_EQ(FontSystem::realFilePath(elsewhere), elsewhere);
    EXPECT_EQ(FontSystem::realFilePath(sibling), sibling);
    // A plain file path is returned unchanged.
    EXPECT_EQ(FontSystem::realFilePath(target), target);
}

TEST(FontSystem, filesAddedForThisProcessAreListed)
{
    Sandbox sandbox;
    const QString mono = Sandbox::fixture(QStringLiteral("mono.ttf"));
    // The sandbox starts with no fonts at all.
    ASSERT_TRUE(FontSystem::availableDescriptors(true).isEmpty());
    {
        std::lock_guard guard(FontConfig::mutex());
        // Adding the file as an application font of the live configuration is enough for it to be
        // listed.
        ASSERT_TRUE(FcConfigAppFontAddFile(
            FontConfig::upToDate(), reinterpret_cast<const FcChar8*>(QFile::encodeName(mono).constData())));
    }
    const QList<FontDescriptor> descriptors = FontSystem::availableDescriptors(true);
    ASSERT_EQ(descriptors.size(), 1);
    EXPECT_EQ(descriptors.first().filePath, mono);
}

// A start compares this stamp with the one saved beside the index instead of listing every font again:
// it must change with what a listing would find, and only then.
TEST(FontSystem, sourcesStampFollowsTheFoldersTheirCachesAndTheProcessFiles)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("Système"), { QStringLiteral("plain-regular.ttf") });
    sandbox.setFontFolders({ folder });
    const QByteArray first = FontSystem::sourcesStamp();
    // With nothing changed, two calls must give equal stamps.
    EXPECT_EQ(FontSystem::sourcesStamp(), first);

    ASSERT_TRUE(
        QFile::copy(Sandbox::fixture(QStringLiteral("plain-bold.ttf")), folder + QStringLiteral("/plain-bold.ttf")));
    const QByteArray added = FontSystem::sourcesStamp();
    // A new file in a configured folder changes the stamp.
    EXPECT_NE(added, first);

    const QString process
        = sandbox.copyFixtures(QStringLiteral("Aperçus"), { QStringLiteral("mono.ttf") }) + QStringLiteral("/mono.ttf");
    {
        std::lock_guard guard(FontConfig::mutex());
        ASSERT_TRUE(FcConfigAppFontAddFile(
            FontConfig::upToDate(), reinterpret_cast<const FcChar8*>(QFile::encodeName(process).constData())));
    }
    const QByteArray withProcessFile = FontSystem::sourcesStamp();
    // A file added for this process changes it too.
    EXPECT_NE(withProcessFile, added);

    QFile file(process);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Appending one byte to the process file must change the stamp as well, so the stamp follows
    // the file itself, not only its presence.
    file.write(QByteArray(1, '\0'));
    file.close();
    EXPECT_NE(FontSystem::sourcesStamp(), withProcessFile);
}

// The stamp followed every file of fontconfig's cache folders, which also hold the caches of folders that
// only other programs configure: their writes made a start list every font and save the index again. It
// now follows the cache file of each configured folder only.
TEST(FontSystem, sourcesStampFollowsTheCachesOfTheConfiguredFoldersOnly_otherProgramsCachesChangedItBefore)
{
    Sandbox sandbox;
    const QString folder = sandbox.copyFixtures(QStringLiteral("Système"), { QStringLiteral("plain-regular.ttf") });
    sandbox.setFontFolders({ folder });
    const QString cacheFolder = sandbox.path(QStringLiteral("fontconfig-cache"));
    // The folder's own cache, as fontconfig reads it.
    QString ownCache;
    {
        std::lock_guard guard(FontConfig::mutex());
        FcChar8* file = nullptr;
        // FcDirCacheLoad hands back, through file, the path of the cache file it read, which is
        // freed with FcStrFree; the cache is unloaded before any stamp is taken.
        FcCache* cache = FcDirCacheLoad(
            reinterpret_cast<const FcChar8*>(QFile::encodeName(folder).constData()), FontConfig::upToDate(), &file);
        ASSERT_TRUE(cache);
        ownCache = QFile::decodeName(reinterpret_cast<const char*>(file));
        FcStrFree(file);
        FcDirCacheUnload(cache);
    }
    // The folder's own cache must lie inside the sandbox cache folder, beside where the foreign
    // file is written.
    ASSERT_TRUE(ownCache.startsWith(cacheFolder)) << ownCache.toStdString();
    const QByteArray first = FontSystem::sourcesStamp();

    QFile foreign(cacheFolder + QStringLiteral("/0123456789abcdef0123456789abcdef-le64.cache-9"));
    // A cache-like file that no configured folder owns; writing it must leave the stamp as it was.
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("another program's folder");
    foreign.close();
    EXPECT_EQ(FontSystem::sourcesStamp(), first);

    // Rewritten by force (fc-cache -f): what the folder's own time does not show.
    const struct timespec later[2] = { { 0, UTIME_OMIT }, { QDateTime::currentSecsSinceEpoch() + 60, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(ownCache).constData(), later, 0), 0);
    EXPECT_NE(FontSystem::sourcesStamp(), first);
}

TEST(FontSystem, traitScalesMatchTheCssWeightRuleAndClamp)
{
    struct Case {
        // Each case holds the scale as a function pointer so all three share one loop.
        double (*scale)(double);
        double input, expected;
    };
    // The expected values fit weight mapped with 400 at 0, 300 units per step below and 500 above
    // (700 gives 300/500 = 0.6, 300 gives -100/300), width as (w - 5)/4 and slant as -s/30 (-12
    // gives 0.4). Results outside -1..1 are clamped, so weight 1 gives -1 and slant -45 gives 1.
    const Case cases[] = {
        { FontSystem::weightTrait, 100, -1 },
        { FontSystem::weightTrait, 300, -1.0 / 3 },
        { FontSystem::weightTrait, 400, 0 },
        { FontSystem::weightTrait, 700, 0.6 },
        { FontSystem::weightTrait, 900, 1 },
        { FontSystem::weightTrait, 1000, 1 },
        { FontSystem::weightTrait, 1, -1 },
        { FontSystem::widthTrait, 1, -1 },
        { FontSystem::widthTrait, 5, 0 },
        { FontSystem::widthTrait, 7, 0.5 },
        { FontSystem::widthTrait, 9, 1 },
        { FontSystem::slantTrait, -12, 0.4 },
        { FontSystem::slantTrait, 0, 0 },
        { FontSystem::slantTrait, -45, 1 },
        { FontSystem::slantTrait, 12, -0.4 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.scale(c.input), c.expected, 1e-12) << c.input;
}
