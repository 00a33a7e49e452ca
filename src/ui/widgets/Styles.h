#pragma once

#include <QColor>
#include <QFont>
#include <QList>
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

// Label colours derived from the palette's text colour, like the platform's label hierarchy. Text that
// carries information takes the primary or secondary colour: both read at 4.5:1 or more against the window,
// the base, the alternate base and the faint fill of boxes, in both schemes.
QColor primaryLabel(const QPalette& palette);
QColor secondaryLabel(const QPalette& palette);
// The platform's tertiary value (26 % of the text colour), about 2:1: for rules, placeholders and symbols
// that decorate, never for text a user has to read.
QColor tertiaryLabel(const QPalette& palette);
// The faintest text: what stands in for a sample that has not arrived.
QColor quaternaryLabel(const QPalette& palette);
// The faint fill behind small capsules (counts, suggestions).
QColor quaternaryFill(const QPalette& palette);
QColor separator(const QPalette& palette);
QColor accent(const QPalette& palette);
// The translucent fill of floating bubbles.
QColor material(const QPalette& palette);

// The colour with the given alpha; with its own alpha scaled by the opacity.
QColor withAlpha(QColor color, qreal alpha);
QColor withOpacity(QColor color, qreal opacity);

// The colour a label (or any widget drawing in the window-text role) draws its text in; the rest of its
// palette is kept.
void setTextColour(QWidget* widget, const QColor& colour);

// The colours a label takes, kept on it by the views that draw it again when light and dark switch.
enum class Tone { primary, secondary, separator, green, orange };
QColor toneColour(Tone tone, const QPalette& palette);

// The contrast ratio of a colour (its alpha laid over the background) against that background, as the
// web's accessibility guidelines measure it: 1 to 21.
double contrast(const QColor& colour, const QColor& background);
// The least contrast of text that carries information.
inline constexpr double kReadableContrast = 4.5;
// A system colour made fit for text: mixed toward the text colour, as little as needed, until it reads at
// 4.5:1 on every text background (orange and green on white are about 2:1).
QColor readable(const QColor& colour, const QPalette& palette);
// The backgrounds text is drawn on: the window, the base, the alternate base and the window under the
// faint fill of boxes.
QList<QColor> textBackgrounds(const QPalette& palette);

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
