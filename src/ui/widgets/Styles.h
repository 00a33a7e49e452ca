#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The shared look of the shell: the platform's text styles, label colours and system colours, in one
// place so every view draws them alike. Sizes are logical pixels (one design point = one logical pixel).
namespace Styles {

// Text styles, in logical pixels.
inline constexpr qreal kCaption2 = 10.0; // drawn medium
inline constexpr qreal kCaption = 10.0;
inline constexpr qreal kHeadline = 13.0; // drawn bold
inline constexpr qreal kCallout = 12.0;
inline constexpr qreal kTitle2 = 17.0;

QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospaceFont(qreal pixelSize);

// Label colours derived from the palette's text colour, like the platform's label hierarchy.
QColor primaryLabel(const QPalette& palette);
QColor secondaryLabel(const QPalette& palette);
QColor tertiaryLabel(const QPalette& palette);
// The faintest text: what stands in for a sample that has not arrived.
QColor quaternaryLabel(const QPalette& palette);
// The faint fill behind small capsules (counts, suggestions).
QColor quaternaryFill(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor accent(const QPalette& palette);
// The translucent fill of floating bubbles.
QColor material(const QPalette& palette);

// The colour a label (or any widget drawing in the window-text role) draws its text in; the rest of its
// palette is kept.
void setTextColour(QWidget* widget, const QColor& colour);

// The colours a label takes, kept on it by the views that draw it again when light and dark switch.
enum class Tone { primary, secondary, tertiary, separator, green, orange };
QColor toneColour(Tone tone, const QPalette& palette);

// The platform's system colours.
QColor red();
QColor orange();
QColor yellow();
QColor green();
QColor teal();
QColor blue();
QColor purple();
QColor pink();
QColor gray();

} // namespace Styles
