#pragma once
// TEMPORARY stand-in until the OS/2 reader lands on main.
#include <QByteArrayView>
#include <ft2build.h>
#include FT_FREETYPE_H
namespace SFNTReader {
struct OS2Info {
    quint16 fsType = 0;
    quint16 weightClass = 400;
    quint16 widthClass = 5;
    bool isPanoseMonospaced = false;
};
OS2Info readOS2(QByteArrayView table);
OS2Info readOS2(FT_Face face);
}  // namespace SFNTReader
