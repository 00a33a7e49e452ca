#include "ui/adobe/AdobeFamilyItem.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "platform/Text.h"
#include "platform/WebPages.h"

#include <QCoreApplication>
#include <QMenu>

namespace AdobeFamilyItem {

bool isSelected(const AppState& state, const std::optional<FontFamily>& library)
{
    const std::optional<QString>& selected = state.browsing().selectedFamily();
    return library && selected && Text::canonicallyEqual(*selected, library->name);
}

void select(AppState& state, const std::optional<FontFamily>& library)
{
    if (!library)
        return;
    // A copy: the setters tell every view, which may rebind the item that holds the family.
    const FontFamily family = *library;
    state.browsing().setSelectedFamily(family.name);
    state.browsing().setSelectedFace(family.representative().postScriptName);
}

std::unique_ptr<QMenu> makeMenu(AppState& state, const std::optional<AdobeFontFamily>& family,
    const std::optional<FontFamily>& library, QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    if (!family)
        return menu;
    const std::optional<QUrl> url = family->familyURL();
    if (url && WebPages::canOpen(*url))
        menu->addAction(QCoreApplication::translate("AdobeFamilyCard", "Ouvrir la page Adobe Fonts"), menu.get(),
            [state = &state, url] { state->openWebPage(*url); });
    if (library) {
        menu->addAction(QCoreApplication::translate("AdobeFamilyCard", "Voir dans Glyphora"), menu.get(),
            [state = &state, copy = *library] { state->browsing().reveal(copy); });
    }
    return menu;
}

} // namespace AdobeFamilyItem
