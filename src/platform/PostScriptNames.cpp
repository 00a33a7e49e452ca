/*
 * Reads PostScript names straight from a font file's sfnt structures with positioned reads, and
 * never opens a face. ofFile reads the 12-byte header and lists the member offsets, taken from a
 * collection header or a single member at 0. memberName then reads each member's table directory
 * and 'name' table, windowsPostScriptName picks the record, and isPostScriptName checks it. Every
 * read is checked against the file size and the count limits, so a damaged file yields fewer names
 * rather than large or out-of-range reads.
 */
#include "platform/PostScriptNames.h"

#include "platform/BigEndian.h"
#include "platform/RegularFile.h"

#include <unistd.h>

#include <optional>

namespace {

constexpr quint32 kCollectionTag = 0x74746366; // 'ttcf'
constexpr quint32 kNameTag = 0x6E616D65; // 'name'
constexpr quint32 kVariationsTag = 0x66766172; // 'fvar'
// More members or tables than any real font has: such a header is damaged, and nothing of it is read.
constexpr quint32 kMaxMembers = 4096;
// These caps bound the directory read at 512 × 16 = 8192 bytes and a name table at 4 MiB.
constexpr quint16 kMaxTables = 512;
constexpr quint32 kMaxNameTable = 4 * 1024 * 1024;

std::optional<QByteArray> readAt(const RegularFile& file, qint64 offset, qint64 length)
{
    // The test length > size - offset keeps the sum from overflowing. For example, offset 100 and
    // length 50 in a 120-byte file fails because 50 > 20, before anything is read.
    if (offset < 0 || length < 0 || offset > file.size() || length > file.size() - offset)
        return std::nullopt;
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        // pread leaves the descriptor's position untouched, so calls share no file position; a
        // short read loops for the rest, and a zero (end of file) or error return gives nullopt.
        const ssize_t got = ::pread(file.descriptor(), bytes.data() + done, size_t(length - done), offset + done);
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}

// FreeType names a face only by a string of printable ASCII without PostScript's delimiters.
bool isPostScriptName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // The range 33 to 126 excludes space and control characters, and the ten listed delimiters
        // are refused too, so "Foo Bar" fails at its space.
        if (u < 33 || u > 126 || QStringView(u"[](){}<>/%").contains(c))
            return false;
    }
    return true;
}

// The Windows Unicode English (United States) record of name 6, as FreeType takes it.
std::optional<QString> windowsPostScriptName(const QByteArray& table)
{
    if (table.size() < 6)
        return std::nullopt;
    // The name table header holds the count at 2 and the storage offset at 4, and the 12-byte
    // records start at 6.
    const quint16 count = BigEndian::readU16(table, 2);
    const quint16 storage = BigEndian::readU16(table, 4);
    // FreeType takes the last such record that is not empty.
    std::optional<qsizetype> chosen;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        // A count that runs past the table's end rejects the whole table, not just the remaining
        // records.
        if (record + 12 > table.size())
            return std::nullopt;
        // The record fields are platform, encoding, language, name ID and length. A later match
        // overwrites chosen, so the last non-empty match wins.
        if (BigEndian::readU16(table, record) == 3 && BigEndian::readU16(table, record + 2) == 1
            && BigEndian::readU16(table, record + 4) == 0x409 && BigEndian::readU16(table, record + 6) == 6
            && BigEndian::readU16(table, record + 8) > 0)
            chosen = record;
    }
    if (!chosen)
        return std::nullopt;
    const qsizetype length = BigEndian::readU16(table, *chosen + 8);
    // The string lies at the storage offset plus the record's own offset, both from the table's
    // start: storage 78 and offset 20 put it at 98.
    const qsizetype offset = qsizetype(storage) + BigEndian::readU16(table, *chosen + 10);
    // The string is UTF-16BE, two bytes per unit, so an odd length is refused; each unit becomes
    // one QChar, which keeps surrogate pairs as they are.
    if (length % 2 != 0 || offset + length > table.size())
        return std::nullopt;
    QString name(length / 2, Qt::Uninitialized);
    for (qsizetype c = 0; c < length / 2; ++c)
        name[c] = QChar(BigEndian::readU16(table, offset + 2 * c));
    return name;
}

// The outlines FreeType reads as an sfnt: TrueType (1.0 or 'true') or CFF ('OTTO').
bool isSfntVersion(quint32 version)
{
    return version == 0x00010000 || version == 0x74727565 || version == 0x4F54544F;
}

// The name of the member whose table directory starts at `offset`, when FreeType gives it the same way.
std::optional<QString> memberName(const RegularFile& file, qint64 offset)
{
    const std::optional<QByteArray> header = readAt(file, offset, 12);
    if (!header)
        return std::nullopt;
    const quint16 tables = BigEndian::readU16(*header, 4);
    // The version sits at 0 and the table count at 4, and the directory's 16-byte entries follow
    // at 12.
    if (!isSfntVersion(BigEndian::readU32(*header, 0)) || tables == 0 || tables > kMaxTables)
        return std::nullopt;
    const std::optional<QByteArray> directory = readAt(file, offset + 12, qint64(tables) * 16);
    if (!directory)
        return std::nullopt;
    std::optional<std::pair<quint32, quint32>> name;
    for (quint16 i = 0; i < tables; ++i) {
        const quint32 tag = BigEndian::readU32(*directory, i * 16);
        // An 'fvar' entry anywhere in the directory drops the member, even when 'name' came before
        // it.
        if (tag == kVariationsTag)
            return std::nullopt;
        if (tag == kNameTag)
            name
                = std::pair { BigEndian::readU32(*directory, i * 16 + 8), BigEndian::readU32(*directory, i * 16 + 12) };
    }
    if (!name || name->second > kMaxNameTable)
        return std::nullopt;
    // readAt takes the table's offset as counted from the start of the file, not from the member's
    // directory.
    const std::optional<QByteArray> table = readAt(file, name->first, name->second);
    if (!table)
        return std::nullopt;
    std::optional<QString> postScript = windowsPostScriptName(*table);
    if (!postScript || !isPostScriptName(*postScript))
        return std::nullopt;
    return postScript;
}

} // namespace

QList<std::pair<QString, FaceLocation>> PostScriptNames::ofFile(const QString& path)
{
    QList<std::pair<QString, FaceLocation>> names;
    const RegularFile file = RegularFile::open(path);
    if (!file.isOpen())
        return names;
    const std::optional<QByteArray> head = readAt(file, 0, 12);
    if (!head)
        return names;
    QList<qint64> members;
    if (BigEndian::readU32(*head, 0) == kCollectionTag) {
        // The collection header holds its count at 8, followed by one 4-byte member offset each
        // from byte 12.
        const quint32 count = BigEndian::readU32(*head, 8);
        if (count == 0 || count > kMaxMembers)
            return names;
        const std::optional<QByteArray> offsets = readAt(file, 12, qint64(count) * 4);
        if (!offsets)
            return names;
        for (quint32 i = 0; i < count; ++i)
            members.append(BigEndian::readU32(*offsets, qsizetype(i) * 4));
    } else {
        // A single font is one member at offset 0, index 0.
        members.append(0);
    }
    for (qsizetype member = 0; member < members.size(); ++member) {
        // The face index is the member's position in the offset list, so when member 1 is dropped,
        // members 0 and 2 still keep their own indexes.
        if (std::optional<QString> name = memberName(file, members.at(member)))
            names.append({ *name, FaceLocation { path, long(member) } });
    }
    return names;
}
