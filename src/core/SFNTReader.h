#pragma once

#include <QByteArrayView>

#include <ft2build.h>
#include FT_FREETYPE_H

// The few OS/2 values the catalogue needs. Font tables are outside data: every read is bounds-checked
// and a short or missing table gives the defaults below.
namespace SFNTReader {

struct OS2Info {
    quint16 fsType = 0;
    quint16 weightClass = 400; // kept only when 1 to 1000
    quint16 widthClass = 5; // kept only when 1 to 9
    bool isPanoseMonospaced = false; // panose proportion (byte 35) is 9; the family kind is not checked
    bool operator==(const OS2Info&) const = default;
};

OS2Info readOS2(QByteArrayView table);
// Loads the face's raw "OS/2" table; never fails (a face without one gives the defaults).
OS2Info readOS2(FT_Face face);

} // namespace SFNTReader
