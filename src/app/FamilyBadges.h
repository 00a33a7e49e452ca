#pragma once

#include "core/FontFamily.h"

#include <QList>
#include <QString>

// The traits a family's badges mark, in the fixed order every view shows them. Rows, cards, the
// inspector and the Google and Adobe panes show the same list, so it is decided here once.
namespace FamilyBadges {

enum class Kind {
    adobeFonts, // a face lies in Creative Cloud's font folder
    googleFonts, // a face lies in the installed Google Fonts folder
    variable, // a face is variable
    color, // a face has colour glyphs
    mono, // the representative face is monospaced (the other faces are not consulted)
    license, // a face forbids embedding
};

// The badges of a family in display order. `googleInstallRoot` is the folder holding the installed
// Google families; a face counts only inside it, not in a sibling folder whose name starts the same.
QList<Kind> of(const FontFamily& family, const QString& googleInstallRoot);

} // namespace FamilyBadges
