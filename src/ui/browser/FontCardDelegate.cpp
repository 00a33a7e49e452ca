/*
 * Adapts FontCard to the virtual item view. It creates cards wired to the shared sample queue and
 * feed, binds a card to the model's family for a row, and unbinds it when the row leaves. It
 * reports one height for every row, taken from the current preview size. Context menu requests
 * from every card go to a single handler that can be replaced at any time.
 */
#include "ui/browser/FontCardDelegate.h"

#include "app/Browsing.h"
#include "render/SampleRenderQueue.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/VirtualItemView.h"

FontCardDelegate::FontCardDelegate(
    const BrowserParts& parts, const VisibleFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view)
    : m_parts(parts)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
    , m_feed(parts.browsing, parts.userLists, parts.notices)
{
}

void FontCardDelegate::setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler)
{
    m_menuHandler = std::move(handler);
}

QWidget* FontCardDelegate::createItemWidget(QWidget* parent)
{
    auto* card = new FontCard(m_parts.items(), m_queue, parent);
    m_feed.adopt(card);
    // The view is the connection's context, so the connection ends when the view or the card is
    // destroyed. The handler is looked up at each request, so a handler set later still applies.
    QObject::connect(card, &FontCard::contextMenuRequested, &m_view, [this](const QString& family, const QPoint& at) {
        if (m_menuHandler)
            m_menuHandler(family, at);
    });
    return card;
}

void FontCardDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    auto* card = static_cast<FontCard*>(widget);
    const FontFamily& family = m_model.family(index.row());
    // The cell's size and the card's state first, so the card asks for its sample once, at the right width.
    card->resize(m_view.itemRect(index.row()).size());
    m_feed.bind(*card, family);
    card->setFamily(family);
}

void FontCardDelegate::unbindItemWidget(QWidget* widget)
{
    auto* card = static_cast<FontCard*>(widget);
    m_feed.unbind(*card);
    // The feed lets go of the card before the card clears its own state.
    card->clearFamily();
}

int FontCardDelegate::itemHeight(const QModelIndex&, int) const
{
    // Every row has the same height, taken from the current preview size; any preview small enough
    // for the minimum frame gives 139.
    return FontCard::heightFor(m_parts.browsing.previewSize());
}

std::optional<int> FontCardDelegate::uniformItemHeight(int) const
{
    return FontCard::heightFor(m_parts.browsing.previewSize());
}
