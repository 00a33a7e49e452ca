/*
 * Makes the Google list's rows as compact GoogleFontCards sharing the delegate's parts and queue.
 * Each row's height comes from the browsing preview size.
 */
#include "ui/google/GoogleRowDelegate.h"

#include "app/Browsing.h"

GoogleRowDelegate::GoogleRowDelegate(
    const GoogleParts& parts, const GoogleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate(parts, model, queue, view, QStringLiteral("googleListItem"))
{
}

int GoogleRowDelegate::itemHeight(const QModelIndex&, int) const
{
    // The index and width are ignored, so every row has the same height.
    return GoogleFontCard::heightFor(m_parts.browsing.previewSize(), true);
}

GoogleFontCard* GoogleRowDelegate::createRow()
{
    return new GoogleFontCard(m_parts, m_queue, true);
}
