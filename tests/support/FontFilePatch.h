#pragma once

#include <QByteArray>
#include <QString>

// Rewrites bytes inside one table of an sfnt font file in place (a copy made for the test), to make a
// variant of a fixture without another committed file. Checksums are left stale: FreeType ignores them.
// False when the file or the table is missing or the bytes would leave the table.
bool patchSfntTable(const QString& path, const char (&tag)[5], qsizetype offset, const QByteArray& bytes);

// Big-endian unsigned 16-bit value, for patches.
QByteArray u16BE(quint16 value);
