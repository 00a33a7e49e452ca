#pragma once
// TEMPORARY stand-in until the family model lands on main.
#include "core/FontRecord.h"
struct FontFamily {
    QString name;
    QList<FontRecord> faces;
};
namespace FontIndexer {
QList<FontFamily> groupIntoFamilies(const QList<FontRecord>& records);
}
