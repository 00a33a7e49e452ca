/*
 * Supplies the Adobe grid's virtual view with family cards. The view asks for a card per widget
 * slot, binds it to a row by sizing it to that row's cell and handing it the model's family, and
 * unbinds it by clearing the family, so a recycled card keeps nothing from its last row.
 */
#include "ui/adobe/AdobeCardDelegate.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "ui/adobe/AdobeFamiliesModel.h"
#include "ui/adobe/AdobeFamilyCard.h"
#include "ui/panes/VirtualItemView.h"

AdobeCardDelegate::AdobeCardDelegate(
    AppState& state, const AdobeFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view)
    : m_state(state)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
{
}

QWidget* AdobeCardDelegate::createItemWidget(QWidget* parent)
{
    return new AdobeFamilyCard(m_state, m_queue, parent);
}

void AdobeCardDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    auto* card = static_cast<AdobeFamilyCard*>(widget);
    // Sized to its cell first, so its sample is asked for once, at the right width.
    card->resize(m_view.itemRect(index.row()).size());
    card->setFamily(m_model.family(index.row()));
}

void AdobeCardDelegate::unbindItemWidget(QWidget* widget)
{
    static_cast<AdobeFamilyCard*>(widget)->clearFamily();
}

// The index and width are ignored, since only the current preview size sets a card's height.
int AdobeCardDelegate::itemHeight(const QModelIndex&, int) const
{
    return AdobeFamilyCard::heightFor(m_state.browsing().previewSize());
}
