/*
 * Lays out a centred empty-state block by hand. measureNow computes each part's height at a text
 * width, measure keeps the result per width, and placeChildren stacks the visible parts with
 * kSpacing between them from the vertical centre. heightForWidth, sizeHint and minimumSizeHint
 * read the same measures. Any change to the description, the buttons, the font, the style, the
 * language or a child's layout must clear those measures before placing again, or stale heights
 * are reused.
 */
#include "ui/widgets/ContentUnavailableView.h"

#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(this))
{
    setObjectName(QStringLiteral("ContentUnavailableView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_icon->setAlignment(Qt::AlignCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setWordWrap(true);
    m_title->setFont(Styles::font(Styles::kTitle2, QFont::DemiBold));

    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until a non-empty description arrives, so measureNow skips it.
    m_description->hide();
    drawColours();
}

QPushButton* ContentUnavailableView::addAction(const QString& text)
{
    auto* button = new QPushButton(text, this);
    addAction(button);
    return button;
}

void ContentUnavailableView::addAction(QAbstractButton* button)
{
    // Reparented so the view owns and places it; show is needed because a child added to an
    // already visible parent stays hidden.
    button->setParent(this);
    button->show();
    m_actions.append(button);
    // Cleared first, because the new button changes the actions row that the kept blocks lack.
    forgetMeasures();
    placeChildren();
    updateGeometry();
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
    // An empty description takes neither height nor a gap.
    m_description->setVisible(!description.isEmpty());
    forgetMeasures();
    placeChildren();
    updateGeometry();
}

ContentUnavailableView::Block ContentUnavailableView::measure(int width) const
{
    return m_measures.at(width, [this](int atWidth) { return measureNow(atWidth); });
}

void ContentUnavailableView::forgetMeasures()
{
    m_measures.clear();
}

// The block at a view width: text at most kDescriptionWidth wide, narrower in a narrow pane, each part
// as tall as its wrapped text at that width.
ContentUnavailableView::Block ContentUnavailableView::measureNow(int width) const
{
    Block block;
    // Worked clamp: width 300 gives 300 - 22 = 278, width 1000 caps at 420, and width 10 gives at
    // least 1.
    block.textWidth = std::clamp(width - 2 * kMargin, 1, int(kDescriptionWidth));
    block.iconHeight = m_icon->sizeHint().height();
    block.titleHeight = std::max(0, m_title->heightForWidth(block.textWidth));
    // isHidden is used rather than isVisible, so the description's height counts even before the
    // view itself is shown.
    if (!m_description->isHidden())
        block.descriptionHeight = std::max(0, m_description->heightForWidth(block.textWidth));
    int shownActions = 0;
    for (const QAbstractButton* action : m_actions) {
        if (action->isHidden())
            continue;
        const QSize hint = action->sizeHint();
        // Row width: hints 80 and 100 give 80 + 8 + 100 = 188.
        block.actionsWidth += hint.width() + (shownActions > 0 ? kActionSpacing : 0);
        block.actionsHeight = std::max(block.actionsHeight, hint.height());
        ++shownActions;
    }
    int parts = 0;
    // Parts with no height add neither height nor a gap; heights 50, 30, 0 and 24 give 50 + 10 +
    // 30 + 10 + 24 = 124.
    for (const int height : { block.iconHeight, block.titleHeight, block.descriptionHeight, block.actionsHeight }) {
        if (height <= 0)
            continue;
        block.height += height + (parts > 0 ? kSpacing : 0);
        ++parts;
    }
    return block;
}

void ContentUnavailableView::placeChildren()
{
    const Block block = measure(width());
    const int centre = width() / 2;
    // The top of the block is centred vertically but never above the margin, so a view too short
    // for it overflows downward.
    int y = std::max(kMargin, (height() - block.height) / 2);
    int parts = 0;
    const auto place = [&](QWidget* widget, int itemWidth, int itemHeight) {
        if (itemHeight <= 0)
            return;
        // The gap goes only before the second and later placed parts, matching measureNow's sum.
        if (parts++ > 0)
            y += kSpacing;
        widget->setGeometry(centre - itemWidth / 2, y, itemWidth, itemHeight);
        y += itemHeight;
    };
    place(m_icon, std::min(block.textWidth, m_icon->sizeHint().width()), block.iconHeight);
    place(m_title, block.textWidth, block.titleHeight);
    place(m_description, block.textWidth, block.descriptionHeight);
    if (block.actionsHeight <= 0)
        return;
    if (parts > 0)
        y += kSpacing;
    // Buttons go left to right from a start that centres the row, and each is centred in the row's
    // height.
    int x = centre - block.actionsWidth / 2;
    for (QAbstractButton* action : std::as_const(m_actions)) {
        if (action->isHidden())
            continue;
        const QSize hint = action->sizeHint();
        action->setGeometry(x, y + (block.actionsHeight - hint.height()) / 2, hint.width(), hint.height());
        x += hint.width() + kActionSpacing;
    }
}

QSize ContentUnavailableView::sizeHint() const
{
    const int width = kDescriptionWidth + 2 * kMargin;
    // The preferred width is the reading width plus margins: 420 + 22 = 442.
    return { width, heightForWidth(width) };
}

QSize ContentUnavailableView::minimumSizeHint() const
{
    // Any width: the text wraps; the height of the block at its reading width.
    return { 0, measure(kDescriptionWidth + 2 * kMargin).height + 2 * kMargin };
}

int ContentUnavailableView::heightForWidth(int width) const
{
    return measure(width).height + 2 * kMargin;
}

void ContentUnavailableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Placement uses the final size, so every resize places the children again from the block at
    // that width.
    placeChildren();
}

bool ContentUnavailableView::event(QEvent* event)
{
    // A child shown, hidden or given another text asks its parent to lay it out again; the labels take
    // the application's font and style when they are polished, just before the view shows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
        forgetMeasures();
        placeChildren();
        updateGeometry();
    }
    return QWidget::event(event);
}

void ContentUnavailableView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the colours depend on the palette, so the view is not measured again.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::LanguageChange) {
        // Fonts, style and translated texts change the wrapped heights.
        forgetMeasures();
        placeChildren();
    }
}

void ContentUnavailableView::drawColours()
{
    const QColor secondary = Styles::secondaryLabel(palette());
    Symbols::setSymbol(m_icon, m_symbol, kSymbolSize, secondary);
    // The description keeps its own palette, so only its text colour is replaced.
    Styles::setTextColour(m_description, secondary);
}
