#pragma once

#include "ui/adobe/AdobeFamiliesModel.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/adobe/AdobeParts.h"
#include "ui/panes/FamilyRowDelegate.h"

// The Adobe list's item widgets: its family rows, taller when a family has local copies in its way.
class AdobeRowDelegate : public FamilyRowDelegate<AdobeFamilyRow, AdobeFamiliesModel, AdobeParts> {
public:
    AdobeRowDelegate(
        const AdobeParts& parts, const AdobeFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    int itemHeight(const QModelIndex& index, int width) const override;
};
