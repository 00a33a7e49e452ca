#include "ui/widgets/ContentUnavailableView.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The description: as wide as its maximum (set by the view to fit the pane) and as tall as its wrapped
// text at that width. QLabel's own hint for wrapped text picks a narrower width, which an aligned layout
// item keeps, so the lines no longer fit the height they were given and the last ones are cut.
class DescriptionLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // A label without text has no height for a width (-1).
    int wrappedHeight() const { return std::max(0, heightForWidth(maximumWidth())); }
    QSize sizeHint() const override { return { maximumWidth(), wrappedHeight() }; }
    QSize minimumSizeHint() const override { return { 0, wrappedHeight() }; }
};

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_description(new DescriptionLabel(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ContentUnavailableView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_icon->setAlignment(Qt::AlignCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(Styles::font(Styles::kTitle2, QFont::DemiBold));

    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    drawColours();
    fitDescription();

    m_layout->setSpacing(kSpacing);
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_description, 0, Qt::AlignHCenter);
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

// At most kDescriptionWidth wide, narrower in a narrow pane, and as tall as its wrapped text there.
void ContentUnavailableView::fitDescription()
{
    const QMargins margins = m_layout->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int descriptionWidth = std::clamp(available, 1, kDescriptionWidth);
    m_description->setMaximumWidth(descriptionWidth);
    m_description->setFixedHeight(std::max(0, m_description->heightForWidth(descriptionWidth)));
}

void ContentUnavailableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitDescription();
}

void ContentUnavailableView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The application's font and style reach the label when it is polished, just before it shows.
    fitDescription();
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
