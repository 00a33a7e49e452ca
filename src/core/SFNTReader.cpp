// TEMPORARY stand-in until the OS/2 reader lands on main.
#include "core/SFNTReader.h"
#include <QByteArray>
#include FT_TRUETYPE_TABLES_H
namespace SFNTReader {
OS2Info readOS2(QByteArrayView table)
{
    OS2Info info;
    auto u16 = [&](int o) { return quint16(quint8(table[o]) << 8 | quint8(table[o + 1])); };
    if (table.size() <= 9)
        return info;
    info.weightClass = u16(4);
    info.widthClass = u16(6);
    info.fsType = u16(8);
    info.isPanoseMonospaced = table.size() > 35 && quint8(table[35]) == 9;
    return info;
}
OS2Info readOS2(FT_Face face)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('O', 'S', '/', '2'), 0, nullptr, &length) != 0)
        return {};
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    FT_Load_Sfnt_Table(face, FT_MAKE_TAG('O', 'S', '/', '2'), 0, reinterpret_cast<FT_Byte*>(bytes.data()), &length);
    return readOS2(bytes);
}
}  // namespace SFNTReader
