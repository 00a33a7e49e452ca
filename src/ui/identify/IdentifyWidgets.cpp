/*
 * Factory helpers for the labels, buttons and divider the identify sheet shares, each styled
 * through Styles and returned under the given parent.
 */
#include "ui/identify/IdentifyWidgets.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace IdentifyWidgets {

QColor withAlpha(QColor colour, qreal alpha)
{
    // Scales the existing alpha rather than replacing it: a colour at 0.5 alpha with alpha 0.35
    // comes out at 0.175.
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

void setColour(QLabel* label, const QColor& colour)
{
    // A label inside a button would otherwise take the button's role (ButtonText) and ignore its colour.
    label->setForegroundRole(QPalette::WindowText);
    Styles::setTextColour(label, colour);
}

QLabel* textLabel(
    const QString& text, qreal size, const QColor& colour, QWidget* parent, bool wraps, QFont::Weight weight)
{
    auto* label = new QLabel(text, parent);
    // Plain text, so an error message or other shown text is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(size, weight));
    label->setWordWrap(wraps);
    setColour(label, colour);
    return label;
}

QWidget* symbolLabel(
    const QString& symbol, const QString& text, qreal size, const QColor& colour, QWidget* parent, bool wraps)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* icon = new QLabel(row);
    // The icon is drawn 3 units larger than the text: 12 for a 9.0 caption.
    Symbols::setSymbol(icon, symbol, int(size + 3), colour);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(textLabel(text, size, colour, row, wraps), 1);
    return row;
}

QPushButton* smallButton(const QString& text, QWidget* parent, bool mini)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    // Mini buttons use 10, small ones 11.
    button->setFont(Styles::font(mini ? 10.0 : 11.0));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    // The separator colour comes from the parent's palette, or the default palette when there is
    // no parent.
    palette.setColor(QPalette::WindowText, Styles::separator(parent ? parent->palette() : QPalette()));
    line->setPalette(palette);
    return line;
}

} // namespace IdentifyWidgets
