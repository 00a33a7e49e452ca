/*
 * Reads the weight class, width class, fsType and PANOSE proportion byte from a face's OS/2 table.
 * The FreeType overload copies at most the table's first 64 bytes and hands them to the byte-view
 * overload, which checks every offset before it reads.
 */
#include "core/SFNTReader.h"

#include FT_TRUETYPE_TAGS_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace SFNTReader {

namespace {

constexpr qsizetype kMinimumLength = 10; // up to and including fsType
constexpr qsizetype kPanoseProportion = 35;
constexpr quint8 kPanoseMonospaced = 9;
// Enough to hold every field read above; the rest of the table is never needed.
constexpr FT_ULong kBytesNeeded = 64;

// Reads big-endian, so bytes 0x01 0x90 give 400. A read that would reach past the end gives
// nothing.
std::optional<quint16> readU16(QByteArrayView table, qsizetype offset)
{
    if (offset < 0 || offset + 2 > table.size())
        return std::nullopt;
    const auto hi = static_cast<quint8>(table[offset]);
    const auto lo = static_cast<quint8>(table[offset + 1]);
    return static_cast<quint16>(hi << 8 | lo);
}

} // namespace

OS2Info readOS2(QByteArrayView table)
{
    OS2Info info;
    // A table shorter than 10 bytes gives all the defaults, even when the weight bytes alone would
    // fit.
    if (table.size() < kMinimumLength)
        return info;
    if (const auto weight = readU16(table, 4); weight && *weight >= 1 && *weight <= 1000)
        info.weightClass = *weight;
    if (const auto width = readU16(table, 6); width && *width >= 1 && *width <= 9)
        info.widthClass = *width;
    if (const auto fsType = readU16(table, 8))
        info.fsType = *fsType;
    if (table.size() > kPanoseProportion)
        info.isPanoseMonospaced = static_cast<quint8>(table[kPanoseProportion]) == kPanoseMonospaced;
    return info;
}

OS2Info readOS2(FT_Face face)
{
    if (!face || !FT_IS_SFNT(face))
        return {};
    FT_ULong length = 0;
    // This first call passes no buffer and only asks for the table's length; an error or a zero
    // length means there is no OS/2 table to read.
    if (FT_Load_Sfnt_Table(face, TTAG_OS2, 0, nullptr, &length) != 0 || length == 0)
        return {};
    length = std::min(length, kBytesNeeded);
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, TTAG_OS2, 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length) != 0)
        return {};
    return readOS2(QByteArrayView(bytes));
}

} // namespace SFNTReader
