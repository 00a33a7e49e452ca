#include "ui/browser/FontCardDelegate.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "render/SampleRenderQueue.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/panes/VirtualItemView.h"

FontCardDelegate::FontCardDelegate(
    AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view)
    : m_state(state)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
{
}

void FontCardDelegate::setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler)
{
    m_menuHandler = std::move(handler);
}

QWidget* FontCardDelegate::createItemWidget(QWidget* parent)
{
    auto* card = new FontCard(m_state, m_queue, parent);
    QObject::connect(card, &FontCard::contextMenuRequested, &m_view, [this](const QString& family, const QPoint& at) {
        if (m_menuHandler)
            m_menuHandler(family, at);
    });
    return card;
}

void FontCardDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    auto* card = static_cast<FontCard*>(widget);
    // The cell's size first, so the card asks for its sample once, at the right width.
    card->resize(m_view.itemRect(index.row()).size());
    card->setFamily(m_model.family(index.row()));
}

void FontCardDelegate::unbindItemWidget(QWidget* widget)
{
    static_cast<FontCard*>(widget)->clearFamily();
}

int FontCardDelegate::itemHeight(const QModelIndex&, int) const
{
    return FontCard::heightFor(m_state.browsing().previewSize());
}

std::optional<int> FontCardDelegate::uniformItemHeight(int) const
{
    return FontCard::heightFor(m_state.browsing().previewSize());
}
