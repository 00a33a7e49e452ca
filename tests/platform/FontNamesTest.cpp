/*
 * Exercises FontNames::decode and FontNames::find on name tables built in memory rather than read
 * from font files. utf16BE turns text into the big-endian code units that Windows and Unicode
 * records hold. nameTable packs records into a format-0 table: a 6-byte header, one 12-byte record
 * each, then the strings back to back. The tests check decoding per platform, which record find
 * prefers for a name id, and that truncated or inconsistent tables give no text.
 */
#include "platform/FontNames.h"

#include "FontFilePatch.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

namespace {

// One entry of the table to build; bytes are already encoded for the record's platform and are
// stored as given.
struct NameRecord {
    quint16 platformId, encodingId, languageId, nameId;
    QByteArray bytes;
};

// Emits one big-endian 16-bit unit per QChar, so a character beyond the basic plane comes out as
// its surrogate pair, as UTF-16 records hold it.
QByteArray utf16BE(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += u16BE(c.unicode());
    return bytes;
}

QByteArray nameTable(const QList<NameRecord>& records)
{
    // Header fields are format 0, the record count, and the offset where string storage starts: 6
    // bytes of header plus 12 per record, so 18 for one record.
    QByteArray header = u16BE(0) + u16BE(quint16(records.size())) + u16BE(quint16(6 + 12 * records.size()));
    QByteArray storage;
    for (const NameRecord& r : records) {
        // Offsets are relative to the storage start, so each record's offset is the storage length
        // before its bytes are appended; two 4-byte names get offsets 0 and 4.
        header += u16BE(r.platformId) + u16BE(r.encodingId) + u16BE(r.languageId) + u16BE(r.nameId)
            + u16BE(quint16(r.bytes.size())) + u16BE(quint16(storage.size()));
        storage += r.bytes;
    }
    return header + storage;
}

} // namespace

TEST(FontNames, decodesEachPlatformsEncoding)
{
    struct Case {
        quint16 platformId, encodingId;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    // Each case pairs platform and encoding ids with raw bytes; nullopt means decode must refuse
    // the pair rather than return text.
    const Case cases[] = {
        // Windows Unicode BMP and full repertoire, Unicode platform: UTF-16BE, surrogate pairs included.
        { 3, 1, utf16BE(QStringLiteral("Caf\u00e9 \u0416")), QStringLiteral("Caf\u00e9 \u0416") },
        { 3, 10, QByteArray::fromHex("d83dde00"), QString::fromUcs4(U"\U0001F600") },
        { 0, 3, utf16BE(QStringLiteral("\u00c9t\u00e9")), QStringLiteral("\u00c9t\u00e9") },
        { 3, 0, utf16BE(QStringLiteral("Symbol")), QStringLiteral("Symbol") },
        // A trailing odd byte is dropped, not read past.
        { 3, 1, utf16BE(QStringLiteral("AB")) + char(0x43), QStringLiteral("AB") },
        // Mac Roman: the high half is not Latin-1.
        { 1, 0, QByteArray("Caf\x8e \xa9 \xdb \xd0 \xf5 \xca", 14),
            QStringLiteral("Caf\u00e9 \u00a9 \u20ac \u2013 \u0131 \u00a0") },
        { 1, 0, QByteArray("\x80\xff", 2), QStringLiteral("\u00c4\u02c7") },
        // Encodings we cannot decode.
        { 1, 1, QByteArray("abc"), std::nullopt },
        { 3, 4, QByteArray("abcd"), std::nullopt },
        { 2, 0, QByteArray("abc"), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontNames::decode(c.platformId, c.encodingId, c.bytes), c.expected)
            << c.platformId << "/" << c.encodingId << " " << c.bytes.toHex().constData();
}

TEST(FontNames, prefersWindowsEnglishThenOtherWindowsThenUnicodeThenMacRoman)
{
    // Records for several name ids come in mixed order, so taking simply the first or last record
    // of an id would fail.
    const QList<NameRecord> records = {
        { 1, 0, 0, 1, QByteArray("Mac Family") },
        { 3, 1, 0x040C, 1, utf16BE(QStringLiteral("Famille")) },
        { 3, 1, 0x0409, 1, utf16BE(QStringLiteral("Family")) },
        { 1, 0, 0, 2,
            QByteArray("Gr\x8a"
                       "fin",
                6) },
        { 0, 3, 0, 4, utf16BE(QStringLiteral("Unicode Full")) },
        { 1, 0, 0, 4, QByteArray("Mac Full") },
        { 3, 1, 0x0809, 5, utf16BE(QStringLiteral("UK")) },
        { 3, 1, 0x040C, 5, utf16BE(QStringLiteral("FR")) },
        { 3, 4, 0x0409, 8, QByteArray("big5") },
        { 1, 1, 0, 8, QByteArray("japanese") },
    };
    const QByteArray table = nameTable(records);
    // The 0x0409 Windows record is listed after the 0x040C one and the Mac one, yet it wins.
    EXPECT_EQ(FontNames::find(table, 1), QStringLiteral("Family"));
    // Only a Mac Roman record exists for id 2, so its high byte goes through the Mac table.
    EXPECT_EQ(FontNames::find(table, 2), QStringLiteral("Gr\u00e4fin"));
    // With no Windows record, the Unicode-platform record beats the Mac one.
    EXPECT_EQ(FontNames::find(table, 4), QStringLiteral("Unicode Full"));
    // Neither Windows record for id 5 carries 0x0409; the expected text is that of the one listed
    // first.
    EXPECT_EQ(FontNames::find(table, 5), QStringLiteral("UK"));
    // Both id 8 records use encodings that decode rejects, so find gives nullopt rather than raw
    // bytes.
    EXPECT_EQ(FontNames::find(table, 8), std::nullopt);
    EXPECT_EQ(FontNames::find(table, 9), std::nullopt);
}

TEST(FontNames, damagedTablesNeverReadOutside)
{
    const QByteArray good = nameTable({ { 3, 1, 0x0409, 1, utf16BE(QStringLiteral("Family")) } });
    // A string running past the end, a count larger than the records present, a truncated header.
    QByteArray longString = good;
    // In a one-record table the record's length field sits at bytes 14-15; 200 reaches far beyond
    // the 12 bytes of storage.
    longString.replace(14, 2, u16BE(200));
    QByteArray manyRecords = good;
    // Bytes 2-3 hold the record count; 5000 records cannot fit, yet the one real record is still
    // found.
    manyRecords.replace(2, 2, u16BE(5000));
    EXPECT_EQ(FontNames::find(longString, 1), std::nullopt);
    EXPECT_EQ(FontNames::find(manyRecords, 1), QStringLiteral("Family"));
    // Four bytes cannot hold the 6-byte header.
    EXPECT_EQ(FontNames::find(good.left(4), 1), std::nullopt);
    // Ten bytes hold the header but cut the first record short.
    EXPECT_EQ(FontNames::find(good.left(10), 1), std::nullopt);
    EXPECT_EQ(FontNames::find(QByteArray(), 1), std::nullopt);
    // An empty name stays an empty text.
    EXPECT_EQ(FontNames::find(nameTable({ { 3, 1, 0x0409, 1, QByteArray() } }), 1), QString());
}
