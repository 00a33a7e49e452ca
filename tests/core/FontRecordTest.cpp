/*
 * Checks FontRecord's derived values (the CSS weight from the weight trait and the embedding
 * rights from fsType), the French labels of its enums, equality and hashing over every field, and
 * its JSON form. sampleRecord builds a record whose required fields are all set away from their
 * defaults, with the optional texts left absent. roundTrip sends a record through compact JSON
 * text and back, so a test can compare the result with the record it started from. Fixed JSON
 * texts and hash values pin the stored form, so records saved earlier still decode and compare
 * equal.
 */
#include "core/FontRecord.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Each required field gets a non-default value, so a field that toJson, fromJson, operator== or
// qHash drops shows up as a difference; the optional texts and fileInode are left as constructed.
FontRecord sampleRecord()
{
    FontRecord r;
    r.postScriptName = QStringLiteral("Sample-Bold");
    r.family = QStringLiteral("Sample");
    r.style = QStringLiteral("Bold");
    r.filePath = QStringLiteral("/fonts/Sample-Bold.otf");
    // The .5 checks that mtime keeps its fraction through the JSON text.
    r.mtime = 1700000000.5;
    r.fileSize = 123456;
    r.weight = 0.4;
    r.width = -0.2;
    r.slant = 0.1;
    // The top bit is set, so symbolicTraits must come out as the unsigned 2147484674 rather than a
    // negative number.
    r.symbolicTraits = 0x80000402;
    r.isVariable = true;
    r.isMonospace = true;
    r.isColor = true;
    r.isItalic = true;
    r.xHeightRatio = 0.52;
    r.capHeightRatio = 0.7;
    r.glyphCount = 812;
    // Written to JSON as the raw integer 2, as jsonLeavesOutAbsentTextsAndRoundTrips checks.
    r.classification = FontClass::slab;
    r.scriptMask = 0x4003;
    r.fsType = 0x0104;
    return r;
}

// Goes through the compact text rather than only the QJsonObject, so precision lost in the text
// form would show. A failed decode is reported along with the text, and it yields a default
// record, which then fails the caller's equality check instead of throwing from value().
FontRecord roundTrip(const FontRecord& record)
{
    const QByteArray text = QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact);
    const auto decoded = FontRecord::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_TRUE(decoded.has_value()) << text.toStdString();
    return decoded.value_or(FontRecord {});
}

} // namespace

TEST(FontRecord, cssWeightRoundsHalvesAwayFromZeroOnAnAsymmetricScale)
{
    // Negative weights scale by 300 per unit below 400 and positive ones by 500 above it, then
    // round to a hundred. For example, 0.1 gives 450, which rounds to 500; -0.5 gives 250, which
    // rounds to 300; and -0.6 gives 220, which rounds to 200. Results clamp to 100..900, so 1.5
    // and infinity give 900, and NaN gives 400.
    const struct {
        double weight;
        int css;
    } cases[] = {
        { 0, 400 },
        { 0.1, 500 },
        { 0.23, 500 },
        { 0.3, 600 },
        { 0.4, 600 },
        { 0.56, 700 },
        { 0.7, 800 },
        { 1.0, 900 },
        { 1.5, 900 },
        { -0.1, 400 },
        { -0.4, 300 },
        { -0.5, 300 },
        { -0.6, 200 },
        { -1, 100 },
        { -3, 100 },
        { std::numeric_limits<double>::infinity(), 900 },
        { std::numeric_limits<double>::quiet_NaN(), 400 },
    };
    for (const auto& c : cases) {
        FontRecord r;
        r.weight = c.weight;
        EXPECT_EQ(r.cssWeight(), c.css) << "weight " << c.weight;
    }
}

// The weight traits made from usWeightClass must map back to the nearest CSS weight, halves upwards.
TEST(FontRecord, cssWeightInvertsTheWeightTraitOfEveryWeightClass)
{
    for (int weightClass = 1; weightClass <= 1000; ++weightClass) {
        FontRecord r;
        // This is the inverse of the cssWeight scale: weight classes up to 400 use 300 per unit
        // and those above use 500, so 450 gives 0.1 and 449 gives about 0.098.
        r.weight = weightClass <= 400 ? (weightClass - 400) / 300.0 : (weightClass - 400) / 500.0;
        // Integer division rounds to the nearest hundred with halves upward, since weightClass is
        // positive: 449 gives 400 and 450 gives 500. The clamp turns 1..49 into 100 and 950..1000
        // into 900.
        const int expected = std::clamp((weightClass + 50) / 100 * 100, 100, 900);
        EXPECT_EQ(r.cssWeight(), expected) << "usWeightClass " << weightClass;
    }
}

TEST(FontRecord, embeddingRightsFirstMatchingBitWins)
{
    // The bits are tested in the order 0x0002, 0x0004, 0x0008, so 0x000A is restricted and 0x000C
    // is preview-and-print. A value with only 0x0001 set is unknown, while zero, 0x0100 and 0x0200
    // are installable.
    const struct {
        quint16 fsType;
        EmbeddingRights rights;
    } cases[] = {
        { 0x000A, EmbeddingRights::restricted },
        { 0x0002, EmbeddingRights::restricted },
        { 0x000C, EmbeddingRights::previewAndPrint },
        { 0x0008, EmbeddingRights::editable },
        { 0x0009, EmbeddingRights::editable },
        { 0x0001, EmbeddingRights::unknown },
        { 0x0100, EmbeddingRights::installable },
        { 0x0200, EmbeddingRights::installable },
        { 0, EmbeddingRights::installable },
    };
    for (const auto& c : cases) {
        FontRecord r;
        r.fsType = c.fsType;
        EXPECT_EQ(r.embeddingRights(), c.rights) << "fsType " << c.fsType;
    }
}

TEST(FontRecord, labelsAreTheFrenchTexts)
{
    EXPECT_EQ(FontClasses::label(FontClass::decorative), QStringLiteral("Fantaisie"));
    EXPECT_EQ(FontClasses::label(FontClass::unknown), QStringLiteral("Non classée"));
    EXPECT_EQ(
        EmbeddingRightsInfo::label(EmbeddingRights::previewAndPrint), QStringLiteral("Aperçu et impression seulement"));
    EXPECT_EQ(EmbeddingRightsInfo::label(EmbeddingRights::unknown), QStringLiteral("Inconnu"));
}

// Every value in FontClasses::all round-trips through raw and fromRaw; -1 and 8, just outside
// 0..7, give an empty result.
TEST(FontRecord, fontClassFromRawAcceptsOnlyZeroToSeven)
{
    for (const FontClass fontClass : FontClasses::all)
        EXPECT_EQ(FontClasses::fromRaw(FontClasses::raw(fontClass)), fontClass);
    EXPECT_FALSE(FontClasses::fromRaw(-1));
    EXPECT_FALSE(FontClasses::fromRaw(8));
}

// Changing only filePath leaves id() unchanged but makes the records unequal, so equality compares
// more than the identity.
TEST(FontRecord, sameIdentityDoesNotMakeRecordsEqual)
{
    FontRecord a = sampleRecord();
    FontRecord b = a;
    b.filePath = QStringLiteral("/other/Sample-Bold.otf");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

// Equality and hashing must see every one of the 25 fields; an optional text that is absent differs from
// one that is present and empty.
TEST(FontRecord, everyFieldTakesPartInEqualityAndHashing)
{
    // The failure message names each change by its 1-based place in this list. Setting an optional
    // text to QString() turns the absent value of sampleRecord into a present, empty one.
    const std::function<void(FontRecord&)> changes[] = {
        [](FontRecord& r) { r.postScriptName += 'x'; },
        [](FontRecord& r) { r.family += 'x'; },
        [](FontRecord& r) { r.style += 'x'; },
        [](FontRecord& r) { r.filePath += 'x'; },
        [](FontRecord& r) { r.mtime += 1; },
        [](FontRecord& r) { r.fileSize += 1; },
        [](FontRecord& r) { r.weight += 0.1; },
        [](FontRecord& r) { r.width += 0.1; },
        [](FontRecord& r) { r.slant += 0.1; },
        [](FontRecord& r) { r.symbolicTraits ^= 0x1; },
        [](FontRecord& r) { r.isVariable = !r.isVariable; },
        [](FontRecord& r) { r.isMonospace = !r.isMonospace; },
        [](FontRecord& r) { r.isColor = !r.isColor; },
        [](FontRecord& r) { r.isItalic = !r.isItalic; },
        [](FontRecord& r) { r.xHeightRatio += 0.01; },
        [](FontRecord& r) { r.capHeightRatio += 0.01; },
        [](FontRecord& r) { r.glyphCount += 1; },
        [](FontRecord& r) { r.classification = FontClass::mono; },
        [](FontRecord& r) { r.scriptMask ^= 0x8000000000000000ULL; },
        [](FontRecord& r) { r.version = QString(); },
        [](FontRecord& r) { r.foundry = QString(); },
        [](FontRecord& r) { r.designer = QString(); },
        [](FontRecord& r) { r.licenseURL = QString(); },
        [](FontRecord& r) { r.copyrightNotice = QString(); },
        [](FontRecord& r) { r.fsType ^= 0x2; },
        [](FontRecord& r) { r.fileInode ^= 0x1; },
    };
    const FontRecord base = sampleRecord();
    // Two separately built samples must be equal and hash alike, which shows sampleRecord is
    // deterministic and gives the loop a stable base.
    EXPECT_EQ(base, sampleRecord());
    EXPECT_EQ(qHash(base), qHash(sampleRecord()));
    for (size_t i = 0; i < std::size(changes); ++i) {
        FontRecord changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i + 1;
        // The unseeded hash must change for every single-field change; any collision among these
        // cases fails the test.
        EXPECT_NE(qHash(changed), qHash(base)) << "field " << i + 1;
    }
}

TEST(FontRecord, jsonLeavesOutAbsentTextsAndRoundTrips)
{
    const FontRecord absent = sampleRecord();
    const QJsonObject object = absent.toJson();
    // There are 20 keys because the five optional texts are left out while absent, and fileInode
    // is left out at its default.
    EXPECT_EQ(object.size(), 20);
    for (const char* key : { "version", "foundry", "designer", "licenseURL", "copyrightNotice" })
        EXPECT_FALSE(object.contains(QLatin1String(key))) << key;
    // The classification is stored as its raw integer: slab is 2.
    EXPECT_EQ(object.value(QLatin1String("classification")).toInteger(), 2);
    EXPECT_EQ(roundTrip(absent), absent);

    FontRecord present = sampleRecord();
    present.version = QStringLiteral("Version 2.001");
    present.foundry = QString(); // present but empty stays present
    // The quote and the accented letter check escaping and UTF-8 through the text form.
    present.designer = QStringLiteral("Ève \"Quote\" Designer");
    present.licenseURL = QStringLiteral("https://example.org/licence");
    present.copyrightNotice = QStringLiteral("© 2024");
    EXPECT_EQ(present.toJson().size(), 25);
    const FontRecord decoded = roundTrip(present);
    EXPECT_EQ(decoded, present);
    // An empty foundry must decode as present, not collapse to absent.
    EXPECT_TRUE(decoded.foundry.has_value());

    FontRecord withInode = sampleRecord();
    // With both the top and bottom bits set, the full 64-bit value must survive the text, and it
    // adds the single key that makes 21.
    withInode.fileInode = 0x8000000000000001ULL;
    EXPECT_EQ(withInode.toJson().size(), 21);
    EXPECT_EQ(roundTrip(withInode), withInode);
}

// Records as earlier versions wrote them: the JSON text and the hash of a record are those versions'
// own, byte for byte and bit for bit, so a record saved by one version reads and compares the same in
// another.
TEST(FontRecord, jsonTextAndHashAreThoseOfEarlierVersions)
{
    FontRecord present = sampleRecord();
    present.version = QStringLiteral("Version 2.001");
    present.foundry = QString();
    present.designer = QStringLiteral("Ève \"Quote\" Designer");
    present.licenseURL = QStringLiteral("https://example.org/licence");
    present.copyrightNotice = QStringLiteral("© 2024");
    FontRecord extreme = present;
    // A top bit set in scriptMask is written as the signed 64-bit value -9223372036854775807 and
    // read back to the same bits.
    extreme.scriptMask = 0x8000000000000001ULL;
    extreme.symbolicTraits = 0xFFFFFFFFu;
    extreme.fsType = 0xFFFF;
    extreme.fileSize = -1;
    // This value is above 32 bits, so glyphCount must keep a 64-bit range through JSON.
    extreme.glyphCount = 9876543210;
    extreme.weight = -1;
    extreme.mtime = 0;
    extreme.classification = FontClass::unknown;
    struct Case {
        const char* name;
        FontRecord record;
        const char* json;
        // The expected hashes are fixed numbers, so any change in which fields qHash mixes, or in
        // what order, fails here.
        size_t hash;
        size_t seededHash; // with the seed 0x5eed
    };
    // The keys appear in alphabetical order because QJsonObject keeps its keys sorted, whatever
    // order toJson inserts them in.
    const Case cases[] = {
        { "default", FontRecord(),
            R"({"capHeightRatio":0,"classification":7,"family":"","filePath":"","fileSize":0,"fsType":0,)"
            R"("glyphCount":0,"isColor":false,"isItalic":false,"isMonospace":false,"isVariable":false,"mtime":0,)"
            R"("postScriptName":"","scriptMask":0,"slant":0,"style":"","symbolicTraits":0,"weight":0,"width":0,)"
            R"("xHeightRatio":0})",
            16731023096747920393ULL, 5227249073242463507ULL },
        { "absent texts", sampleRecord(),
            R"({"capHeightRatio":0.7,"classification":2,"family":"Sample","filePath":"/fonts/Sample-Bold.otf",)"
            R"("fileSize":123456,"fsType":260,"glyphCount":812,"isColor":true,"isItalic":true,"isMonospace":true,)"
            R"("isVariable":true,"mtime":1700000000.5,"postScriptName":"Sample-Bold","scriptMask":16387,)"
            R"("slant":0.1,"style":"Bold","symbolicTraits":2147484674,"weight":0.4,"width":-0.2,"xHeightRatio":0.52})",
            12031739514318852111ULL, 9678724171880915988ULL },
        { "present texts", present,
            R"({"capHeightRatio":0.7,"classification":2,"copyrightNotice":"© 2024",)"
            R"("designer":"Ève \"Quote\" Designer","family":"Sample","filePath":"/fonts/Sample-Bold.otf",)"
            R"("fileSize":123456,"foundry":"","fsType":260,"glyphCount":812,"isColor":true,"isItalic":true,)"
            R"("isMonospace":true,"isVariable":true,"licenseURL":"https://example.org/licence",)"
            R"("mtime":1700000000.5,"postScriptName":"Sample-Bold","scriptMask":16387,"slant":0.1,"style":"Bold",)"
            R"("symbolicTraits":2147484674,"version":"Version 2.001","weight":0.4,"width":-0.2,"xHeightRatio":0.52})",
            15334980518690587772ULL, 6065788935813325747ULL },
        { "extreme values", extreme,
            R"({"capHeightRatio":0.7,"classification":7,"copyrightNotice":"© 2024",)"
            R"("designer":"Ève \"Quote\" Designer","family":"Sample","filePath":"/fonts/Sample-Bold.otf",)"
            R"("fileSize":-1,"foundry":"","fsType":65535,"glyphCount":9876543210,"isColor":true,"isItalic":true,)"
            R"("isMonospace":true,"isVariable":true,"licenseURL":"https://example.org/licence","mtime":0,)"
            R"("postScriptName":"Sample-Bold","scriptMask":-9223372036854775807,"slant":0.1,"style":"Bold",)"
            R"("symbolicTraits":4294967295,"version":"Version 2.001","weight":-1,"width":-0.2,"xHeightRatio":0.52})",
            2027041552046293251ULL, 13427215738554671608ULL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The compact UTF-8 text is compared byte for byte, so number formatting (0, -0.2,
        // 1700000000.5), key order and escaping must all match exactly.
        EXPECT_EQ(QJsonDocument(c.record.toJson()).toJson(QJsonDocument::Compact).toStdString(), c.json);
        EXPECT_EQ(qHash(c.record), c.hash);
        EXPECT_EQ(qHash(c.record, 0x5eed), c.seededHash);
        EXPECT_EQ(roundTrip(c.record), c.record);
    }
}

TEST(FontRecord, jsonKeepsEveryBitOfTheScriptMask)
{
    // The masks include bit 53 together with bit 0, which is 2^53+1 and cannot be held exactly by
    // a double, so every bit must come back even where a double would round.
    for (const quint64 mask : { ~quint64(0), quint64(0x8000000000000001ULL), quint64(1) << 53 | 1, quint64(0) }) {
        FontRecord r = sampleRecord();
        r.scriptMask = mask;
        EXPECT_EQ(roundTrip(r).scriptMask, mask) << std::hex << mask;
    }
}

// fromJson gives an empty result when a required key is missing, when a key has the wrong JSON
// type (a number for a bool), when the classification is outside 0..7, or when an optional text is
// present but not a string.
TEST(FontRecord, jsonRejectsMissingOrMistypedRequiredKeys)
{
    const QJsonObject good = sampleRecord().toJson();
    // ASSERT rather than EXPECT, because every case below is built from this object.
    ASSERT_TRUE(FontRecord::fromJson(good));

    QJsonObject missing = good;
    missing.remove(QStringLiteral("fsType"));
    EXPECT_FALSE(FontRecord::fromJson(missing));

    QJsonObject mistyped = good;
    mistyped.insert(QStringLiteral("isItalic"), 1);
    EXPECT_FALSE(FontRecord::fromJson(mistyped));

    QJsonObject badClass = good;
    badClass.insert(QStringLiteral("classification"), 8);
    EXPECT_FALSE(FontRecord::fromJson(badClass));

    QJsonObject badOptional = good;
    badOptional.insert(QStringLiteral("version"), 3);
    EXPECT_FALSE(FontRecord::fromJson(badOptional));
}

TEST(FontRecord, containsFlagAsksWhetherAnyRecordHasIt)
{
    // An empty list gives false; otherwise the result is true when the member the pointer names is
    // true in any record.
    EXPECT_FALSE(containsFlag({}, &FontRecord::isColor));
    FontRecord plain;
    FontRecord colour;
    colour.isColor = true;
    EXPECT_TRUE(containsFlag({ plain, colour }, &FontRecord::isColor));
    EXPECT_FALSE(containsFlag({ plain, colour }, &FontRecord::isVariable));
}
