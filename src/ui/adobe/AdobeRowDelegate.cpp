#include "ui/adobe/AdobeRowDelegate.h"

#include "app/AdobeFontsState.h"
#include "app/AppState.h"
#include "app/Browsing.h"

AdobeRowDelegate::AdobeRowDelegate(
    AppState& state, const AdobeFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate(state, model, queue, view, QStringLiteral("adobeListItem"))
{
}

int AdobeRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const AdobeFontFamily& family = m_model.family(index.row());
    const bool warning = !m_state.adobe().adobeShadowedEntries(family).isEmpty();
    return AdobeFamilyRow::heightFor(family, AdobeFamilyRow::libraryFamily(m_state, family), warning,
               isExpanded(family.name), m_state.browsing().previewSize())
        + 1;
}
