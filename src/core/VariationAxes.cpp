/*
 * Turns the axes read from a variable face into the panel's list and keeps the user's values keyed
 * by packed tag. load opens the record's face and filters its raw axes through usable.
 * fillDefaults, reset, value and variations read or write one shared Values map against a given
 * axis list.
 */
#include "core/VariationAxes.h"

#include "core/RecordFace.h"

#include <QCoreApplication>

#include <cmath>

QList<VariationAxes::Axis> VariationAxes::usable(const QList<VariationAxisReader::RawAxis>& raw)
{
    QList<Axis> axes;
    for (const VariationAxisReader::RawAxis& entry : raw) {
        // Every field but the name is required; a missing name alone falls back to the translated
        // default.
        if (!entry.id || !entry.min || !entry.max || !entry.def)
            continue;
        // NaN bounds fail this test as well.
        if (!(*entry.max > *entry.min))
            continue;
        Axis axis;
        axis.id = *entry.id;
        axis.name = entry.name.value_or(QCoreApplication::translate("VariationAxes", "Axe"));
        axis.min = *entry.min;
        axis.max = *entry.max;
        axis.def = *entry.def;
        axes.append(std::move(axis));
    }
    return axes;
}

VariationAxes::Loaded VariationAxes::load(const FontRecord& record)
{
    const std::optional<FontFace> face = RecordFace::open(record);
    if (!face)
        return {};
    return { face->location(), usable(VariationAxisReader::read(*face)) };
}

QString VariationAxes::tagString(quint32 id)
{
    const QByteArray bytes = tagBytes(id);
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80)
            return QStringLiteral("????");
    }
    return QString::fromLatin1(bytes);
}

QByteArray VariationAxes::tagBytes(quint32 id)
{
    QByteArray bytes(4, '\0');
    // Most significant byte first: id 0x41424344 gives the bytes "A", "B", "C", "D".
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

void VariationAxes::fillDefaults(Values& values, const QList<Axis>& axes)
{
    for (const Axis& axis : axes) {
        if (!values.contains(axis.id))
            values.insert(axis.id, axis.def);
    }
}

void VariationAxes::reset(Values& values, const QList<Axis>& axes)
{
    // insert replaces, so a value already chosen for the tag is overwritten, unlike in
    // fillDefaults.
    for (const Axis& axis : axes)
        values.insert(axis.id, axis.def);
}

double VariationAxes::value(const Values& values, const Axis& axis)
{
    return values.value(axis.id, axis.def);
}

QString VariationAxes::valueLabel(double value)
{
    return QString::number(value, 'f', 0);
}

FaceRenderer::AxisValues VariationAxes::variations(const QList<Axis>& axes, const Values& values)
{
    FaceRenderer::AxisValues result;
    // Each listed axis gets a coordinate: its stored value, or else its default. Values held for
    // tags not in the list are not passed on.
    for (const Axis& axis : axes)
        result.insert(tagBytes(axis.id), value(values, axis));
    return result;
}
