#pragma once

#include "ui/widgets/FilledBox.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

// Small pieces the identify sheet and its results share.
namespace IdentifyWidgets {

// Text style sizes of the sheet, in logical pixels.
inline constexpr qreal kCaption2 = 9.0;
inline constexpr qreal kHeadline = 13.0;
inline constexpr qreal kTitle3 = 15.0;
inline constexpr qreal kSmallCaps = 9.0; // the small semibold headings

QColor withAlpha(QColor colour, qreal alpha);
// A plain-text label in the system font at that size and weight, in that colour.
QLabel* textLabel(const QString& text, qreal size, const QColor& colour, QWidget* parent, bool wraps = true,
    QFont::Weight weight = QFont::Normal);
void setColour(QLabel* label, const QColor& colour);
// A symbol and a text side by side, both in one colour.
QWidget* symbolLabel(
    const QString& symbol, const QString& text, qreal size, const QColor& colour, QWidget* parent, bool wraps = true);
// A push button of the small or mini control size.
QPushButton* smallButton(const QString& text, QWidget* parent, bool mini = false);
// A thin horizontal line.
QWidget* divider(QWidget* parent);

} // namespace IdentifyWidgets
