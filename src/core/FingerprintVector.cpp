/*
 * Reads stored fingerprint bytes back as floats by a raw copy.
 */
#include "core/FingerprintVector.h"

#include <cstring>

namespace FingerprintVector {

std::optional<QList<float>> decode(QByteArrayView bytes)
{
    if (bytes.size() % qsizetype(sizeof(float)) != 0)
        return std::nullopt;
    QList<float> values(bytes.size() / qsizetype(sizeof(float)));
    // Zero bytes give an empty list, and the copy is skipped.
    if (!values.isEmpty())
        std::memcpy(values.data(), bytes.data(), size_t(bytes.size()));
    return values;
}

} // namespace FingerprintVector
