#pragma once

#include "ui/google/GoogleFamiliesModel.h"
#include "ui/google/GoogleFontCard.h"
#include "ui/google/GoogleParts.h"
#include "ui/panes/FamilyRowDelegate.h"

// The Google list's item widgets: its families as compact cards, every row as tall as the sample size
// makes it. A Google row does not open.
class GoogleRowDelegate : public FamilyRowDelegate<GoogleFontCard, GoogleFamiliesModel, GoogleParts> {
public:
    GoogleRowDelegate(
        const GoogleParts& parts, const GoogleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view);

    int itemHeight(const QModelIndex& index, int width) const override;

protected:
    GoogleFontCard* createRow() override;
};
