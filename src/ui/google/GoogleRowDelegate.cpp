#include "ui/google/GoogleRowDelegate.h"

#include "app/AppState.h"
#include "app/Browsing.h"

GoogleRowDelegate::GoogleRowDelegate(
    AppState& state, const GoogleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate(state, model, queue, view, QStringLiteral("googleListItem"))
{
}

int GoogleRowDelegate::itemHeight(const QModelIndex&, int) const
{
    return GoogleFontCard::heightFor(m_state.browsing().previewSize(), true);
}

GoogleFontCard* GoogleRowDelegate::createRow()
{
    return new GoogleFontCard(m_state, m_queue, true);
}
