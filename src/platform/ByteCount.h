#pragma once

#include <QString>

// Byte counts as the user reads them: decimal units (1 kB = 1,000 bytes, as file sizes are usually
// shown), in the interface language. Safe from any thread.
namespace ByteCount {

QString text(qint64 bytes);

} // namespace ByteCount
