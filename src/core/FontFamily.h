#pragma once

#include "core/FontRecord.h"

#include <QList>
#include <QString>

#include <optional>

// The faces that share one family name, in the order the grouping met them. A family made by the
// grouping always holds at least one face.
struct FontFamily {
    QString name;
    QList<FontRecord> faces;

    const QString& id() const { return name; }
    // The most regular face: smallest |weight|, then upright before italic, then smallest |width|;
    // the earlier face wins ties.
    FontRecord representative() const;
    // The same face without copying it (an empty record for a family without faces): the browser's
    // filters ask for it per family on every change.
    const FontRecord& representativeFace() const;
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

// The same grouping, each family as its name and the positions of its faces in records (ascending).
struct FamilyPositions {
    QString name;
    QList<qint32> faces;
    bool operator==(const FamilyPositions&) const = default;
};
QList<FamilyPositions> groupPositions(const QList<FontRecord>& records);
// The families the positions name, their faces copied from records. Nothing when the positions do not
// describe a grouping of records: a position outside it, a record in no family or in two, faces out of
// their order, a family whose first face does not carry its name or whose faces carry another family
// text. Their order is taken as it is.
std::optional<QList<FontFamily>> familiesAt(const QList<FamilyPositions>& positions, const QList<FontRecord>& records);
// What the order of the families depends on besides their names: the interface language and the
// collation rules of this build. Positions stored under another form are grouped again.
QString familyOrderForm();
} // namespace FontIndexer
