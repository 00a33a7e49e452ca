#pragma once

#include <QByteArrayView>
#include <QtEndian>

// Big-endian numbers of a font's tables, as the sfnt format stores them. The caller has checked that the
// bytes are there: a font read from disk is bounded once, where its table is read, not at every number.
namespace BigEndian {

inline quint16 readU16(QByteArrayView data, qsizetype offset)
{
    return qFromBigEndian<quint16>(data.data() + offset);
}

inline quint32 readU32(QByteArrayView data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.data() + offset);
}

} // namespace BigEndian
