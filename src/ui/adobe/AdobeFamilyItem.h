#pragma once

#include "adobe/AdobeFontFamily.h"
#include "core/FontFamily.h"
#include "ui/adobe/AdobeParts.h"

#include <memory>
#include <optional>

class QMenu;
class QWidget;

// What the cards and rows of the Adobe Fonts pane share: the selection, seen through the library family an
// Adobe family is installed as (if any), and the family's menu.
namespace AdobeFamilyItem {

// Whether the library family is the selected one; never without a library family.
bool isSelected(const Browsing& browsing, const std::optional<FontFamily>& library);
// Selects the library family and its representative face; nothing without a library family.
void select(Browsing& browsing, const std::optional<FontFamily>& library);
// The secondary click's menu: the family's Adobe Fonts page, and the library family in the library. Empty
// without a family.
std::unique_ptr<QMenu> makeMenu(const AdobeParts& parts, const std::optional<AdobeFontFamily>& family,
    const std::optional<FontFamily>& library, QWidget* parent);

} // namespace AdobeFamilyItem
