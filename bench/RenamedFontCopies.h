#pragma once

// A folder of many distinct font files, as a designer keeps them, made from the fonts installed on this
// machine: each copy of a font gets its family and PostScript names rewritten with a copy number
// ("Noto Sans" → "Noto Sans Z0007", "NotoSans-Bold" → "NotoSansZ0007-Bold"), so that every file is a face
// of its own for fontconfig and for the index. Only the name table changes; the other tables are copied
// as they are (their checksums are left as they were: FreeType and fontconfig do not check them).
//
// Made once into a cache folder and reused while its marker says it holds the number asked for.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

namespace RenamedFontCopies {

namespace detail {

inline quint16 u16(const QByteArray& data, qsizetype at)
{
    return quint16(quint8(data[at]) << 8 | quint8(data[at + 1]));
}

inline quint32 u32(const QByteArray& data, qsizetype at)
{
    return quint32(u16(data, at)) << 16 | u16(data, at + 2);
}

inline void put16(QByteArray& data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value & 0xFF));
}

inline void put32(QByteArray& data, quint32 value)
{
    put16(data, quint16(value >> 16));
    put16(data, quint16(value & 0xFFFF));
}

inline void set32(QByteArray& data, qsizetype at, quint32 value)
{
    data[at] = char(value >> 24);
    data[at + 1] = char(value >> 16);
    data[at + 2] = char(value >> 8);
    data[at + 3] = char(value);
}

inline quint32 checksum(const QByteArray& table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    while (padded.size() % 4)
        padded.append('\0');
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += u32(padded, i);
    return sum;
}

struct NameRecord {
    quint16 platform, encoding, language, nameId;
    QByteArray bytes;
};

inline bool isUtf16(quint16 platform)
{
    return platform == 0 || platform == 3;
}

inline QString decode(const NameRecord& record)
{
    if (!isUtf16(record.platform))
        return QString::fromLatin1(record.bytes);
    QString text;
    for (qsizetype i = 0; i + 1 < record.bytes.size(); i += 2)
        text.append(QChar(u16(record.bytes, i)));
    return text;
}

inline QByteArray encode(const QString& text, quint16 platform)
{
    if (!isUtf16(platform))
        return text.toLatin1();
    QByteArray bytes;
    for (const QChar c : text)
        put16(bytes, c.unicode());
    return bytes;
}

// "NotoSans-Bold" with "Z0007" → "NotoSansZ0007-Bold"; a name without a hyphen takes it at its end. At
// most 63 characters, as PostScript names are.
inline QString renamedPostScript(const QString& name, const QString& mark)
{
    const qsizetype hyphen = name.indexOf(QLatin1Char('-'));
    QString prefix = hyphen < 0 ? name : name.left(hyphen);
    const QString rest = hyphen < 0 ? QString() : name.mid(hyphen);
    const qsizetype room = 63 - mark.size() - rest.size();
    if (room < 1)
        return (name.left(63 - mark.size()) + mark);
    prefix.truncate(room);
    return prefix + mark + rest;
}

// The name table with every family, full, unique and PostScript name marked; nothing when it cannot be
// read.
inline std::optional<QByteArray> renamedNameTable(const QByteArray& table, const QString& mark)
{
    if (table.size() < 6)
        return std::nullopt;
    const quint16 format = u16(table, 0);
    const quint16 count = u16(table, 2);
    const quint16 storage = u16(table, 4);
    qsizetype at = 6;
    std::vector<NameRecord> records;
    for (quint16 i = 0; i < count; ++i, at += 12) {
        if (at + 12 > table.size())
            return std::nullopt;
        const quint16 length = u16(table, at + 8);
        const quint16 offset = u16(table, at + 10);
        if (storage + offset + length > table.size())
            return std::nullopt;
        records.push_back({ u16(table, at), u16(table, at + 2), u16(table, at + 4), u16(table, at + 6),
            table.mid(storage + offset, length) });
    }
    std::vector<QByteArray> languageTags;
    if (format == 1) {
        if (at + 2 > table.size())
            return std::nullopt;
        const quint16 tags = u16(table, at);
        at += 2;
        for (quint16 i = 0; i < tags; ++i, at += 4) {
            if (at + 4 > table.size())
                return std::nullopt;
            const quint16 length = u16(table, at);
            const quint16 offset = u16(table, at + 2);
            if (storage + offset + length > table.size())
                return std::nullopt;
            languageTags.push_back(table.mid(storage + offset, length));
        }
    }
    for (NameRecord& record : records) {
        const QString text = decode(record);
        switch (record.nameId) {
        case 1:
        case 3:
        case 4:
        case 16:
        case 21:
            record.bytes = encode(text + QLatin1Char(' ') + mark, record.platform);
            break;
        case 6:
            record.bytes = encode(renamedPostScript(text, mark), record.platform);
            break;
        case 25:
            record.bytes = encode(text + mark, record.platform);
            break;
        default:
            break;
        }
    }
    QByteArray strings;
    QByteArray out;
    put16(out, format);
    put16(out, quint16(records.size()));
    const qsizetype header
        = 6 + 12 * qsizetype(records.size()) + (format == 1 ? 2 + 4 * qsizetype(languageTags.size()) : 0);
    put16(out, quint16(header));
    for (const NameRecord& record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        put16(out, record.language);
        put16(out, record.nameId);
        put16(out, quint16(record.bytes.size()));
        put16(out, quint16(strings.size()));
        strings.append(record.bytes);
    }
    if (format == 1) {
        put16(out, quint16(languageTags.size()));
        for (const QByteArray& tag : languageTags) {
            put16(out, quint16(tag.size()));
            put16(out, quint16(strings.size()));
            strings.append(tag);
        }
    }
    if (strings.size() > 0xFFFF)
        return std::nullopt;
    return out + strings;
}

} // namespace detail

// The font file with its names marked; nothing for anything but a single-face TrueType or CFF font.
inline std::optional<QByteArray> renamedFont(const QByteArray& font, const QString& mark)
{
    using namespace detail;
    if (font.size() < 12)
        return std::nullopt;
    const quint32 version = u32(font, 0);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return std::nullopt;
    const quint16 tables = u16(font, 4);
    const qsizetype directoryEnd = 12 + 16 * qsizetype(tables);
    if (directoryEnd > font.size())
        return std::nullopt;
    QByteArray out = font.left(directoryEnd);
    bool renamed = false;
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * qsizetype(i);
        const quint32 offset = u32(font, entry + 8);
        const quint32 length = u32(font, entry + 12);
        if (qsizetype(offset) + qsizetype(length) > font.size())
            return std::nullopt;
        QByteArray table = font.mid(offset, length);
        if (font.mid(entry, 4) == "name") {
            const std::optional<QByteArray> name = renamedNameTable(table, mark);
            if (!name)
                return std::nullopt;
            table = *name;
            set32(out, entry + 4, checksum(table));
            renamed = true;
        }
        while (out.size() % 4)
            out.append('\0');
        set32(out, entry + 8, quint32(out.size()));
        set32(out, entry + 12, quint32(table.size()));
        out.append(table);
    }
    while (out.size() % 4)
        out.append('\0');
    if (!renamed)
        return std::nullopt;
    return out;
}

// The single-face TrueType and CFF files below the folders, at most maxBytes each, sorted by path.
inline QStringList sourceFonts(const QStringList& folders, qint64 maxBytes)
{
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, { QStringLiteral("*.ttf"), QStringLiteral("*.otf") }, QDir::Files,
            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).size() <= maxBytes)
                files.append(path);
        }
    }
    std::sort(files.begin(), files.end());
    files.removeDuplicates();
    return files;
}

// Makes (or finds made) `count` renamed copies of the sources below `target`, one folder per source
// folder and copy ("truetype-noto Z0007/NotoSansZ0007-Bold.ttf"), as a designer's folders of families.
// Answers the number of font files there; 0 when nothing could be made.
inline int make(const QString& target, const QStringList& sources, int count)
{
    const QString marker = target + QStringLiteral("/.complete");
    {
        QFile done(marker);
        if (done.open(QIODevice::ReadOnly) && done.readAll().trimmed().toInt() == count)
            return count;
    }
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QHash<QString, QByteArray> contents;
    int made = 0;
    for (int copy = 1; made < count; ++copy) {
        const QString mark = QStringLiteral("Z%1").arg(copy, 4, 10, QLatin1Char('0'));
        int madeThisRound = 0;
        for (const QString& source : sources) {
            if (made >= count)
                break;
            auto it = contents.find(source);
            if (it == contents.end()) {
                QFile file(source);
                it = contents.insert(source, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
            }
            const std::optional<QByteArray> renamed = renamedFont(*it, mark);
            if (!renamed)
                continue;
            const QFileInfo info(source);
            const QString family = info.dir().dirName() + QLatin1Char(' ') + mark;
            QDir().mkpath(target + QLatin1Char('/') + family);
            QFile out(target + QLatin1Char('/') + family + QLatin1Char('/') + info.completeBaseName() + mark
                + QLatin1Char('.') + info.suffix());
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*renamed) != renamed->size())
                return 0;
            ++made;
            ++madeThisRound;
        }
        if (madeThisRound == 0)
            return 0;
    }
    QFile done(marker);
    if (!done.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    done.write(QByteArray::number(count));
    return count;
}

} // namespace RenamedFontCopies
