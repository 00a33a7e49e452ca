#pragma once

#include "app/LibraryState.h"
#include "core/FontFamily.h"
#include "core/FontRecord.h"
#include "library/WatchedFolder.h"
#include "ui/widgets/TextKey.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// What the face inspector says about a face, computed from plain values so that it can be checked
// without drawing: the value rows of its fact sections, the badges under the metrics, the licence block,
// which of the column's optional sections show and what the activation section reads.
//
// Numbers are written with QString::number, never through the C library's printf family: Qt sets the
// C locale from the environment, and a French one would turn "0.73" into "0,73".
namespace InspectorSections {

// One labelled value, drawn as a Field.
struct Row {
    TextKey label;
    QString value;
    bool mono = false;
    bool copyable = false;
};

// The style name, or "Regular" for a face without one.
QString styleText(const FontRecord& face);

// "Identité": PostScript name, family, style, then version, foundry and designer when the face has them
// (an empty text counts as present), then the classification.
QList<Row> identity(const FontRecord& face);
// "Métriques": weight, x-height, cap height, the x/cap ratio when the cap height is known, glyph count,
// and the slant in degrees when the face leans.
QList<Row> metrics(const FontRecord& face);

// The badges under the metrics, in their fixed order, each present only when its flag is set.
enum class Trait { variable, color, mono, italic };
QList<Trait> traits(const FontRecord& face);

// "Fichier": the file's extension in capitals, then its size in the interface language's units.
QList<Row> file(const FontRecord& face);
// The file name's extension in capitals; empty for a name without one or an empty path.
QString format(const QString& filePath);

// The licence address a face's file gives, when it is a web page. Only http and https addresses get a
// link: the text comes from the font file, and the desktop's URL handler would launch programs for other
// schemes (a file: .desktop entry, javascript:, a custom scheme).
std::optional<QUrl> licenseLink(const std::optional<QString>& licenseURL);
// The symbol drawn beside the permission: a warning for a face that forbids embedding, a seal otherwise.
QString licenseSymbol(EmbeddingRights rights);

// Which of the column's optional children show for a face. The activation section needs the family and
// a face of it in a watched folder, the faces section a family of two faces or more, the axis panel a
// variable face.
struct Column {
    bool activation = false;
    bool faces = false;
    bool variableAxes = false;
    bool operator==(const Column& other) const = default;
};
Column column(
    const FontRecord& face, const std::optional<FontFamily>& family, LibraryState::ActivationState activation);

// The activation section of a family: the switch is on unless nothing is active (so a partly active
// family reads on, and one flip turns it all off, as the pill does), while the label of a partly active
// family says so and how many of its faces are off; the watched-folder line follows the inspected face's
// own file, and an inactive family gets the hint that a drag activates it.
struct Activation {
    bool on = false;
    QString label;
    std::optional<QString> folderLine;
    bool hint = false;
    bool operator==(const Activation& other) const = default;
};
// The folder is named as the sidebar names it: the managed library by its title, any other by its last
// path component.
// inactiveFaces: the family's faces in watched folders whose files are not active.
Activation activation(
    LibraryState::ActivationState state, const std::optional<WatchedFolder>& folder, qsizetype inactiveFaces);

// Section titles that carry a count.
QString facesTitle(qsizetype faceCount);
QString coverageTitle(qsizetype languageCount);

} // namespace InspectorSections
