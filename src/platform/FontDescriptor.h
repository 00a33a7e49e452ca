#pragma once

#include "platform/FaceLocation.h"

#include <QList>
#include <QString>

#include <optional>

// What the system says about one face before anything is extracted from it: names as the font file
// records them, where it lives, and its traits on the platform scales (weight, width, slant −1 … 1).
struct FontDescriptor {
    struct VariationAxis {
        quint32 tag = 0; // 'wght' as 0x77676874
        double minimum = 0;
        double defaultValue = 0;
        double maximum = 0;
        QString name;

        QString tagText() const
        {
            const char text[4] = { char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag) };
            return QString::fromLatin1(text, 4);
        }
        bool operator==(const VariationAxis& other) const = default;
    };

    QString postScriptName; // may be empty: such a face is listed, never indexed
    std::optional<QString> family;
    std::optional<QString> style;
    // The font file; for a link in the activation link folder, the file the link points to.
    QString filePath;
    FaceLocation location;

    double weight = 0;
    double width = 0;
    double slant = 0;
    quint32 symbolicTraits = 0;

    // Present only for a face of a variable font (each named instance, or the font itself when it has none).
    std::optional<QList<VariationAxis>> variationAxes;

    // What tells two files of one face apart by age: head.fontRevision, then the version string (name 5).
    double fontRevision = 0;
    std::optional<QString> version;

    bool operator==(const FontDescriptor& other) const = default;
};

// Symbolic trait bits, as the rest of the program reads them from FontRecord::symbolicTraits.
namespace SymbolicTraits {
inline constexpr quint32 italic = 0x1;
inline constexpr quint32 bold = 0x2;
inline constexpr quint32 monospace = 0x400;
inline constexpr quint32 colorGlyphs = 0x2000;
inline constexpr int classShift = 28; // bits 28 to 31: the stylistic class
} // namespace SymbolicTraits
