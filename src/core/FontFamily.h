#pragma once

#include "core/FontRecord.h"

#include <QList>
#include <QString>

// The faces that share one family name, in the order the grouping met them. A family made by the
// grouping always holds at least one face.
struct FontFamily {
    QString name;
    QList<FontRecord> faces;

    const QString& id() const { return name; }
    // The most regular face: smallest |weight|, then upright before italic, then smallest |width|;
    // the earlier face wins ties.
    FontRecord representative() const;
    // True when a face forbids embedding (fsType bit 0x0002); the other bits play no part.
    bool riskyLicense() const;
    // Upright before italic, then width, weight and style name (plain order); stable. `faces` is untouched.
    QList<FontRecord> sortedFaces() const;

    bool operator==(const FontFamily&) const = default;
};

size_t qHash(const FontFamily& family, size_t seed = 0);

namespace FontIndexer {
// One family per family text (canonically equivalent texts are one family, named by the first face
// met; case and accents count), faces in input order, families in localized order of their names.
QList<FontFamily> groupIntoFamilies(const QList<FontRecord>& records);
} // namespace FontIndexer
