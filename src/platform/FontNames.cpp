/*
 * Reads strings out of an sfnt 'name' table. find walks the records of the raw table, scores each
 * record with the wanted name id through rank, and keeps the best one whose bytes lie inside the
 * table. It then hands that record's platform, encoding and bytes to decode, which reads them as
 * UTF-16BE or Mac Roman. rank and decode accept the same platform and encoding pairs, so a record
 * that find chooses always decodes.
 */
#include "platform/FontNames.h"

#include "platform/BigEndian.h"

#include <array>

namespace FontNames {

namespace {

enum Platform : quint16 { unicodePlatform = 0, macPlatform = 1, windowsPlatform = 3 };

constexpr quint16 kMacRoman = 0;
constexpr quint16 kMacEnglish = 0;
constexpr quint16 kWindowsSymbol = 0;
constexpr quint16 kWindowsUnicodeBmp = 1;
constexpr quint16 kWindowsUnicodeFull = 10;
constexpr quint16 kWindowsEnglishUS = 0x0409;

// Mac OS Roman, bytes 0x80 to 0xFF (Apple's current table, with the euro sign at 0xDB).
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4,
    0x00C5,
    0x00C7,
    0x00C9,
    0x00D1,
    0x00D6,
    0x00DC,
    0x00E1,
    0x00E0,
    0x00E2,
    0x00E4,
    0x00E3,
    0x00E5,
    0x00E7,
    0x00E9,
    0x00E8,
    0x00EA,
    0x00EB,
    0x00ED,
    0x00EC,
    0x00EE,
    0x00EF,
    0x00F1,
    0x00F3,
    0x00F2,
    0x00F4,
    0x00F6,
    0x00F5,
    0x00FA,
    0x00F9,
    0x00FB,
    0x00FC,
    0x2020,
    0x00B0,
    0x00A2,
    0x00A3,
    0x00A7,
    0x2022,
    0x00B6,
    0x00DF,
    0x00AE,
    0x00A9,
    0x2122,
    0x00B4,
    0x00A8,
    0x2260,
    0x00C6,
    0x00D8,
    0x221E,
    0x00B1,
    0x2264,
    0x2265,
    0x00A5,
    0x00B5,
    0x2202,
    0x2211,
    0x220F,
    0x03C0,
    0x222B,
    0x00AA,
    0x00BA,
    0x03A9,
    0x00E6,
    0x00F8,
    0x00BF,
    0x00A1,
    0x00AC,
    0x221A,
    0x0192,
    0x2248,
    0x2206,
    0x00AB,
    0x00BB,
    0x2026,
    0x00A0,
    0x00C0,
    0x00C3,
    0x00D5,
    0x0152,
    0x0153,
    0x2013,
    0x2014,
    0x201C,
    0x201D,
    0x2018,
    0x2019,
    0x00F7,
    0x25CA,
    0x00FF,
    0x0178,
    0x2044,
    0x20AC,
    0x2039,
    0x203A,
    0xFB01,
    0xFB02,
    0x2021,
    0x00B7,
    0x201A,
    0x201E,
    0x2030,
    0x00C2,
    0x00CA,
    0x00C1,
    0x00CB,
    0x00C8,
    0x00CD,
    0x00CE,
    0x00CF,
    0x00CC,
    0x00D3,
    0x00D4,
    0xF8FF,
    0x00D2,
    0x00DA,
    0x00DB,
    0x00D9,
    0x0131,
    0x02C6,
    0x02DC,
    0x00AF,
    0x02D8,
    0x02D9,
    0x02DA,
    0x00B8,
    0x02DD,
    0x02DB,
    0x02C7,
};

QString fromUtf16BE(QByteArrayView bytes)
{
    // An odd trailing byte cannot be half a code unit of anything: it is dropped.
    const qsizetype units = bytes.size() / 2;
    // The string is sized to the number of whole code units, and the loop writes every one of
    // them, so the uninitialized storage is never read.
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(in[2 * i] << 8 | in[2 * i + 1]);
    return text;
}

QString fromMacRoman(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = in[i] < 0x80 ? char16_t(in[i]) : kMacRomanHigh[in[i] - 0x80];
    return text;
}

// Lower is better; -1 for a record we cannot decode.
int rank(quint16 platformId, quint16 encodingId, quint16 languageId)
{
    switch (platformId) {
    case windowsPlatform:
        if (encodingId != kWindowsUnicodeBmp && encodingId != kWindowsUnicodeFull && encodingId != kWindowsSymbol)
            return -1;
        if (languageId == kWindowsEnglishUS)
            return 0;
        // The low ten bits of a Windows language id are its primary language. For example, 0x0809
        // & 0x3FF is 0x09, so any English locale other than 0x0409 ranks 1.
        if ((languageId & 0x3FF) == 0x09)
            return 1;
        return 2;
    case unicodePlatform:
        // Any encoding id is accepted on the Unicode platform, because decode reads every such
        // record as UTF-16BE.
        return 3;
    case macPlatform:
        if (encodingId != kMacRoman)
            return -1;
        return languageId == kMacEnglish ? 4 : 5;
    default:
        return -1;
    }
}

} // namespace

std::optional<QString> decode(quint16 platformId, quint16 encodingId, QByteArrayView bytes)
{
    switch (platformId) {
    case unicodePlatform:
        return fromUtf16BE(bytes);
    case windowsPlatform:
        if (encodingId == kWindowsUnicodeBmp || encodingId == kWindowsUnicodeFull || encodingId == kWindowsSymbol)
            return fromUtf16BE(bytes);
        return std::nullopt;
    case macPlatform:
        if (encodingId == kMacRoman)
            return fromMacRoman(bytes);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<QString> find(QByteArrayView table, quint16 nameId)
{
    // The header holds the record count at offset 2 and the string storage offset at offset 4.
    // Each 12-byte record holds platform, encoding, language, name id, length and offset, in that
    // order.
    constexpr qsizetype kHeaderSize = 6;
    constexpr qsizetype kRecordSize = 12;
    if (table.size() < kHeaderSize)
        return std::nullopt;
    const quint16 count = BigEndian::readU16(table, 2);
    const qsizetype storage = BigEndian::readU16(table, 4);

    int bestRank = -1;
    quint16 bestPlatform = 0, bestEncoding = 0;
    QByteArrayView bestBytes;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype record = kHeaderSize + i * kRecordSize;
        // The count comes from the table itself, so a record that would run past the end stops the
        // scan instead of being read.
        if (record + kRecordSize > table.size())
            break;
        if (BigEndian::readU16(table, record + 6) != nameId)
            continue;
        const quint16 platformId = BigEndian::readU16(table, record);
        const quint16 encodingId = BigEndian::readU16(table, record + 2);
        const int r = rank(platformId, encodingId, BigEndian::readU16(table, record + 4));
        // Only a strictly lower rank replaces the current best, so among equal ranks the earliest
        // record wins.
        if (r < 0 || (bestRank >= 0 && r >= bestRank))
            continue;
        const qsizetype length = BigEndian::readU16(table, record + 8);
        // String offsets are relative to the storage area. For example, storage 0x40 plus a record
        // offset of 0x10 gives byte 0x50. A slice that would end past the table skips the record,
        // and a worse-ranked record can still win.
        const qsizetype offset = storage + BigEndian::readU16(table, record + 10);
        if (offset + length > table.size())
            continue;
        bestRank = r;
        bestPlatform = platformId;
        bestEncoding = encodingId;
        bestBytes = table.sliced(offset, length);
        // Nothing ranks below 0, so no later record could replace this one.
        if (r == 0)
            break;
    }
    if (bestRank < 0)
        return std::nullopt;
    return decode(bestPlatform, bestEncoding, bestBytes);
}

} // namespace FontNames
