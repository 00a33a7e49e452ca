// The SFNT readers of outside tables: the OS/2 reader and the name-table decoding, on raw bytes.
#include "core/SFNTReader.h"
#include "platform/FontNames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    SFNTReader::readOS2(bytes);
    for (quint16 id : { 0, 1, 2, 5, 6, 8, 9, 14, 16, 17 })
        FontNames::find(bytes, id);
    // The first four bytes choose an encoding, the rest is one record's text.
    if (size >= 4) {
        const quint16 platform = static_cast<quint16>(data[0] << 8 | data[1]);
        const quint16 encoding = static_cast<quint16>(data[2] << 8 | data[3]);
        FontNames::decode(platform, encoding, bytes.sliced(4));
    }
    return 0;
}
