#pragma once

#include "app/SidebarSelection.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

// The fixed texts that the window capture diagnostics write: numbers, points, rectangles and the
// sidebar selection as other tools read them back. Never translated.
namespace DiagnosticText {

// The shortest decimal form that reads back as the same double; a whole number keeps ".0" (860.0, 12.5,
// 1e+16, -0.0).
QString number(double value);
// "(x, y)"
QString point(const QPointF& point);
// "(x, y, width, height)"
QString rect(const QRectF& rect);

// A text as a quoted literal: between double quotes, with quote, backslash, NUL, tab, line feed and
// carriage return escaped by a backslash and every other ASCII control character as \u{XX}.
QString quoted(const QString& text);
// The selection as the state side file names it: the case name ("googleFonts"), the quoted text of a
// payload case ("collection(\"id\")"), the qualified class of a classification
// ("classification(Glyphora.FontClass.serif)").
QString selection(const SidebarSelection& selection);

// The three lines of "etat.txt", each ended by a line feed; "-" for no family.
QString stateReport(const SidebarSelection& selection, const std::optional<QString>& libraryFamily,
    const std::optional<QString>& googleFamily);

} // namespace DiagnosticText
