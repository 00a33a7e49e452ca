#include "ui/widgets/ContentUnavailableView.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ContentUnavailableView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_icon->setAlignment(Qt::AlignCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Styles::font(Styles::kTitle2, QFont::DemiBold));

    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    // A fixed width, and a height set for it with each text: a wrapped label sized by its own hint
    // picks a narrower width and then cuts its last lines.
    m_description->setFixedWidth(kDescriptionWidth);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    drawColours();
    fitDescription();

    m_layout->setSpacing(kSpacing);
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_title, 0, Qt::AlignHCenter);
    // Without an alignment of its own the description takes the width it is given (at most its maximum,
    // centred), so its wrapped lines get their height; an aligned label keeps its one-line width and is
    // cut off in a narrow column.
    m_layout->addWidget(m_description);
    m_layout->addStretch(1);
}

QPushButton* ContentUnavailableView::addAction(const QString& text)
{
    auto* button = new QPushButton(text, this);
    // Before the closing stretch, so the block stays centred.
    m_layout->insertWidget(m_layout->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

QString ContentUnavailableView::title() const
{
    return m_title->text();
}

QString ContentUnavailableView::description() const
{
    return m_description->text();
}

void ContentUnavailableView::setDescription(const QString& description)
{
    m_description->setText(description);
    fitDescription();
}

void ContentUnavailableView::fitDescription()
{
    m_description->setFixedHeight(m_description->heightForWidth(kDescriptionWidth));
}

void ContentUnavailableView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitDescription();
}

void ContentUnavailableView::drawColours()
{
    const QColor secondary = Styles::secondaryLabel(palette());
    Symbols::setSymbol(m_icon, m_symbol, kSymbolSize, secondary);
    // The description keeps its own palette, so only its text colour is replaced.
    QPalette descriptionPalette = m_description->palette();
    descriptionPalette.setColor(QPalette::WindowText, secondary);
    m_description->setPalette(descriptionPalette);
}
