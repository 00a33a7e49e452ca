/*
 * Builds a titled block: the constructor makes the caption label and a zero-margin vertical layout
 * holding the caption first, and callers append their content beneath it through addWidget and
 * addLayout. The caption's colour comes from the palette, once at construction and again on each
 * palette change.
 */
#include "ui/inspector/Section2.h"

#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

Section2::Section2(const TextKey& title, QWidget* parent)
    : QWidget(parent)
    , m_key(title)
    , m_title(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    m_title->setTextFormat(Qt::PlainText);
    // The text is translated and upper-cased only here, so title() returns the upper-case form and
    // a later change of language does not update it.
    m_title->setText(m_key.text().toUpper());
    m_title->setFont(Styles::font(kTitleSize, QFont::DemiBold));
    drawColours();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    // The caption keeps its natural width at the leading edge, while the content below spans the
    // full width.
    m_layout->addWidget(m_title, 0, Qt::AlignLeft);
}

QString Section2::title() const
{
    return m_title->text();
}

void Section2::addWidget(QWidget* widget)
{
    m_layout->addWidget(widget);
}

void Section2::addLayout(QLayout* layout)
{
    m_layout->addLayout(layout);
}

void Section2::drawColours()
{
    Styles::setTextColour(m_title, Styles::secondaryLabel(palette()));
}

void Section2::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The caption's colour derives from the palette: a switch between light and dark redraws it.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}
