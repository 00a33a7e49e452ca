/*
 * Gives the Adobe list's rows their heights from each family's library match, shadowed entries,
 * expansion and preview size.
 */
#include "ui/adobe/AdobeRowDelegate.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"

AdobeRowDelegate::AdobeRowDelegate(
    const AdobeParts& parts, const AdobeFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate(parts, model, queue, view, QStringLiteral("adobeListItem"))
{
}

int AdobeRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const AdobeFontFamily& family = m_model.family(index.row());
    const bool warning = !m_parts.adobe.adobeShadowedEntries(family).isEmpty();
    // The row's own height plus one pixel; the width is not used, and a family with any shadowed
    // entry is measured with its warning.
    return AdobeFamilyRow::heightFor(family, AdobeFamilyRow::libraryFamily(m_parts.adobe, family), warning,
               isExpanded(family.name), m_parts.browsing.previewSize())
        + 1;
}
