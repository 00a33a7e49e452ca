/*
 * Formats byte counts in SI units with one decimal, in the interface locale.
 */
#include "platform/ByteCount.h"

#include "platform/Localization.h"

#include <QLocale>

namespace ByteCount {

QString text(qint64 bytes)
{
    return Localization::locale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace ByteCount
