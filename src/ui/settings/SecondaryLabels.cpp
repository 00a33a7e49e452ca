/*
 * Keeps raw pointers to labels drawn in the secondary colour, so that recolour can give all of
 * them the palette's colour in one pass.
 */
#include "ui/settings/SecondaryLabels.h"

#include "ui/widgets/Styles.h"

#include <QLabel>
#include <QPalette>

QLabel* SecondaryLabels::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(Styles::kCaption));
    label->setWordWrap(true);
    // Registering here is what makes recolour reach the caption later.
    m_labels.append(label);
    return label;
}

void SecondaryLabels::recolour(const QPalette& palette) const
{
    const QColor secondary = Styles::secondaryLabel(palette);
    for (QLabel* label : m_labels)
        Styles::setTextColour(label, secondary);
}
