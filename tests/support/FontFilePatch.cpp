/*
 * Patches bytes inside one named table of an sfnt font: reads the whole file, walks the table
 * directory after the 12-byte header to find the table's offset and length, checks that the patch
 * fits, and writes the file back with the bytes replaced at the same size.
 */
#include "FontFilePatch.h"

#include <QFile>

namespace {

quint32 readU32(const QByteArray& data, qsizetype at)
{
    // Big-endian: the bytes 00 00 01 00 give 256.
    return quint32(quint8(data[at])) << 24 | quint32(quint8(data[at + 1])) << 16 | quint32(quint8(data[at + 2])) << 8
        | quint32(quint8(data[at + 3]));
}

} // namespace

QByteArray u16BE(quint16 value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value >> 8);
    bytes[1] = char(value & 0xFF);
    return bytes;
}

bool patchSfntTable(const QString& path, const char (&tag)[5], qsizetype offset, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    file.close();
    if (data.size() < 12)
        return false;
    // The table count is the big-endian 16-bit value at bytes 4 and 5 of the header.
    const int tables = quint8(data[4]) << 8 | quint8(data[5]);
    for (int i = 0; i < tables; ++i) {
        // Each directory record takes 16 bytes (tag, checksum, offset, length), so the second
        // record starts at 28.
        const qsizetype record = 12 + 16 * i;
        if (record + 16 > data.size())
            return false;
        if (data.mid(record, 4) != QByteArray(tag, 4))
            continue;
        const qsizetype start = readU32(data, record + 8);
        const qsizetype length = readU32(data, record + 12);
        // The patch must stay inside the table: with a length of 54, 2 bytes at offset 52 fit and
        // 3 do not.
        if (offset < 0 || offset + bytes.size() > length || start + length > data.size())
            return false;
        // Same-size replacement, so the other tables keep their offsets.
        data.replace(start + offset, bytes.size(), bytes);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        return file.write(data) == data.size();
    }
    // Also reached when no record has the tag.
    return false;
}
