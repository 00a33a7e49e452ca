#pragma once

#include "core/FontRecord.h"
#include "platform/FaceLocation.h"
#include "render/FaceRenderer.h"
#include "render/VariationAxisReader.h"

#include <QHash>
#include <QList>
#include <QString>

// The design axes of a variable face as the variable-axis panel shows them, and the values the user
// gives them. Values are kept per tag, so a value chosen for one face carries over to the next face that
// has an axis of the same tag; the preview applies them through the renderer, which clamps each
// coordinate into its axis's range.
namespace VariationAxes {

struct Axis {
    quint32 id = 0; // the tag, packed most significant byte first
    QString name;
    double min = 0;
    double max = 0; // always above min
    double def = 0; // not checked against the range
    bool operator==(const Axis& other) const = default;
};

// Axis tag → value.
using Values = QHash<quint32, double>;

struct Loaded {
    FaceLocation face; // invalid when the face could not be opened
    QList<Axis> axes;
};

// The usable axes, in the font's order: an axis missing its tag or a bound, or whose maximum is not
// above its minimum, is left out; a nameless axis is called "Axe".
QList<Axis> usable(const QList<VariationAxisReader::RawAxis>& raw);
// Reads the record's own face (RecordFace); no axes for a face that cannot be opened. Reads the file, so
// it runs off the main thread.
Loaded load(const FontRecord& record);

// The four bytes of the tag as ASCII text, most significant first; "????" when one of them is not ASCII.
QString tagString(quint32 id);
// The tag's four bytes, as the renderer takes them.
QByteArray tagBytes(quint32 id);

// Gives every axis without a value its default; values already there stay, whatever the axis.
void fillDefaults(Values& values, const QList<Axis>& axes);
// Every axis back to its default; values of other tags stay.
void reset(Values& values, const QList<Axis>& axes);
double value(const Values& values, const Axis& axis);
// Without decimals: 400 for 399.6.
QString valueLabel(double value);
// The coordinates of the listed axes, for the renderer.
FaceRenderer::AxisValues variations(const QList<Axis>& axes, const Values& values);

} // namespace VariationAxes
