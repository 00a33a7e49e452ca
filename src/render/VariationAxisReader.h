#pragma once

#include <QList>
#include <QString>

#include <optional>

class FontFace;

// The design axes of a face as its font lists them (fvar through FreeType), each field as found: a
// field the font does not give is absent. Which axes are usable is decided by VariationAxes.
namespace VariationAxisReader {

struct RawAxis {
    std::optional<quint32> id; // the tag, packed most significant byte first
    std::optional<QString> name;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> def;
};

// Empty for a face that is not variable.
QList<RawAxis> read(const FontFace& face);

} // namespace VariationAxisReader
