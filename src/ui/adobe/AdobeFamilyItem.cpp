/*
 * Gives the Adobe cards and rows one way to see and set the selection and to build their menu.
 * Selection goes only through the library family an Adobe family maps to: it is compared by
 * canonical name, and setting it sets both the family and its representative face.
 */
#include "ui/adobe/AdobeFamilyItem.h"

#include "app/Browsing.h"
#include "platform/Text.h"
#include "platform/WebPages.h"

#include <QCoreApplication>
#include <QMenu>

namespace AdobeFamilyItem {

bool isSelected(const Browsing& browsing, const std::optional<FontFamily>& library)
{
    const std::optional<QString>& selected = browsing.selectedFamily();
    // Names that differ only in Unicode form still count as the same family.
    return library && selected && Text::canonicallyEqual(*selected, library->name);
}

void select(Browsing& browsing, const std::optional<FontFamily>& library)
{
    if (!library)
        return;
    // A copy: the setters tell every view, which may rebind the item that holds the family.
    const FontFamily family = *library;
    browsing.setSelectedFamily(family.name);
    browsing.setSelectedFace(family.representative().postScriptName);
}

std::unique_ptr<QMenu> makeMenu(const AdobeParts& parts, const std::optional<AdobeFontFamily>& family,
    const std::optional<FontFamily>& library, QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    // The menu is always returned, even empty, so callers can open it as they are.
    if (!family)
        return menu;
    const std::optional<QUrl> url = family->familyURL();
    // The Adobe page is offered only when the family has a URL that WebPages::canOpen accepts.
    if (url && WebPages::canOpen(*url))
        menu->addAction(QCoreApplication::translate("AdobeFamilyCard", "Ouvrir la page Adobe Fonts"), menu.get(),
            [openWebPage = parts.openWebPage, url] { openWebPage(*url); });
    if (library) {
        menu->addAction(QCoreApplication::translate("AdobeFamilyCard", "Voir dans Glyphora"), menu.get(),
            [browsing = &parts.browsing, copy = *library] { browsing->reveal(copy); });
    }
    return menu;
}

} // namespace AdobeFamilyItem
