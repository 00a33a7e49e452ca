#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Strings of an sfnt 'name' table. A font usually carries each name several times (Windows Unicode,
// Unicode platform, Mac Roman; several languages); one record is chosen per name: Windows English (US),
// then any English Windows record, any Windows Unicode record, the Unicode platform, Mac Roman English,
// any Mac Roman record. Records in encodings we cannot decode (legacy CJK code pages, non-Roman Mac
// scripts) are passed over.
namespace FontNames {

enum NameId : quint16 {
    copyright = 0,
    family = 1,
    subfamily = 2,
    version = 5,
    postScript = 6,
    manufacturer = 8,
    designer = 9,
    licenseURL = 14,
    typographicFamily = 16,
    typographicSubfamily = 17,
    variationsPostScriptNamePrefix = 25,
};

// The text of one record's bytes; nothing for an encoding we cannot decode.
std::optional<QString> decode(quint16 platformId, quint16 encodingId, QByteArrayView bytes);

// The chosen record for nameId in a raw 'name' table; nothing when the table has none we can decode.
// Never reads outside the table, however it is damaged.
std::optional<QString> find(QByteArrayView nameTable, quint16 nameId);

} // namespace FontNames
