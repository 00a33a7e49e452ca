#include "ui/widgets/ContentUnavailableView.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A wrapping label in a vertical layout is given the height its text takes at the layout's whole width
// (and, when aligned, the width of its size hint, which a plain label guesses narrow): the text is cut
// to its first lines. This one prefers its widest allowed width and measures its height at the width it
// really gets, at most its maximum, so it wraps whole in a wide column and in a narrow one alike.
class DescriptionLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const int width = maximumWidth();
        return { width, heightForWidth(width) };
    }

    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, maximumWidth())); }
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
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(kDescriptionWidth);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    drawColours();

    m_layout->setSpacing(kSpacing);
    m_layout->addStretch(1);
    m_layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_layout->addWidget(m_title, 0, Qt::AlignHCenter);
    // Without an alignment of its own the description takes the width it is given (at most its maximum,
    // centred).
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
}

void ContentUnavailableView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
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
